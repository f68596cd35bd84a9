#include "app/file_open.h"

#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>
#include <system_error>

#include "app/animation_player.h"
#include "app/browse_list.h"
#include "app/edit_history.h"
#include "app/idle_sem.h"
#include "app/image_record.h"
#include "app/load_ahead.h"
#include "app/main_window_state.h"
#include "app/options.h"
#include "app/pointer.h"
#include "app/readers.h"
#include "app/window_display.h"
#include "app/window_title.h"
#include "image/file_path.h"
#include "resources/ids.h"
#include "resources/message_texts.h"

namespace {

// The menu items that need a loaded image.
constexpr std::uint16_t IMAGE_ITEMS[] = {
    IDM_SAVE_AS,         IDM_PRINT,       IDM_COPY,         IDM_IMAGE_INFO, IDM_GRAY,   IDM_MIRROR_HORIZONTAL,
    IDM_MIRROR_VERTICAL, IDM_ROTATE_LEFT, IDM_ROTATE_RIGHT, IDM_INVERT,     IDM_RESIZE, IDM_DITHER,
    IDM_WINDOW_SIZE,
};

}  // namespace

int AskFileName(pf::Window owner, pf::FileDialogKind kind, const std::string& initialName)
{
    const pf::FileDialogResult result = pf::FileDialog(owner, kind, initialName);
    std::string directory;
    if (result.ran) {
        pf::InvalidateWindow(owner);  // repaint what the dialog covered
        directory = DirectoryOf(result.fullPath);
    }
    if (!result.ok)
        return 0;
    RenameImage(result.fullPath);
    if (!directory.empty()) {
        std::error_code ignored;  // a directory that cannot be entered is no reason to fail
        std::filesystem::current_path(directory, ignored);
    }
    return 1;
}

namespace {

void CompleteLoad(pf::Window client, int ok, bool tellFailure);

// What an open started: the picture installed, refused, or on its way from
// a worker (app/load_ahead.h).
enum class PageLoad { Failed, Loaded, Pending };

// The shown picture makes way for another: kept as a neighbour when it may
// be stepped back to, its edits gone, the record empty.
void LetShownPictureGo(pf::Window client)
{
    StopAnimation(client);
    KeepShownPictureAhead();
    ClearEditHistory(client);  // the edits were of the image being replaced
    ReleaseImage();
}

// The first page of `path` as decoded ahead, or started on a worker; None
// when the caller is to read the file itself.
PageLoad TakeFirstPage(pf::Window client, const std::string& path, bool tellFailure, std::size_t* pageCount)
{
    DecodeResult loaded;
    switch (TakeDecodedAhead(client, path, tellFailure, &loaded)) {
    case AheadTake::Pending:
        *pageCount = 1;
        return PageLoad::Pending;
    case AheadTake::Complete:
        return InstallLoadedPicture(std::move(loaded), pageCount) == 0 ? PageLoad::Loaded : PageLoad::Failed;
    case AheadTake::None:
        break;
    }
    return LoadImageFilePage(path, 0, pageCount) == 0 ? PageLoad::Loaded : PageLoad::Failed;
}

// Loads one page of the file named by imageFileName in place of the image,
// and makes it the shown page.
PageLoad LoadPage(pf::Window client, std::size_t page, bool tellFailure)
{
    LetShownPictureGo(client);
    SetWaitPointer(client);
    PageLoad load = PageLoad::Failed;
    if (page == 0) {
        load = TakeFirstPage(client, Record().fileName(), tellFailure, &browseState.pageCount);
    } else {
        AbandonPendingOpen(client);
        load = LoadImageFilePage(Record().fileName(), page, &browseState.pageCount) == 0 ? PageLoad::Loaded
                                                                                         : PageLoad::Failed;
    }
    browseState.page = load == PageLoad::Loaded ? page : 0;
    return load;
}

// An open whose picture comes from a worker: named in the title, and the
// image's commands enabled (they wait for the full picture).
void ShowPendingOpen(pf::Window client)
{
    pf::SetWindowTitle(pf::FrameOf(client), PagedWindowTitle(Record().fileName(), 0, 1));
    for (std::uint16_t item : IMAGE_ITEMS)
        SetMenuEnable(client, item, true);
    SetMenuEnable(client, IDM_MOVE_TO_TRASH, true);
}

// Completes a page's load, pending or done.
void FinishPageLoad(pf::Window client, PageLoad load, bool tellFailure)
{
    if (load == PageLoad::Pending) {
        ShowPendingOpen(client);
        return;
    }
    CompleteLoad(client, load == PageLoad::Loaded ? 1 : 0, tellFailure);
    if (load == PageLoad::Loaded && browseState.page == 0)
        NoteShownPicture(client, Record().fileName());
}

}  // namespace

namespace {

// A GIF of several frames, or an animated WebP, JPEG XL or AVIF, plays once
// it has loaded.
void PlayIfAnimated(pf::Window client)
{
    const std::string& format = Record().formatName();
    if (ShownPictureHasFile() &&
        (format.rfind("GIF", 0) == 0 || format == "WebP" || format == "JPEG XL" || format == "AVIF"))
        StartAnimation(client, Record().fileName());
}

}  // namespace

void OpenCurrentFile(pf::Window client)
{
    FinishPageLoad(client, LoadPage(client, 0, true), true);
    PlayIfAnimated(client);
    RestorePointer();
}

