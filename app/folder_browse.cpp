/*
 * Lists a folder's regular files through a FolderSource, filters them with an optional readability
 * test and sorts them with BrowseNameLess. BrowseCandidates walks that sorted list from where a
 * current name stands, and ChooseNeighbour maps the first candidate back to its index.
 * FileSystemFolder wraps std::filesystem::directory_iterator and keeps its errors in an error_code
 * instead of throwing.
 */
#include "app/folder_browse.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "image/file_path.h"

namespace {

// Folds ASCII capitals only. Any byte outside A to Z, including bytes above 127, is returned
// unchanged.
unsigned char FoldCase(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

}  // namespace

bool BrowseNameLess(const std::string& a, const std::string& b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char ca = FoldCase(a[i]);
        const unsigned char cb = FoldCase(b[i]);
        if (ca != cb)
            return ca < cb;
    }
    // Names that are equal after folding are ordered by length, then by plain byte order. For
    // example, "ABC" and "abc" fold alike and have the same length, so "ABC" comes first because
    // 'A' is below 'a'.
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

// openError_ is declared before entries_, so it already exists when the iterator's constructor
// writes an open error into it.
FileSystemFolder::FileSystemFolder(const std::string& directory)
    : entries_(directory.empty() ? std::filesystem::path(".") : std::filesystem::path(directory), openError_)
{
}

bool FileSystemFolder::Next(FolderEntry* entry, std::error_code& error)
{
    // An open error is reported again on every call. The first call reads the entry the
    // constructor already positioned on, and only later calls advance first.
    error = openError_;
    if (error)
        return false;
    // The increment that reports its error: operator++ would throw it.
    if (started_)
        entries_.increment(error);
    started_ = true;
    if (error || entries_ == std::filesystem::directory_iterator())
        return false;
    // An entry that vanishes or cannot be examined midway is no regular file, not an error.
    std::error_code entryError;
    entry->regularFile = entries_->is_regular_file(entryError) && !entryError;
    entry->path = entries_->path().string();
    entry->name = entries_->path().filename().string();
    return true;
}

std::vector<std::string> ListBrowsableFiles(FolderSource& folder, bool (*readable)(const std::string& path))
{
    std::vector<std::string> names;
    FolderEntry entry;
    std::error_code error;
    // An error ends the listing with what was read; browsing goes on among those.
    while (folder.Next(&entry, error)) {
        if (!entry.regularFile)
            continue;
        // A null readable accepts every regular file.
        if (readable && !readable(entry.path))
            continue;
        names.push_back(entry.name);
    }
    std::sort(names.begin(), names.end(), BrowseNameLess);
    return names;
}

std::vector<std::string> ListBrowsableFiles(const std::string& directory, bool (*readable)(const std::string& path))
{
    FileSystemFolder folder(directory);
    return ListBrowsableFiles(folder, readable);
}

std::optional<std::size_t> ChooseNeighbour(const std::vector<std::string>& names, const std::string& current,
                                           BrowseStep step)
{
    const std::vector<std::string> candidates = BrowseCandidates(names, current, step);
    if (candidates.empty())
        return std::nullopt;
    // The order is total, so lower_bound lands on the candidate's own index.
    const auto found = std::lower_bound(names.begin(), names.end(), candidates.front(), BrowseNameLess);
    return static_cast<std::size_t>(found - names.begin());
}

std::vector<std::string> BrowseCandidates(const std::vector<std::string>& names, const std::string& current,
                                          BrowseStep step)
{
    std::vector<std::string> order;
    const std::size_t count = names.size();
    if (count == 0)
        return order;
    // First name after `current`, and the number of names before or equal to it.
    const std::size_t after =
        static_cast<std::size_t>(std::upper_bound(names.begin(), names.end(), current, BrowseNameLess) - names.begin());
    const std::size_t before =
        static_cast<std::size_t>(std::lower_bound(names.begin(), names.end(), current, BrowseNameLess) - names.begin());
    order.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        // Example with names a, b, c, d and current b: after is 2 and before is 1, so Next yields
        // c, d, a and Previous yields a, d, c. For current bb, which is not listed, both are 2 and
        // Previous yields b, a, d, c.
        const std::size_t index = step == BrowseStep::Next ? (after + k) % count : (before + count - 1 - k) % count;
        if (names[index] != current)
            order.push_back(names[index]);
    }
    return order;
}
