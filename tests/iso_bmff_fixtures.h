// Helpers the AVIF and HEIF tests share: files made by the libraries' tools,
// their boxes found and changed in place, and the tools' decodes as RGB.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "image/endian.h"
#include "image/picture.h"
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

// The picture against the tool's decode of the file to PNG, as ImageMagick
// reads it after extra (a turn, a flip): the same size, samples within 1.
inline void ExpectOracleDecode(const Picture& picture, const std::string& tool, const std::filesystem::path& file,
                               const std::string& extra)
{
    const std::filesystem::path oracle = file.string() + ".png";
    ASSERT_EQ(test::Run(tool + " " + test::Quoted(file.string()) + " " + test::Quoted(oracle.string()) + " >/dev/null"),
              0);
    int width = 0;
    int height = 0;
    const Bytes expected = ImageMagickRgb(oracle, extra, &width, &height);
    EXPECT_EQ(picture.width(), static_cast<std::uint32_t>(width));
    EXPECT_EQ(picture.height(), static_cast<std::uint32_t>(height));
    EXPECT_LE(pngjpeg::MaxDifference(pngjpeg::PictureRgb(picture), expected), 1);
}

inline bool HaveTools(std::initializer_list<const char*> tools)
{
    for (const char* tool : tools)
        if (!pngjpeg::HaveTool(tool))
            return false;
    return test::HaveImageMagick();
}

}  // namespace isobmff_test
