/*
 * Holds the browsing state and its helpers. CommandLineList turns two or more picture arguments
 * into absolute, normalized paths, and ListStepCandidates walks that list from the shown entry in
 * either direction, wrapping around. ReadWholeStream reads standard input in 64 KiB blocks, up to
 * the image byte limit plus a slack. ShownPictureHasFile and PagedWindowTitle answer for the shown
 * picture.
 */
#include "app/browse_list.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/image_record.h"
#include "app/window_title.h"
#include "image/image_limits.h"

BrowseState browseState;
std::FILE* standardInputStream = nullptr;

namespace {

// A file can hold more than its pixels (headers, tables, metadata, poor
// compression), but not this much more.
constexpr std::uint64_t kStreamSlackBytes = std::uint64_t{64} << 20;

}  // namespace

std::vector<std::string> CommandLineList(const std::vector<std::string>& arguments)
{
    std::vector<std::string> files;
    // With fewer than two arguments the list stays empty, and browsing then goes through the shown
    // file's folder.
    if (arguments.size() < 2)
        return files;
    files.reserve(arguments.size());
    for (const std::string& argument : arguments) {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(argument, error);
        // A name that cannot be made absolute stays as given; it fails to load later, or not.
        files.push_back(error ? argument : absolute.lexically_normal().string());
    }
    return files;
}

std::vector<std::string> ListStepCandidates(const std::vector<std::string>& files, const std::string& current,
                                            BrowseStep step)
{
    std::vector<std::string> order;
    const auto found = std::find(files.begin(), files.end(), current);
    if (found == files.end())
        return order;
    const std::size_t count = files.size();
    const auto at = static_cast<std::size_t>(found - files.begin());
    // With files {a, b, c}, current b at index 1 and Previous, k = 1 gives index 0 (a) and k = 2
    // gives index 2 (c). Entries equal to current are left out, so duplicates of it are skipped.
    for (std::size_t k = 1; k < count; ++k) {
        const std::size_t index = step == BrowseStep::Next ? (at + k) % count : (at + count - k) % count;
        if (files[index] != current)
            order.push_back(files[index]);
    }
    return order;
}

bool ShownPictureHasFile()
{
    return Record().loaded() && !Record().fileName().empty() && Record().fileName() != "Clipboard" &&
           Record().fileName() != kStandardInputName;
}

bool ReadWholeStream(std::FILE* stream, std::vector<std::uint8_t>* bytes, std::string* error)
{
    const std::uint64_t limit = ImageByteLimit() + kStreamSlackBytes;
    bytes->clear();
    std::uint8_t block[64 * 1024];
    for (;;) {
        const std::size_t got = std::fread(block, 1, sizeof block, stream);
        // The size is checked before the block is appended, so the bytes kept never exceed the
        // limit; on failure they are cleared.
        if (bytes->size() + got > limit) {
            *error = "standard input is larger than any picture";
            bytes->clear();
            return false;
        }
        bytes->insert(bytes->end(), block, block + got);
        // A short block ends the reading, either at end of file or on an error; ferror below tells
        // the two apart.
        if (got < sizeof block)
            break;
    }
    if (std::ferror(stream)) {
        *error = "standard input cannot be read";
        bytes->clear();
        return false;
    }
    return true;
}

std::string PagedWindowTitle(const std::string& path, std::size_t page, std::size_t pageCount)
{
    std::string title = WindowTitleFor(path);
    // Pages count from 0 inside but from 1 in the title: page 0 of 3 reads "(page 1 of 3)".
    if (pageCount > 1)
        title += " (page " + std::to_string(page + 1) + " of " + std::to_string(pageCount) + ")";
    return title;
}
