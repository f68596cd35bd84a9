#include "app/browse_command.h"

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

void BrowseFolder(pf::Window client, BrowseStep step)
{
    const std::string current = Record().fileName();
    if (current.empty())
        return;
    const std::string directory = DirectoryOf(current);
    const std::string name = FileNameOf(current);
    const std::vector<std::string> names = ListBrowsableFiles(directory, IsReadablePictureFile);
    const std::vector<std::string> candidates = BrowseCandidates(names, name, step);
    if (candidates.empty())
        return;  // the current file is the folder's only picture, or there is none

    bool opened = false;
    for (const std::string& candidate : candidates)
        if (OpenFileQuietly(client, JoinPath(directory, candidate), false)) {
            opened = true;
            break;
        }
    // Nothing else loads: come back to where the user was.
    if (!opened)
        opened = OpenFileQuietly(client, current, true) != 0;
    if (opened && viewerOptions.adjustWindowSize)
        SizeWindowToImage(client, 1.0f);
}
