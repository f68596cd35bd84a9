// Save As: the header and table brought in line with the display, the file
// name asked for, an existing file replaced only after a Yes, the writer of
// the command's format, and one message when the file could not be written.
#include <filesystem>
#include <string>
#include <system_error>

#include "app/save_as.h"
#include "app/edit_commands.h"
#include "app/file_open.h"
#include "app/help.h"
#include "app/image_record.h"
#include "app/pointer.h"
#include "app/save_image.h"
#include "formats/format_table.h"
#include "resources/ids.h"

namespace {

// Anything at the path counts, a directory or a dangling link included.
bool PathExists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

}  // namespace

void SaveImageAs(pf::Window owner, int commandId)
{
    if (!image.imageLoaded)
        return;
    // The operations change only the display side; the writers read the
    // image side. This happens before the dialog, so a cancel keeps it too.
    const bool synced = SyncImageFromDisplay();
    const FormatRow* target = FindFormatBySaveCommand(static_cast<std::uint16_t>(commandId));
    if (!target)
        return;
    if (!AskFileName(owner, pf::FileDialogKind::SaveAs, target->savePattern))
        return;
    const std::string path = image.imageFileName;
    if (PathExists(path) &&
        MessageFromTable(owner, MSG_FILE_EXISTS, pf::MB_YESNO | pf::MB_ICONQUESTION, 0) != pf::MBID_YES)
        return;

    SetWaitPointer(owner);
    bool ready = synced;
    if (target->savesGrayOnly) {
        // The image itself becomes gray, and stays so whatever the write does.
        // The writer reads the image side, so it must describe the gray rows.
        ConvertToGray(owner);
        ready = SyncImageFromDisplay();
    }
    // Without a matching image side the writer would describe other rows.
    const int result = ready ? SaveImageFile(path, target->code) : kSaveBadImageOrWrite;
    if (result != kSaveOk)
        pf::MessageBox(owner, SAVE_FAILED_TEXT, path, 0, pf::MB_OK | pf::MB_ICONEXCLAMATION);
    RestorePointer();
}
