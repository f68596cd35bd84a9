// Next and previous picture of the current file's folder.
#pragma once

#include <string>

#include "app/folder_browse.h"
#include "platform/platform.h"

// Whether the content of the file at `path` is a format the program reads
// (by its first bytes, as every load decides).
bool IsReadablePictureFile(const std::string& path);

// Opens the picture after (or before) the current file in its folder, read
// again now so that files added or removed meanwhile count. Files that do
// not load are passed over silently; when none loads, the current file is
// opened again. Does nothing before a file was ever named.
void BrowseFolder(pf::Window client, BrowseStep step);
