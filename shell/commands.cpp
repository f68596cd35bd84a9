#include "shell/commands.h"

#include <algorithm>
#include <iterator>

#include "app/animation_player.h"
#include "app/browse_command.h"
#include "app/slideshow.h"
#include "app/trash_command.h"
#include "app/dither_job.h"
#include "app/edit_commands.h"
#include "app/edit_history.h"
#include "app/file_open.h"
#include "app/help.h"
#include "app/idle_sem.h"
#include "app/image_info_dialog.h"
#include "app/image_record.h"
#include "app/load_ahead.h"
#include "app/main_window_state.h"
#include "app/option_choices.h"
#include "app/options.h"
#include "app/pointer.h"
#include "app/resize.h"
#include "app/save_as.h"
#include "formats/format_table.h"
#include "output/clipboard.h"
#include "output/print.h"
#include "resources/ids.h"
#include "shell/display.h"
#include "shell/display_bitmap.h"
#include "shell/shell.h"
#include "shell/slideshow_view.h"
#include "shell/view_control.h"

namespace {

void WaitIdle()
{
    idleSem.Wait();
}

// The commands that read or change the record's picture (Save As, run by
// id, aside).
bool NeedsWholePicture(std::uint16_t id)
{
    static constexpr std::uint16_t kReaders[] = {
        IDM_PRINT,           IDM_COPY,          IDM_IMAGE_INFO,   IDM_GRAY,          IDM_MIRROR_HORIZONTAL,
        IDM_MIRROR_VERTICAL, IDM_ROTATE_LEFT,   IDM_ROTATE_RIGHT, IDM_INVERT,        IDM_RESIZE_CUSTOM,
        IDM_RESIZE_HALF,     IDM_RESIZE_DOUBLE, IDM_DITHER,       IDM_MOVE_TO_TRASH, IDM_SLIDESHOW,
    };
    return std::find(std::begin(kReaders), std::end(kReaders), id) != std::end(kReaders);
}

void Open(pf::Window client)
{
    if (!AskFileName(client, pf::FileDialogKind::Open, ""))
        return;
    OpenCurrentFile(client);
    if (viewerOptions.adjustWindowSize)
        SizeWindowToImage(client, 1.0f);
}

// Mirror, rotate and invert leave the window sized to the image when
// "Adjust window size" is on (convert to gray never changes the window).
void FitWindowAfterEdit(pf::Window client, bool edited)
{
    if (edited && viewerOptions.adjustWindowSize)
        SizeWindowToImage(client, 1.0f);
}

void SaveAs(pf::Window client, int id)
{
    SaveImageAs(client, id);
}

void Print(pf::Window client)
{
    if (!Record().loaded())
        return;
    if (pf::DialogBox(client, DLG_PRINT, PrintDialogProc) != pf::DID_OK)
        return;
    WaitIdle();
    PrintImage();
}

void ResizeCustom(pf::Window client)
{
    if (pf::DialogBox(client, DLG_RESIZE, ResizeDialogProc) != pf::DID_OK)
        return;
    WaitIdle();
    ResizeImage(client, viewerOptions.resizeChoice, viewerOptions.resizeFactor);
}

void Dither(pf::Window client)
{
    if (!Record().loaded())
        return;
    if (pf::DialogBox(client, DLG_DITHER, DitherDialogProc) != pf::DID_OK)
        return;
    WaitIdle();
    idleSem.Reset();
    ditherParams.window = client;
    ditherParams.algorithm = viewerOptions.ditherAlgorithm;
    ditherParams.threshold = viewerOptions.ditherThreshold;
    ditherParams.randomFactor = viewerOptions.ditherRandomFactor;
    ditherParams.destination = DitherDestinationOfButton(viewerOptions.ditherDestination);
    ditherParams.whiteLightGrey = viewerOptions.ditherWhiteLightGrey;
    ditherProgress.percent = 0;
    ditherProgress.cancel = false;
    ditherRunning = true;
    if (!StartThread(DitherThread, &ditherParams)) {
        ditherRunning = false;
        pf::Alarm();
        idleSem.Post();  // no job runs after all
    }
}

// Esc: asks a running job to stop. It never waits: the job ends by itself
// within a row and posts idleSem as always. With no job running it leaves
// fullscreen.
void CancelDither(pf::Window client)
{
    if (ditherRunning)
        ditherProgress.cancel = true;
    else
        SetFullScreenView(client, false);
}

// The window size commands leave fullscreen and the free zoom, then size
// the frame as always.
void SizeWindowBy(pf::Window client, float factor)
{
    SetFullScreenView(client, false);
    FitView(client);
    SizeWindowToImage(client, factor);
}

void Copy(pf::Window client)
{
    CopyToClipboard(client);
    // What was copied can be pasted at once, from the menu or by its key.
    SetMenuEnable(client, IDM_PASTE, ClipboardHasBitmap() != 0);
}

void Paste(pf::Window client)
{
    // The image before the paste is kept for Undo; without a copy of it the
    // history would lead back past the paste, so it is forgotten instead.
    EditState before;
    const bool kept = Record().loaded() && CopyDisplayState(&before);
    if (!PasteFromClipboard(client))
        return;
    if (kept)
        RememberEdit(client, std::move(before));
    else
        ClearEditHistory(client);
    if (viewerOptions.adjustWindowSize)
        SizeWindowToImage(client, 1.0f);
}

void ToggleOriginalSize(pf::Window client)
{
    viewerOptions.originalSize = !viewerOptions.originalSize;
    SetMenuCheck(client, IDM_ORIGINAL_SIZE, viewerOptions.originalSize);
    pf::InvalidateWindow(client);
}

void ToggleAdjustWindowSize(pf::Window client)
{
    viewerOptions.adjustWindowSize = !viewerOptions.adjustWindowSize;
    SetMenuCheck(client, IDM_ADJUST_WINDOW_SIZE, viewerOptions.adjustWindowSize);
    if (viewerOptions.adjustWindowSize)
        pf::InvalidateWindow(client);
}

void ToggleAspectRatio(pf::Window client)
{
    viewerOptions.keepAspectRatio = !viewerOptions.keepAspectRatio;
    SetMenuCheck(client, IDM_ASPECT_RATIO, viewerOptions.keepAspectRatio);
    pf::InvalidateWindow(client);
}

void TogglePaletteManager(pf::Window client)
{
    viewerOptions.usePaletteManager = !viewerOptions.usePaletteManager;
    SetMenuCheck(client, IDM_PALETTE_MANAGER, viewerOptions.usePaletteManager);
    if (!Record().loaded())
        return;
    WaitIdle();
    RebuildDisplayBitmap(client);
    pf::InvalidateWindow(client);
}

constexpr Command commands[] = {
    {IDM_OPEN, CommandWait::Yes, Open},
    {IDM_PRINT, CommandWait::AfterDialog, Print},
    {CMD_NEXT_PICTURE, CommandWait::Yes, [](pf::Window c) { BrowseFolder(c, BrowseStep::Next); }},
    {CMD_PREVIOUS_PICTURE, CommandWait::Yes, [](pf::Window c) { BrowseFolder(c, BrowseStep::Previous); }},
    {CMD_NEXT_PAGE, CommandWait::Yes, [](pf::Window c) { StepPage(c, BrowseStep::Next); }},
    {CMD_PREVIOUS_PAGE, CommandWait::Yes, [](pf::Window c) { StepPage(c, BrowseStep::Previous); }},
    {IDM_MOVE_TO_TRASH, CommandWait::Yes, MoveShownFileToTrash},
    {IDM_SLIDESHOW, CommandWait::Yes, StartSlideshowFullScreen},
    {CMD_TOGGLE_PLAYBACK, CommandWait::No, ToggleAnimationPause},
    {IDM_GRAY, CommandWait::Yes, [](pf::Window c) { ConvertToGray(c); }},
    {IDM_IMAGE_INFO, CommandWait::No, [](pf::Window c) { pf::DialogBox(c, DLG_IMAGE_INFO, ImageInfoDialogProc); }},
    {IDM_MIRROR_HORIZONTAL, CommandWait::Yes, [](pf::Window c) { FitWindowAfterEdit(c, MirrorImage(c, 1)); }},
    {IDM_MIRROR_VERTICAL, CommandWait::Yes, [](pf::Window c) { FitWindowAfterEdit(c, MirrorImage(c, 0)); }},
    {IDM_ROTATE_LEFT, CommandWait::Yes, [](pf::Window c) { FitWindowAfterEdit(c, RotateImage(c, 0)); }},
    {IDM_ROTATE_RIGHT, CommandWait::Yes, [](pf::Window c) { FitWindowAfterEdit(c, RotateImage(c, 1)); }},
    {IDM_INVERT, CommandWait::Yes, [](pf::Window c) { FitWindowAfterEdit(c, InvertImage(c)); }},
    {IDM_RESIZE_CUSTOM, CommandWait::AfterDialog, ResizeCustom},
    {IDM_RESIZE_HALF, CommandWait::Yes, [](pf::Window c) { ResizeImage(c, IDC_RESIZE_FACTOR, 0.5f); }},
    {IDM_RESIZE_DOUBLE, CommandWait::Yes, [](pf::Window c) { ResizeImage(c, IDC_RESIZE_FACTOR, 2.0f); }},
    {IDM_DITHER, CommandWait::AfterDialog, Dither},
    {CMD_CANCEL_DITHER, CommandWait::No, CancelDither},
    {IDM_COPY, CommandWait::Yes, Copy},
    {IDM_PASTE, CommandWait::Yes, Paste},
    // The window takes the restored image's size as after an edit.
    {IDM_UNDO, CommandWait::Yes, [](pf::Window c) { FitWindowAfterEdit(c, UndoEdit(c)); }},
    {IDM_REDO, CommandWait::Yes, [](pf::Window c) { FitWindowAfterEdit(c, RedoEdit(c)); }},
    {IDM_ORIGINAL_SIZE, CommandWait::No, ToggleOriginalSize},
    {IDM_WINDOW_50, CommandWait::No, [](pf::Window c) { SizeWindowBy(c, 0.5f); }},
    {IDM_WINDOW_200, CommandWait::No, [](pf::Window c) { SizeWindowBy(c, 2.0f); }},
    {IDM_WINDOW_300, CommandWait::No, [](pf::Window c) { SizeWindowBy(c, 3.0f); }},
    {IDM_WINDOW_100, CommandWait::No, [](pf::Window c) { SizeWindowBy(c, 1.0f); }},
    {IDM_ZOOM_IN, CommandWait::No, [](pf::Window c) { ZoomViewAtCentre(c, ZOOM_STEP); }},
    {IDM_ZOOM_OUT, CommandWait::No, [](pf::Window c) { ZoomViewAtCentre(c, 1 / ZOOM_STEP); }},
    {IDM_ACTUAL_PIXELS, CommandWait::No, ShowActualPixels},
    {IDM_FIT_TO_WINDOW, CommandWait::No, FitView},
    {IDM_FULLSCREEN, CommandWait::No, ToggleFullScreenView},
    {IDM_ADJUST_WINDOW_SIZE, CommandWait::No, ToggleAdjustWindowSize},
    {IDM_ASPECT_RATIO, CommandWait::No, ToggleAspectRatio},
    {IDM_SAVE_OPTIONS, CommandWait::No, [](pf::Window c) { SaveOptions(pf::FrameOf(c)); }},
    {IDM_PALETTE_MANAGER, CommandWait::OnlyWithImage, TogglePaletteManager},
    {IDM_USING_HELP, CommandWait::No, [](pf::Window) { ShowUsingHelp(); }},
    {IDM_GENERAL_HELP, CommandWait::No, [](pf::Window) { ShowGeneralHelp(); }},
    {IDM_HELP_INDEX, CommandWait::No, [](pf::Window) { ShowHelpIndex(); }},
    {IDM_PRODUCT_INFO, CommandWait::No, [](pf::Window c) { ShowProductInformation(c); }},
};

// How a command leaves the view. A new picture (open, browse, paste) and an
// edit that reshapes it (rotate, resize) are shown fitted; so is a picture
// whose size undo or redo changed. The Window options end a free zoom.
// Other commands keep the zoom and its place.
enum class ViewAfter { Kept, FitIfResized, FitNewPicture, Fit };

ViewAfter ViewAfterCommand(std::uint16_t id)
{
    switch (id) {
    case IDM_OPEN:
    case CMD_NEXT_PICTURE:
    case CMD_PREVIOUS_PICTURE:
    case IDM_PASTE:
    case IDM_ROTATE_LEFT:
    case IDM_ROTATE_RIGHT:
    case IDM_RESIZE_CUSTOM:
    case IDM_RESIZE_HALF:
    case IDM_RESIZE_DOUBLE:
        return ViewAfter::FitNewPicture;
    case IDM_UNDO:
    case IDM_REDO:
        return ViewAfter::FitIfResized;
    case IDM_ORIGINAL_SIZE:
    case IDM_ADJUST_WINDOW_SIZE:
    case IDM_ASPECT_RATIO:
    case IDM_PALETTE_MANAGER:
        return ViewAfter::Fit;
    default:
        return ViewAfter::Kept;
    }
}

// The row every Save As item of the format table shares: its work needs the
// item's id, which DispatchCommand hands to SaveAs.
constexpr Command saveAsCommand = {0, CommandWait::Yes, nullptr};

}  // namespace

