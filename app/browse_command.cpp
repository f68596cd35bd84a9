/*
 * Steps the window from the shown picture to another file or to another page of the same file.
 * BrowseStepPaths chooses what to try: the command-line list when the shown path is one of its
 * entries, otherwise the shown file's folder, listed again on each step and filtered by the format
 * its content shows. BrowseFolder opens those candidates in order until one loads, and reopens the
 * current file when none does. StepPage moves through the pages of the shown file.
 */
#include "app/browse_command.h"

#include <algorithm>

#include "app/browse_list.h"
#include "app/file_open.h"
#include "app/image_record.h"
#include "app/options.h"
#include "app/window_display.h"
#include "formats/detect_format.h"
#include "formats/format_table.h"
#include "image/file_path.h"

bool IsReadablePictureFile(const std::string& path)
{
    return IsReadable(DetectFormat(path));
}

std::vector<std::string> BrowseStepPaths(const std::string& current, BrowseStep step)
{
    const std::vector<std::string>& list = browseState.commandLineFiles;
    // The list takes over only while the shown path equals one of its entries exactly; any other
    // path browses its folder.
    if (std::find(list.begin(), list.end(), current) != list.end())
        return ListStepCandidates(list, current, step);
    const std::string directory = DirectoryOf(current);
    const std::vector<std::string> names = ListBrowsableFiles(directory, IsReadablePictureFile);
    std::vector<std::string> paths;
    for (const std::string& name : BrowseCandidates(names, FileNameOf(current), step))
        paths.push_back(JoinPath(directory, name));
    return paths;
}

void BrowseFolder(pf::Window client, BrowseStep step)
{
    const std::string current = Record().fileName();
    // A paste with no name or a picture from standard input has no folder or list position to step
    // from.
    if (current.empty() || current == kStandardInputName)
        return;
    const std::vector<std::string> candidates = BrowseStepPaths(current, step);
    if (candidates.empty())
        return;  // the current file is the only picture of its folder or list, or there is none

    bool opened = false;
    for (const std::string& candidate : candidates)
        if (OpenFileQuietly(client, candidate, false)) {
            opened = true;
            break;
        }
    // Nothing else loads: come back to where the user was.
    if (!opened)
        opened = OpenFileQuietly(client, current, true) != 0;
    if (opened && viewerOptions.adjustWindowSize)
        SizeWindowToImage(client, 1.0f);
}

void StepPage(pf::Window client, BrowseStep step)
{
    if (!ShownPictureHasFile() || browseState.pageCount < 2)
        return;
    const std::size_t page = browseState.page;
    // With pageCount 3 and page 2, Next gives 2 + 1 >= 3 and returns; with page 0, Previous
    // returns.
    if (step == BrowseStep::Next ? page + 1 >= browseState.pageCount : page == 0)
        return;  // the ends stop, they do not wrap
    OpenCurrentFilePage(client, step == BrowseStep::Next ? page + 1 : page - 1);
    if (viewerOptions.adjustWindowSize)
        SizeWindowToImage(client, 1.0f);
}
