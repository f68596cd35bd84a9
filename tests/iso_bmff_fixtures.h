// Helpers the AVIF and HEIF tests share: files made by the libraries' tools,
// their boxes found and changed in place, and the tools' decodes as RGB.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "image/endian.h"
#include "tests/png_jpeg_support.h"
#include "tests/test_support.h"

namespace isobmff_test {

using Bytes = std::vector<std::uint8_t>;

// The offset of the first box of the type (its size field), or npos. The
// type is searched as text, which is enough for the files the tools write.
inline std::size_t FindBox(const Bytes& file, const char* type, std::size_t from = 0)
{
    for (std::size_t at = from + 4; at + 4 <= file.size(); ++at)
        if (std::memcmp(file.data() + at, type, 4) == 0)
            return at - 4;
    return std::string::npos;
}

// Sets the big-endian 32-bit field at offset bytes into the box's body (after size and type).
inline bool SetBoxField(Bytes* file, const char* type, std::size_t offset, std::uint32_t value)
{
    const std::size_t box = FindBox(*file, type);
    if (box == std::string::npos || box + 8 + offset + 4 > file->size())
        return false;
    PutU32Be(file->data() + box + 8 + offset, value);
    return true;
}

// Red, green, blue of a picture file as ImageMagick reads it, alpha over
// white; extra are ImageMagick operators applied first (a rotation, a flip).
inline Bytes ImageMagickRgb(const std::filesystem::path& file, const std::string& extra, int* width, int* height)
{
    const std::filesystem::path turned = file.string() + ".turned.png";
    test::Run(test::ImageMagick() + " " + test::Quoted(file.string()) + " " + extra + " " +
              test::Quoted(turned.string()));
    Bytes rgb = pngjpeg::PeerRgbOverWhite(turned, width, height);
    std::filesystem::remove(turned);
    return rgb;
}

inline bool HaveTools(std::initializer_list<const char*> tools)
{
    for (const char* tool : tools)
        if (!pngjpeg::HaveTool(tool))
            return false;
    return test::HaveImageMagick();
}

}  // namespace isobmff_test