void OpenCurrentFilePage(pf::Window client, std::size_t page)
{
    FinishPageLoad(client, LoadPage(client, page, true), true);
    RestorePointer();
}

void CompletePendingOpen(pf::Window client, const std::string& path, DecodeResult loaded, bool tellFailure)
{
    RenameImage(path);
    std::size_t pageCount = 1;
    const int ok = InstallLoadedPicture(std::move(loaded), &pageCount) == 0 ? 1 : 0;
    browseState.page = 0;
    browseState.pageCount = ok ? pageCount : 1;
    CompleteLoad(client, ok, tellFailure);
    if (Record().loaded())
        NoteShownPicture(client, path);
    RestorePointer();
}

int OpenStandardInput(pf::Window client, ByteSpan bytes)
{
    AbandonPendingOpen(client);
    StopAnimation(client);
    ClearEditHistory(client);
    ReleaseImage();
    RenameImage(kStandardInputName);
    SetWaitPointer(client);
    FinishLoad(client, LoadImageBytes(bytes) == 0 ? 1 : 0);
    RestorePointer();
    return Record().loaded() ? 1 : 0;
}

void OpenFromStandardInput(pf::Window client)
{
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!ReadWholeStream(standardInputStream ? standardInputStream : stdin, &bytes, &error)) {
        ShowNoPicture(client);
        RenameImage(kStandardInputName);
        FinishLoad(client, 0);
        return;
    }
    OpenStandardInput(client, bytes);
}

namespace {

void CompleteLoad(pf::Window client, int ok, bool tellFailure)
{
    const pf::Window frame = pf::FrameOf(client);
    if (ok) {
        CreateDisplayBitmap(client);
        pf::SetWindowTitle(frame, PagedWindowTitle(Record().fileName(), browseState.page, browseState.pageCount));
    } else {
        ReleaseImage();
        ShowRecordPicture(client);  // the display lets the old picture go
        pf::SetWindowTitle(frame, titleText);
        if (tellFailure)
            pf::MessageBox(client, UNSUPPORTED_FORMAT_TEXT, Record().fileName(), 0, pf::MB_OK | pf::MB_ICONEXCLAMATION);
    }
    // CreateDisplayBitmap drops the image when it runs out of memory.
    const bool loaded = Record().loaded();
    for (std::uint16_t item : IMAGE_ITEMS)
        SetMenuEnable(client, item, loaded);
    SetMenuEnable(client, IDM_MOVE_TO_TRASH, ShownPictureHasFile());
}

}  // namespace

void ShowNoPicture(pf::Window client)
{
    AbandonPendingOpen(client);
    StopAnimation(client);
    ClearEditHistory(client);
    ReleaseImage();
    RenameImage("");
    browseState.page = 0;
    browseState.pageCount = 1;
    CompleteLoad(client, 0, false);
    pf::InvalidateWindow(client);
}

void FinishLoad(pf::Window client, int ok)
{
    AbandonPendingOpen(client);
    StopAnimation(client);
    // A paste or standard input: one picture, no pages.
    browseState.page = 0;
    browseState.pageCount = 1;
    CompleteLoad(client, ok, true);
}

int OpenFileQuietly(pf::Window client, const std::string& path, bool finishOnFailure)
{
    LetShownPictureGo(client);
    SetWaitPointer(client);
    std::size_t pageCount = 1;
    const PageLoad load = TakeFirstPage(client, path, false, &pageCount);
    browseState.page = 0;
    browseState.pageCount = load == PageLoad::Loaded ? pageCount : 1;
    if (load == PageLoad::Pending) {
        RenameImage(path);
        ShowPendingOpen(client);
        RestorePointer();
        return 1;  // shown reduced soon, whole once decoded
    }
    const int ok = load == PageLoad::Loaded ? 1 : 0;
    if (ok || finishOnFailure) {
        RenameImage(path);
        CompleteLoad(client, ok, false);
        if (ok)
            NoteShownPicture(client, path);
        PlayIfAnimated(client);
    } else {
        ReleaseImage();  // whatever the reader left half done
    }
    RestorePointer();
    return Record().loaded() ? 1 : 0;
}

int OpenLoadedQuietly(pf::Window client, const std::string& path, DecodeResult loaded)
{
    AbandonPendingOpen(client);
    StopAnimation(client);
    ClearEditHistory(client);
    ReleaseImage();
    SetWaitPointer(client);
    std::size_t pageCount = 1;
    const int ok = InstallLoadedPicture(std::move(loaded), &pageCount) == 0 ? 1 : 0;
    browseState.page = 0;
    browseState.pageCount = ok ? pageCount : 1;
    if (ok) {
        RenameImage(path);
        CompleteLoad(client, ok, false);
        PlayIfAnimated(client);
    } else {
        ReleaseImage();
    }
    RestorePointer();
    return Record().loaded() ? 1 : 0;
}

void OpenNamedFile(pf::Window client, const std::string& path)
{
    if (path.empty())
        return;
    idleSem.Wait();
    RenameImage(path);
    const std::string directory = DirectoryOf(path);
    if (!directory.empty()) {
        std::error_code ignored;  // as after the file dialog: staying put is no
                                  // reason to fail
        std::filesystem::current_path(directory, ignored);
    }
    OpenCurrentFile(client);
    if (viewerOptions.adjustWindowSize)
        SizeWindowToImage(client, 1.0f);
}
