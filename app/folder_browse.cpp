#include "app/folder_browse.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "image/file_path.h"

namespace {

unsigned char FoldCase(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// One run of digits starting at `at`: where its value's significant digits
// begin (leading zeros skipped) and where the run ends.
struct DigitRun {
    std::size_t significant;
    std::size_t end;
};

DigitRun ReadDigitRun(const std::string& s, std::size_t at)
{
    std::size_t end = at;
    while (end < s.size() && IsDigit(s[end]))
        ++end;
    std::size_t significant = at;
    while (significant + 1 < end && s[significant] == '0')
        ++significant;
    return {significant, end};
}

// Compares two digit runs by value, however long: more significant digits
// is the larger number, and equal lengths compare digit by digit.
int CompareDigitRuns(const std::string& a, DigitRun ra, const std::string& b, DigitRun rb)
{
    const std::size_t lengthA = ra.end - ra.significant;
    const std::size_t lengthB = rb.end - rb.significant;
    if (lengthA != lengthB)
        return lengthA < lengthB ? -1 : 1;
    for (std::size_t i = 0; i < lengthA; ++i)
        if (a[ra.significant + i] != b[rb.significant + i])
            return a[ra.significant + i] < b[rb.significant + i] ? -1 : 1;
    return 0;
}

// The names as file managers order them: a name is a sequence of units, each
// a run of digits (compared by value) or one other byte (compared with
// ASCII letters folded to lower case). A number stands where the digits stand
// among the other bytes. -1, 0 or 1; 0 for names that differ only in case or
// in leading zeros.
int CompareNatural(const std::string& a, const std::string& b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const bool digitA = IsDigit(a[i]);
        const bool digitB = IsDigit(b[j]);
        if (digitA && digitB) {
            const DigitRun ra = ReadDigitRun(a, i);
            const DigitRun rb = ReadDigitRun(b, j);
            if (const int order = CompareDigitRuns(a, ra, b, rb))
                return order;
            i = ra.end;
            j = rb.end;
            continue;
        }
        // A number against another byte ranks as its first digit would: every
        // digit lies on the same side of any byte that is not a digit.
        const unsigned char ca = digitA ? static_cast<unsigned char>('0') : FoldCase(a[i]);
        const unsigned char cb = digitB ? static_cast<unsigned char>('0') : FoldCase(b[j]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    const bool aEnded = i == a.size();
    const bool bEnded = j == b.size();
    if (aEnded != bEnded)
        return aEnded ? -1 : 1;
    return 0;
}

}  // namespace

bool BrowseNameLess(const std::string& a, const std::string& b)
{
    if (const int order = CompareNatural(a, b))
        return order < 0;
    return a < b;
}

FileSystemFolder::FileSystemFolder(const std::string& directory)
    : entries_(directory.empty() ? std::filesystem::path(".") : std::filesystem::path(directory), openError_)
{
}

bool FileSystemFolder::Next(FolderEntry* entry, std::error_code& error)
{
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
        const std::size_t index = step == BrowseStep::Next ? (after + k) % count : (before + count - 1 - k) % count;
        if (names[index] != current)
            order.push_back(names[index]);
    }
    return order;
}
