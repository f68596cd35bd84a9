// Readers take a path, so every fuzz input is written to a file of its own first.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "image/image_limits.h"
#include "app/image_record.h"
#include "shell/headless/headless.h"

namespace fuzz {

// One file per process, rewritten for every input.
inline const std::string& InputPath()
{
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir ? dir : "/tmp") + "/lumy-fuzz-" + std::to_string(getpid());
    }();
    return path;
}

inline const std::string& WriteInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = InputPath();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    if (size && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);
    return path;
}

// Keeps images well inside the fuzzer's memory budget: a larger header is
// refused by the normal error path.
inline void LowerImageLimit()
{
    SetImageByteLimit(std::uint64_t{64} << 20);
}

inline void ForgetImage()
{
    ReleaseImage();
    pf::DeleteBitmap(image.dispBitmap);
    image = ImageRecord{};
}

}  // namespace fuzz