const Command* FindCommand(std::uint16_t id)
{
    for (const Command& command : commands)
        if (command.id == id)
            return &command;
    return FindFormatBySaveCommand(id) ? &saveAsCommand : nullptr;
}

void DispatchCommand(pf::Window client, std::uint16_t id)
{
    const Command* command = FindCommand(id);
    if (!command)
        return;
    // A picture still decoding at full size is waited for by every command
    // that reads it: none of them sees the reduced one shown meanwhile.
    if (!command->run || NeedsWholePicture(id))
        WaitForPendingPicture(client);
    // Commands that wait after their dialog, or only with an image, wait inside their work.
    if (command->wait == CommandWait::Yes)
        WaitIdle();
    // Only the commands that may bring another picture look at it (they
    // take the display's lock, which a command running beside a job must not).
    const ViewAfter after = ViewAfterCommand(id);
    const bool mayChangePicture = after == ViewAfter::FitIfResized || after == ViewAfter::FitNewPicture;
    const PictureSnapshot before = mayChangePicture ? SnapshotPicture() : PictureSnapshot{};
    if (command->run)
        command->run(client);
    else
        SaveAs(client, id);
    if (after == ViewAfter::Fit)
        FitView(client);
    else if (mayChangePicture)
        FitIfPictureChanged(client, before, after == ViewAfter::FitNewPicture);
    // The work of a command is done when it returns (a dithering job runs on
    // and keeps the window usable): whatever showed the wait pointer on the
    // way, a cancelled dialog or a failed step included, the arrow is back.
    RestorePointer();
}
