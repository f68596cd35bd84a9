/*
 * Builds the window title from the program's name and the path's file name.
 */
#include "app/window_title.h"

#include "image/file_path.h"

std::string WindowTitleFor(const std::string& path)
{
    if (path.empty())
        return titleText;
    return std::string(titleText) + " - " + FileNameOf(path);
}
