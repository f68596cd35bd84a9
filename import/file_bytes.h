// A file's whole contents, read once into memory, opened in one place for
// every reader. (Read, not mapped: a mapped file that another program
// truncates meanwhile would kill the process on the next access.) Only regular files are read: a FIFO, device or directory is refused
// at once, before a byte is read, so nothing can block on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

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

    ByteSpan bytes() const { return {data_.get(), size_}; }
    const std::string& error() const { return error_; }

private:

    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t size_ = 0;
    std::string error_;
};
