// Helpers the WebP and JPEG XL tests share: the codec tools' decodes (PAM
// files) turned into the RGB the program shows, and test pictures of every
// writable depth.
#pragma once

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "image/picture.h"
#include "tests/png_jpeg_support.h"
#include "tests/test_support.h"

namespace codec {

using Bytes = std::vector<std::uint8_t>;

// Red, green, blue per pixel, top row first, of a PAM or PNM file (binary,
// 1 to 4 samples a pixel, 8 or 16 bits a sample): samples reduced to 8 bits
// with rounding, alpha composited over white, grey spread to three samples.
// Empty when the file cannot be read.
inline Bytes PamRgbOverWhite(const std::filesystem::path& file, int* width, int* height)
{
    const Bytes bytes = test::ReadFile(file);
    const std::string text(bytes.begin(), bytes.end());
    int depth = 0;
    unsigned maxval = 0;
    std::size_t data = 0;
    if (text.rfind("P7\n", 0) == 0) {
        data = text.find("ENDHDR\n");
        if (data == std::string::npos)
            return {};
        std::istringstream header(text.substr(3, data - 3));
        std::string key;
        while (header >> key) {
            if (key == "WIDTH")
                header >> *width;
            else if (key == "HEIGHT")
                header >> *height;
            else if (key == "DEPTH")
                header >> depth;
            else if (key == "MAXVAL")
                header >> maxval;
            else
                header >> key;  // TUPLTYPE's value
        }
        data += 7;
    } else if (text.rfind("P5", 0) == 0 || text.rfind("P6", 0) == 0) {
        depth = text[1] == '5' ? 1 : 3;
        std::istringstream header(text.substr(2, 64));
        header >> *width >> *height >> maxval;
        data = 2 + static_cast<std::size_t>(header.tellg()) + 1;
    } else {
        return {};
    }
    const std::size_t sampleBytes = maxval > 255 ? 2 : 1;
    const std::size_t pixels = static_cast<std::size_t>(*width) * static_cast<std::size_t>(*height);
    if (depth < 1 || depth > 4 || maxval == 0 || bytes.size() < data + pixels * depth * sampleBytes)
        return {};
    Bytes rgb;
    rgb.reserve(pixels * 3);
    const std::uint8_t* p = bytes.data() + data;
    for (std::size_t i = 0; i < pixels; ++i) {
        unsigned s[4] = {};
        for (int c = 0; c < depth; ++c) {
            const unsigned v = sampleBytes == 2 ? (p[0] << 8 | p[1]) : p[0];
            p += sampleBytes;
            s[c] = (v * 255u + maxval / 2) / maxval;
        }
        const bool alpha = depth == 2 || depth == 4;
        const unsigned a = alpha ? s[depth - 1] : 255u;
        const int colours = depth >= 3 ? 3 : 1;
        for (int c = 0; c < 3; ++c) {
            const unsigned v = s[colours == 3 ? c : 0];
            rgb.push_back(static_cast<std::uint8_t>((v * a + 255u * (255u - a) + 127u) / 255u));
        }
    }
    return rgb;
}

// What a test picture's table holds.
enum class Table { Palette, GreyRamp, WhiteBlack };

// A picture every depth shows differently: diagonal stripes of indices, or
// a smooth colour ramp at 24 bits.
inline Picture MakePattern(std::uint32_t cx, std::uint32_t cy, std::uint32_t bitCount, Table table)
{
    Picture picture;
    const std::size_t colours = bitCount == 24 ? 0 : std::size_t{1} << bitCount;
    if (!MakePicture(cx, cy, bitCount, colours, &picture))
        return picture;
    for (std::size_t i = 0; i < colours; ++i) {
        const auto level = static_cast<std::uint8_t>(i * 255 / (colours - 1));
        const auto inverse = static_cast<std::uint8_t>(255 - level);
        switch (table) {
        case Table::GreyRamp:
            picture.colors[i] = RGB2{level, level, level, 0};
            break;
        case Table::WhiteBlack:
            picture.colors[i] = RGB2{inverse, inverse, inverse, 0};
            break;
        case Table::Palette:
            picture.colors[i] = RGB2{std::uint8_t(i * 37), std::uint8_t(255 - i * 11), std::uint8_t(i * 91), 0};
            break;
        }
    }
    for (std::uint32_t y = 0; y < cy; ++y) {
        std::uint8_t* row = picture.TopRow(y);
        for (std::uint32_t x = 0; x < cx; ++x) {
            const unsigned index = (x + 2 * y) % (colours ? colours : 1);
            switch (bitCount) {
            case 1:
                row[x / 8] = static_cast<std::uint8_t>(row[x / 8] | index << (7 - x % 8));
                break;
            case 4:
                row[x / 2] = static_cast<std::uint8_t>(row[x / 2] | (x % 2 ? index : index << 4));
                break;
            case 8:
                row[x] = static_cast<std::uint8_t>(index);
                break;
            default:
                row[3 * x] = static_cast<std::uint8_t>(x * 255 / cx);
                row[3 * x + 1] = static_cast<std::uint8_t>(y * 255 / cy);
                row[3 * x + 2] = static_cast<std::uint8_t>(128 + (x + y) % 64);
            }
        }
    }
    return picture;
}

// The mean of the absolute differences of two samples; 256 when the sizes differ.
inline double MeanDifference(const Bytes& a, const Bytes& b)
{
    if (a.size() != b.size() || a.empty())
        return 256;
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += std::abs(a[i] - b[i]);
    return sum / static_cast<double>(a.size());
}

// The command with %IM (ImageMagick) and %OUT / %IN filled in.
inline std::string Command(std::string text, const std::string& in, const std::string& out)
{
    text = pngjpeg::Substitute(text, "%IM", test::ImageMagick());
    text = pngjpeg::Substitute(text, "%IN", test::Quoted(in));
    return pngjpeg::Substitute(text, "%OUT", test::Quoted(out));
}

}  // namespace codec
