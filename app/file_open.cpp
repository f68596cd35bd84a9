#include "app/file_open.h"

#include <filesystem>
#include <system_error>

#include "app/edit_history.h"
#include "app/idle_sem.h"
#include "app/image_record.h"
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
    IDM_SAVE_AS,         IDM_PRINT,       IDM_COPY,
    IDM_IMAGE_INFO,      IDM_GRAY,        IDM_MIRROR_HORIZONTAL,
    IDM_MIRROR_VERTICAL, IDM_ROTATE_LEFT, IDM_ROTATE_RIGHT,
    IDM_INVERT,          IDM_RESIZE,      IDM_DITHER,
    IDM_WINDOW_SIZE,
};

} // namespace

int AskFileName(pf::Window owner, pf::FileDialogKind kind,
                const std::string &initialName) {
  const pf::FileDialogResult result = pf::FileDialog(owner, kind, initialName);
  std::string directory;
  if (result.ran) {
    pf::InvalidateWindow(owner); // repaint what the dialog covered
    directory = DirectoryOf(result.fullPath);
  }
  if (!result.ok)
    return 0;
  RenameImage(result.fullPath);
  if (!directory.empty()) {
    std::error_code
        ignored; // a directory that cannot be entered is no reason to fail
    std::filesystem::current_path(directory, ignored);
  }
  return 1;
}

void OpenCurrentFile(pf::Window client) {
  ClearEditHistory(client); // the edits were of the image being replaced
  ReleaseImage();
  SetWaitPointer(client);
  FinishLoad(client, LoadImageFile(Record().fileName()) == 0 ? 1 : 0);
  RestorePointer();
}

namespace {

void CompleteLoad(pf::Window client, int ok, bool tellFailure) {
  const pf::Window frame = pf::FrameOf(client);
  if (ok) {
    CreateDisplayBitmap(client);
    pf::SetWindowTitle(frame, WindowTitleFor(Record().fileName()));
  } else {
    ReleaseImage();
    ShowRecordPicture(client); // the display lets the old picture go
    pf::SetWindowTitle(frame, titleText);
    if (tellFailure)
      pf::MessageBox(client, UNSUPPORTED_FORMAT_TEXT, Record().fileName(), 0,
                     pf::MB_OK | pf::MB_ICONEXCLAMATION);
  }
  // CreateDisplayBitmap drops the image when it runs out of memory.
  const bool loaded = Record().loaded();
  for (std::uint16_t item : IMAGE_ITEMS)
    SetMenuEnable(client, item, loaded);
}

} // namespace

void FinishLoad(pf::Window client, int ok) { CompleteLoad(client, ok, true); }

int OpenFileQuietly(pf::Window client, const std::string &path,
                    bool finishOnFailure) {
  ClearEditHistory(client); // the edits were of the image being replaced
  ReleaseImage();
  SetWaitPointer(client);
  const int ok = LoadImageFile(path) == 0 ? 1 : 0;
  if (ok || finishOnFailure) {
    RenameImage(path);
    CompleteLoad(client, ok, false);
  } else {
    ReleaseImage(); // whatever the reader left half done
  }
  RestorePointer();
  return Record().loaded() ? 1 : 0;
}

void OpenNamedFile(pf::Window client, const std::string &path) {
  if (path.empty())
    return;
  idleSem.Wait();
  RenameImage(path);
  const std::string directory = DirectoryOf(path);
  if (!directory.empty()) {
    std::error_code ignored; // as after the file dialog: staying put is no
                             // reason to fail
    std::filesystem::current_path(directory, ignored);
  }
  OpenCurrentFile(client);
  if (viewerOptions.adjustWindowSize)
    SizeWindowToImage(client, 1.0f);
}
