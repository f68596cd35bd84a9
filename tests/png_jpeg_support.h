// Helpers the PNG and JPEG tests share: pictures as RGB, the peers' decodes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "image/picture.h"
#include "tests/test_support.h"

namespace pngjpeg {

using Bytes = std::vector<std::uint8_t>;

// A Python that has Pillow, or empty.
inline std::string PillowPython()
{
    for (const char* python : {"python3", "/usr/bin/python3"}) {
        if (test::Run(std::string(python) + " -c 'import PIL' 2>/dev/null") == 0)
            return python;
    }
    return {};
}

inline bool HaveTool(const std::string& name)
{
    return test::Run("command -v " + name + " >/dev/null 2>&1") == 0;
}

inline std::string Substitute(std::string text, const std::string& key, const std::string& value)
{
    for (std::size_t at = 0; (at = text.find(key, at)) != std::string::npos; at += value.size())
        text.replace(at, key.size(), value);
    return text;
}

// Red, green, blue per pixel, top row first, of any picture of 1 to 24 bits.
inline Bytes PictureRgb(const PictureView& picture)
{
    Bytes rgb;
    rgb.reserve(std::size_t{3} * picture.cx * picture.cy);
    for (std::uint32_t y = 0; y < picture.cy; ++y) {
        const std::uint8_t* row = picture.TopRow(y);
        for (std::uint32_t x = 0; x < picture.cx; ++x) {
            if (picture.bitCount == 24) {
                rgb.insert(rgb.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
                continue;
            }
            const unsigned index = picture.bitCount == 1   ? (row[x / 8] >> (7 - x % 8)) & 1u
                                   : picture.bitCount == 4 ? (x % 2 ? row[x / 2] & 0x0Fu : row[x / 2] >> 4)
                                                           : row[x];
            const RGB2 c = picture.Color(index);
            rgb.insert(rgb.end(), {c.bRed, c.bGreen, c.bBlue});
        }
    }
    return rgb;
}

inline Bytes PictureRgb(const Picture& picture)
{
    return PictureRgb(picture.View());
}

// ImageMagick's decode at 16 bits a sample, each sample reduced to 8 bits
// with rounding and any alpha composited over white (at 8 bits, rounded).
inline Bytes PeerRgbOverWhite(const std::filesystem::path& file, int* width, int* height)
{
    std::string size;
    test::Run(test::ImageMagick() + " '" + file.string() + "' -format '%w %h' info:", &size);
    std::istringstream(size) >> *width >> *height;
    const std::filesystem::path raw = file.string() + ".rgba";
    test::Run(test::ImageMagick() + " '" + file.string() + "' -depth 16 -endian MSB rgba:'" + raw.string() + "'");
    const Bytes rgba = test::ReadFile(raw);
    std::filesystem::remove(raw);
    Bytes rgb;
    for (std::size_t at = 0; at + 8 <= rgba.size(); at += 8) {
        unsigned sample[4];
        for (int c = 0; c < 4; ++c)
            sample[c] = ((rgba[at + 2 * c] << 8 | rgba[at + 2 * c + 1]) * 255u + 32895u) >> 16;
        for (int c = 0; c < 3; ++c)
            rgb.push_back(static_cast<std::uint8_t>((sample[c] * sample[3] + 255u * (255u - sample[3]) + 127u) / 255u));
    }
    return rgb;
}

// Pillow's decode as RGB (after the Exif orientation when turn is set).
inline Bytes PillowRgb(const std::string& python, const std::filesystem::path& file, int* width, int* height,
                       bool turn = false)
{
    const std::filesystem::path raw = file.string() + ".pillow";
    std::string size;
    test::Run(python + " -c \"from PIL import Image, ImageOps; i = Image.open('" + file.string() + "'); " +
                  (turn ? "i = ImageOps.exif_transpose(i); " : "") + "i = i.convert('RGB'); open('" + raw.string() +
                  "', 'wb').write(i.tobytes()); print(i.size[0], i.size[1])\"",
              &size);
    std::istringstream(size) >> *width >> *height;
    Bytes rgb = test::ReadFile(raw);
    std::filesystem::remove(raw);
    return rgb;
}

// The largest difference of two samples; 256 when the sizes differ.
inline int MaxDifference(const Bytes& a, const Bytes& b)
{
    if (a.size() != b.size())
        return 256;
    int worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

}  // namespace pngjpeg
