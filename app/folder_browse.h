// Paging through the pictures of a folder: which files count, in what
// order, and which one comes next. No window and no image record here.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

enum class BrowseStep { Next, Previous };

// File names in natural order: runs of digits compare as numbers (img2
// before img10) and the rest ignores case. Names equal but for case or
// leading zeros keep a fixed order among themselves (byte order), so the
// order is total and the list never depends on the order the folder hands
// them out.
bool BrowseNameLess(const std::string& a, const std::string& b);

// One entry of a folder as a listing reads it.
struct FolderEntry {
    std::string path;  // the folder's path and the name
    std::string name;
    bool regularFile = false;
};

// Where a listing reads a folder's entries from, one at a time. The file
// system's folders are one source; a folder that fails midway (a disk error,
// a stale network or FUSE mount) is hard to make, and a test hands in its own.
class FolderSource {
public:
    virtual ~FolderSource() = default;
    // The next entry; false at the end, or with error set when the folder
    // could not be read any further.
    virtual bool Next(FolderEntry* entry, std::error_code& error) = 0;
};

// A folder of the file system, read with the forms of std::filesystem that
// report errors instead of throwing them. An empty name means the current directory.
class FileSystemFolder final : public FolderSource {
public:
    explicit FileSystemFolder(const std::string& directory);
    bool Next(FolderEntry* entry, std::error_code& error) override;

private:
    std::error_code openError_;
    std::filesystem::directory_iterator entries_;
    bool started_ = false;
};

// The names (no directory part) of the regular files of the folder that
// `readable` accepts, in BrowseNameLess order. A folder that cannot be read
// to its end gives the names read before the error; one that cannot be read
// at all an empty list.
std::vector<std::string> ListBrowsableFiles(FolderSource& folder, bool (*readable)(const std::string& path));
// The same for the file system's `directory` (empty: the current directory).
std::vector<std::string> ListBrowsableFiles(const std::string& directory, bool (*readable)(const std::string& path));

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
