// Paging through the pictures of a folder: which files count, in what
// order, and which one comes next. No window and no image record here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

enum class BrowseStep { Next, Previous };

// File names ordered ignoring case; names equal but for case keep a fixed
// order among themselves (byte order), so the list never depends on the
// order the folder hands them out.
bool BrowseNameLess(const std::string& a, const std::string& b);

// The names (no directory part) of the regular files in `directory` that
// `readable` accepts, in BrowseNameLess order. An empty directory name means
// the current directory. A folder that cannot be read gives an empty list.
std::vector<std::string> ListBrowsableFiles(const std::string& directory,
                                            bool (*readable)(const std::string& path));

// The index in `names` (sorted by BrowseNameLess) of the file that follows
// `current` in direction `step`, wrapping at both ends. `current` need not be
// in the list any more (deleted, renamed, no longer readable): the step is
// taken from where it would stand. Nothing when no other file is there.
std::optional<std::size_t> ChooseNeighbour(const std::vector<std::string>& names, const std::string& current,
                                           BrowseStep step);

// The files to try in turn for one step: every name but `current`, starting
// with ChooseNeighbour's choice and going on in the same direction, wrapping.
std::vector<std::string> BrowseCandidates(const std::vector<std::string>& names, const std::string& current,
                                          BrowseStep step);

// Directory and file-name parts of a path: DirectoryOf("a/b.gif") is "a",
// of "/b.gif" "/", of "b.gif" empty.
std::string BrowseDirectoryOf(const std::string& path);
std::string BrowseNameOf(const std::string& path);
