// Save As: the file name asked for, an existing file replaced only after a Yes, the writer of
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
    if (!Record().loaded())
        return;
    // The file name is the target's once it is chosen; a lossless JPEG turn
    // reads the file the picture came from.
    const std::string source = Record().fileName();
    const FormatRow* target = FindFormatBySaveCommand(static_cast<std::uint16_t>(commandId));
    if (!target)
        return;
    if (!AskFileName(owner, pf::FileDialogKind::SaveAs, target->savePattern))
        return;
    const std::string path = Record().fileName();
    if (PathExists(path) &&
        MessageFromTable(owner, MSG_FILE_EXISTS, pf::MB_YESNO | pf::MB_ICONQUESTION, 0) != pf::MBID_YES)
        return;

    SetWaitPointer(owner);
    // The image itself becomes gray, and stays so whatever the write does.
    if (target->savesGrayOnly)
        ConvertToGray(owner);
    const int result = SaveImageFile(path, target->code, source);
    if (result != kSaveOk)
        pf::MessageBox(owner, SAVE_FAILED_TEXT, path, 0, pf::MB_OK | pf::MB_ICONEXCLAMATION);
    RestorePointer();
}
