// Save As: the header and table brought in line with the display, the file
// name asked for, an existing file replaced only after a Yes, the writer of
// the command's format, and one message when the file could not be written.
#include <filesystem>
#include <string>
#include <system_error>

#include "app/edit_commands.h"
#include "app/image_record.h"
#include "app/save_as.h"
#include "app/save_image.h"
#include "resources/ids.h"
#include "shell/commands.h"
#include "shell/help.h"
#include "shell/pointer.h"
#include "shell/shell.h"

namespace {

struct SaveTarget {
    int commandId;
    FormatCode format;
    const char* pattern;  // the file dialog's initial name
};

constexpr SaveTarget saveTargets[] = {
    {IDM_SAVE_OS2_BMP, FORMAT_OS2_BMP, "*.BMP"},
    {IDM_SAVE_SUN_PM, FORMAT_SUN_PM, "*.PM"},
    {IDM_SAVE_WIN_BMP, FORMAT_WIN3_BMP, "*.BMP"},
    {IDM_SAVE_PCX, FORMAT_PCX, "*.PCX"},
    {IDM_SAVE_GIF, FORMAT_GIF, "*.GIF"},
    {IDM_SAVE_JPEG, FORMAT_JPEG, "*.jpg *.jpeg"},
    {IDM_SAVE_PNG, FORMAT_PNG, "*.png"},
};

const SaveTarget* FindSaveTarget(int commandId)
{
    for (const SaveTarget& target : saveTargets)
        if (target.commandId == commandId)
            return &target;
    return nullptr;
}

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
    const SaveTarget* target = FindSaveTarget(commandId);
    if (!target)
        return;
    if (!AskFileName(owner, pf::FileDialogKind::SaveAs, target->pattern))
        return;
    const std::string path = image.imageFileName;
    if (PathExists(path) &&
        MessageFromTable(owner, MSG_FILE_EXISTS, pf::MB_YESNO | pf::MB_ICONQUESTION, 0) != pf::MBID_YES)
        return;

    SetWaitPointer(owner);
    bool ready = synced;
    if (target->format == FORMAT_SUN_PM) {
        // The image itself becomes gray, and stays so whatever the write does.
        // The writer reads the image side, so it must describe the gray rows.
        ConvertToGray(owner);
        ready = SyncImageFromDisplay();
    }
    // Without a matching image side the writer would describe other rows.
    const int result = ready ? SaveImageFile(path, target->format) : kSaveBadImageOrWrite;
    if (result != kSaveOk)
        pf::MessageBox(owner, SAVE_FAILED_TEXT, path, 0, pf::MB_OK | pf::MB_ICONEXCLAMATION);
    RestorePointer();
}
