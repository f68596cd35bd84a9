/*
 * Asks before moving the shown picture's file to the trash. After the move, opens the first file
 * of the next browse step that loads, resizing the window when the options ask, or leaves the
 * window empty.
 */
#include "app/trash_command.h"

#include <algorithm>
#include <vector>

#include "app/browse_command.h"
#include "app/browse_list.h"
#include "app/file_open.h"
#include "app/image_record.h"
#include "image/file_path.h"
#include "app/options.h"
#include "app/window_display.h"
#include "app/window_title.h"

std::string TrashQuestion(const std::string& name)
{
    return "Move " + name + " to the trash?";
}

std::string TrashRefusal(const std::string& name)
{
    return "The trash cannot take " + name + ". The file stays where it is.";
}

void MoveShownFileToTrash(pf::Window client)
{
    if (!ShownPictureHasFile())
        return;
    const std::string path = Record().fileName();
    const std::string name = FileNameOf(path);
    // Anything but Yes, including closing the box, leaves the file alone.
    if (pf::MessageBox(client, TrashQuestion(name), titleText, 0,
                       pf::MB_YESNO | pf::MB_ICONQUESTION | pf::MB_DEFBUTTON2) != pf::MBID_YES)
        return;
    // A list's next file is found while the file is still in it; a folder is
    // read again once the file has gone, and the step goes from where it stood.
    std::vector<std::string>& list = browseState.commandLineFiles;
    const bool listed = std::find(list.begin(), list.end(), path) != list.end();
    std::vector<std::string> candidates;
    if (listed)
        candidates = BrowseStepPaths(path, BrowseStep::Next);
    // On refusal the list and the record stay as they were, so the picture remains shown.
    if (!pf::MoveFileToTrash(path)) {
        pf::MessageBox(client, TrashRefusal(name), titleText, 0, pf::MB_OK | pf::MB_ICONEXCLAMATION);
        return;
    }
    // std::remove drops every copy of the path, so a file listed twice leaves no entry behind.
    if (listed)
        list.erase(std::remove(list.begin(), list.end(), path), list.end());
    else
        candidates = BrowseStepPaths(path, BrowseStep::Next);

    // Candidates that fail to open are passed over quietly; the first that opens ends the command.
    for (const std::string& candidate : candidates)
        if (OpenFileQuietly(client, candidate, false)) {
            if (viewerOptions.adjustWindowSize)
                SizeWindowToImage(client, 1.0f);
            return;
        }
    ShowNoPicture(client);
}
