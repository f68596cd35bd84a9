// Small images put straight into the record's image side, and peers that
// decode what the writers wrote.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "image/image_limits.h"
#include "app/image_record.h"
#include "tests/record_fixtures.h"
#include "tests/test_support.h"

namespace test {

struct Rgb {
    std::uint8_t r, g, b;
};

// Sets the image side: cx × cy pixels of bitCount bits, the colour table, and
// the pixel value of each (x, y) with y = 0 at the top (24 bits: 0xRRGGBB).
inline void SetImage(std::uint32_t cx, std::uint32_t cy, std::uint16_t bitCount, const std::vector<Rgb>& table,
                     const std::function<std::uint32_t(std::uint32_t, std::uint32_t)>& value)
{
    const std::uint64_t rowSize = RowSize(cx, bitCount);
    std::vector<std::uint8_t> bits(rowSize * cy);
    std::vector<RGB2> colors;
    for (const Rgb& c : table)
        colors.push_back(RGB2{c.b, c.g, c.r, 0});
    for (std::uint32_t y = 0; y < cy; ++y) {
        std::uint8_t* row = bits.data() + (cy - 1 - y) * rowSize;
        for (std::uint32_t x = 0; x < cx; ++x) {
            const std::uint32_t v = value(x, y);
            switch (bitCount) {
            case 1:
                row[x / 8] |= static_cast<std::uint8_t>((v & 1) << (7 - x % 8));
                break;
            case 4:
                row[x / 2] |= static_cast<std::uint8_t>((v & 15) << (x % 2 ? 0 : 4));
                break;
            case 8:
                row[x] = static_cast<std::uint8_t>(v);
                break;
            case 24:
                row[3 * x] = static_cast<std::uint8_t>(v);
                row[3 * x + 1] = static_cast<std::uint8_t>(v >> 8);
                row[3 * x + 2] = static_cast<std::uint8_t>(v >> 16);
                break;
            default:
                break;
            }
        }
    }
    SetImageSide(cx, cy, bitCount, bits, colors, static_cast<std::uint32_t>(rowSize * cy));
}

// The picture the image side holds, as red, green, blue, top row first; a
// 1-bit image is white for 0 and black for 1.
inline std::vector<std::uint8_t> ImageSideRgb()
{
    const BITMAPINFOHEADER2& h = Record().picture().header;
    const auto& colors = Record().picture().colors;
    const std::uint64_t rowSize = RowSize(h.cx, h.cBitCount);
    std::vector<std::uint8_t> rgb;
    for (std::uint32_t y = 0; y < h.cy; ++y) {
        const std::uint8_t* row = Record().picture().bits.data() + (h.cy - 1 - y) * rowSize;
        for (std::uint32_t x = 0; x < h.cx; ++x) {
            if (h.cBitCount == 24) {
                rgb.insert(rgb.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
                continue;
            }
            if (h.cBitCount == 1) {
                const std::uint8_t v = ((row[x / 8] >> (7 - x % 8)) & 1) ? 0 : 255;
                rgb.insert(rgb.end(), {v, v, v});
                continue;
            }
            const unsigned index = h.cBitCount == 8 ? row[x] : (x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4);
            const RGB2 c = index < colors.size() ? colors[index] : RGB2{};
            rgb.insert(rgb.end(), {c.bRed, c.bGreen, c.bBlue});
        }
    }
    return rgb;
}

// n distinct colours, none of them black unless withBlack (then entry 0 is black).
inline std::vector<Rgb> DistinctColors(unsigned n, bool withBlack)
{
    std::vector<Rgb> table;
    for (unsigned i = 0; i < n; ++i) {
        if (withBlack && i == 0) {
            table.push_back({0, 0, 0});
            continue;
        }
        table.push_back(
            {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(37 * i + 1)});
    }
    return table;
}

// Raw RGB of a file as a netpbm converter (giftopnm, pcxtoppm, ...) decodes it.
inline std::vector<std::uint8_t> NetpbmRgb(const std::string& tool, const std::filesystem::path& file, int* width,
                                           int* height)
{
    const std::filesystem::path ppm = file.string() + ".pnm";
    Run(tool + " '" + file.string() + "' 2>/dev/null > '" + ppm.string() + "'");
    return PeerRgb(ppm, width, height);
}

inline bool HaveTool(const std::string& tool)
{
    return Run("command -v " + tool + " >/dev/null 2>&1") == 0;
}

// Names in a directory, to see that a save left nothing behind.
inline std::vector<std::string> DirectoryNames(const std::filesystem::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace test
