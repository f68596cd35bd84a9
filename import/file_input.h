// Small helpers the readers share for their input files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

struct FileCloser {
    void operator()(std::FILE* file) const
    {
        if (file)
            std::fclose(file);
    }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

inline UniqueFile OpenForReading(const std::string& path)
{
    return UniqueFile(std::fopen(path.c_str(), "rb"));
}

// Length of the file in bytes, or -1 when it cannot be told. The position is kept.
std::int64_t FileLength(std::FILE* file);

// Reads exactly size bytes; false when fewer arrive.
inline bool ReadExactly(std::FILE* file, void* buffer, std::size_t size)
{
    return std::fread(buffer, 1, size, file) == size;
}
