// A file's whole contents, read once into memory, opened in one place for
// every reader. (Read, not mapped: a mapped file that another program
// truncates meanwhile would kill the process on the next access.) The bytes
// land in a ZeroedBlock, in huge pages when the file is large. Only regular
// files are read: a FIFO, device or directory is refused at once, before a
// byte is read, so nothing can block on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "image/zeroed_block.h"
#include "import/byte_source.h"

class FileBytes {
public:
    FileBytes() = default;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    FileBytes(FileBytes&&) noexcept = default;
    FileBytes& operator=(FileBytes&&) noexcept = default;

    // Reads the file at path. False with error() set to the system's words
    // ("No such file or directory"), or "not a regular file".
    bool Open(const std::string& path);

    ByteSpan bytes() const { return {data_.data(), size_}; }
    const std::string& error() const { return error_; }

private:
    ZeroedBlock data_;
    std::size_t size_ = 0;
    std::string error_;
};

// How much of a file detection looks at: enough for every format's
// signature, never the whole of a large file.
inline constexpr std::size_t kFileHeadBytes = 64 * 1024;

// The first bytes of a file, at most kFileHeadBytes (fewer when the file is
// shorter), read with one bounded read. Only regular files are read, as by
// FileBytes.
class FileHead {
public:
    // False with error() set, as FileBytes::Open.
    bool Read(const std::string& path);

    ByteSpan bytes() const { return {data_.data(), data_.size()}; }
    const std::string& error() const { return error_; }

private:
    std::vector<std::uint8_t> data_;
    std::string error_;
};
