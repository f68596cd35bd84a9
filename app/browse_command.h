// Next and previous picture of the current file's folder.
#pragma once

#include <string>
#include <vector>

#include "app/folder_browse.h"
#include "platform/platform.h"

// Whether the content of the file at `path` is a format the program reads
// (by its first bytes, as every load decides).
bool IsReadablePictureFile(const std::string& path);

// Opens the picture after (or before) the current file in its folder, read
// again now so that files added or removed meanwhile count. Files that do
// not load are passed over silently; when none loads, the current file is
// opened again. Does nothing before a file was ever named.
// While the shown file is one of the files the command line named, the step
// goes through that list instead, in its order. A picture from standard
// input has nothing to step to.
void BrowseFolder(pf::Window client, BrowseStep step);

// The files one step tries in turn, from the shown file `current`: the
// command-line list's when `current` is in it, else its folder's.
std::vector<std::string> BrowseStepPaths(const std::string& current, BrowseStep step);

// The next or previous page of the shown file, stopping at the first and
// the last. Does nothing for a file of one page or a picture without a file.
void StepPage(pf::Window client, BrowseStep step);
