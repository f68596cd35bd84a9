/*
 * Builds an 8-bit gray copy of a picture and the negative of a picture; both leave the output
 * untouched on failure and move the finished picture into it at the end. GrayPicture first
 * prepares a per-index gray table for palette depths and per-channel product tables for 24-bit
 * pixels. It then hands row bands to work::RunBands, where each band converts its rows with the
 * routine for the source depth. InvertPicture either complements every byte in bands (1 and 24
 * bits) or copies the indices and negates the colour table.
 */
#include "ops/gray_invert.h"

#include <algorithm>
#include <cstring>

#include "image/work_pool.h"
#include "ops/pixel_access.h"

std::uint8_t GrayLevel(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    // Example: red 100, green 50, blue 200 gives 30 + 29.5 + 22 = 81.5, truncated to 81.
    const double level = 0.3 * red + 0.59 * green + 0.11 * blue;
    // The float rounding makes white come out 255 rather than 254.99999...
    return static_cast<std::uint8_t>(static_cast<float>(level));
}

namespace {

// Gray rows from palette indices: one table lookup per pixel.
template <int Depth>
void GrayFromIndices(const std::uint8_t* src, std::uint64_t srcRowSize, std::uint8_t* dst, std::uint64_t dstRowSize,
                     std::uint32_t width, std::uint32_t height, const std::uint8_t (&levels)[256])
{
    // src and dst point at the band's first row, and height is the band's row count, so each call
    // only touches its own rows.
    for (std::uint32_t y = 0; y < height; ++y, src += srcRowSize, dst += dstRowSize) {
        for (std::uint32_t x = 0; x < width; ++x) {
            unsigned index;
            if constexpr (Depth == 1)
                index = (src[x >> 3] >> (7 - (x & 7))) & 1u;
            else if constexpr (Depth == 4)
                index = (x & 1) ? (src[x >> 1] & 0x0Fu) : (src[x >> 1] >> 4);
            else
                index = src[x];
            dst[x] = levels[index];
        }
    }
}

// The three products of GrayLevel, tabled: the sums and roundings stay per pixel.
struct GrayProducts {
    double red[256];
    double green[256];
    double blue[256];
};

// 1-bit rows eight pixels a byte at a time: each source byte's eight gray
// bytes are tabled.
void GrayFromBits(const std::uint8_t* src, std::uint64_t srcRowSize, std::uint8_t* dst, std::uint64_t dstRowSize,
                  std::uint32_t width, std::uint32_t height, const std::uint8_t (&levels)[256])
{
    // Example for 1-bit levels: byte 0xA0 spreads to 0, 255, 0, 255, 255, 255, 255, 255, because a
    // set bit is black.
    std::uint8_t spread[256][8];
    for (unsigned byte = 0; byte < 256; ++byte)
        for (unsigned bit = 0; bit < 8; ++bit)
            spread[byte][bit] = levels[(byte >> (7 - bit)) & 1u];
    // Example: width 13 gives one whole byte, and pixels 8 to 12 are taken one at a time below, so
    // the gray row is never written past width.
    const std::uint32_t wholeBytes = width / 8;
    for (std::uint32_t y = 0; y < height; ++y, src += srcRowSize, dst += dstRowSize) {
        for (std::uint32_t i = 0; i < wholeBytes; ++i)
            std::memcpy(dst + 8 * std::size_t{i}, spread[src[i]], 8);
        for (std::uint32_t x = wholeBytes * 8; x < width; ++x)
            dst[x] = levels[(src[x >> 3] >> (7 - (x & 7))) & 1u];
    }
}

void GrayFromRgb(const std::uint8_t* src, std::uint64_t srcRowSize, std::uint8_t* dst, std::uint64_t dstRowSize,
                 std::uint32_t width, std::uint32_t height, const GrayProducts& products)
{
    for (std::uint32_t y = 0; y < height; ++y, src += srcRowSize, dst += dstRowSize) {
        const std::uint8_t* pixel = src;
        for (std::uint32_t x = 0; x < width; ++x, pixel += 3) {
            // Pixels are stored blue, green, red. The sum is added in the same order as
            // GrayLevel's, so each pixel gets GrayLevel's exact value.
            const double level = products.red[pixel[2]] + products.green[pixel[1]] + products.blue[pixel[0]];
            dst[x] = static_cast<std::uint8_t>(static_cast<float>(level));
        }
    }
}

}  // namespace

bool GrayPicture(const PictureView& source, Picture* gray, work::Sharing sharing)
{
    const std::uint32_t width = source.cx;
    const std::uint32_t height = source.cy;
    Picture result;
    if (!MakePicture(width, height, 8, 256, &result))
        return false;
    // Kept aside because the copy of the source header below overwrites it with the source's size.
    const std::uint32_t cbImage = result.header.cbImage;
    result.header = *source.header;
    result.header.cBitCount = 8;
    result.header.cclrUsed = 256;
    result.header.cclrImportant = 64;
    result.header.cbImage = cbImage;

    // 1-bit images ignore their table: a clear bit is white, a set bit black.
    std::uint8_t levels[256] = {};
    if (source.bitCount == 1) {
        levels[0] = 255;
        levels[1] = 0;
    } else if (source.bitCount == 4 || source.bitCount == 8) {
        const auto& colors = *source.colors;
        // The count is capped at both the table's size and the depth's index range. Indices past a
        // short table keep level 0 (black).
        const std::size_t count = std::min<std::size_t>(colors.size(), std::size_t{1} << source.bitCount);
        for (std::size_t i = 0; i < count; ++i)
            levels[i] = GrayLevel(colors[i].bRed, colors[i].bGreen, colors[i].bBlue);
    }

    GrayProducts products;
    for (int i = 0; i < 256; ++i) {
        products.red[i] = 0.3 * i;
        products.green[i] = 0.59 * i;
        products.blue[i] = 0.11 * i;
    }

    const std::uint64_t srcRowSize = source.rowSize;
    const std::uint64_t dstRowSize = result.rowSize();
    // Read plus written bytes, passed to RunBands as the job's size.
    const std::uint64_t workBytes = srcRowSize * height + dstRowSize * height;
    work::RunBands(
        height, workBytes,
        [&](std::uint32_t begin, std::uint32_t end) {
            const std::uint8_t* src = source.bits + begin * srcRowSize;
            std::uint8_t* dst = result.bits.data() + begin * dstRowSize;
            const std::uint32_t rows = end - begin;
            switch (source.bitCount) {
            case 1:
                GrayFromBits(src, srcRowSize, dst, dstRowSize, width, rows, levels);
                break;
            case 4:
                GrayFromIndices<4>(src, srcRowSize, dst, dstRowSize, width, rows, levels);
                break;
            case 8:
                GrayFromIndices<8>(src, srcRowSize, dst, dstRowSize, width, rows, levels);
                break;
            case 24:
                GrayFromRgb(src, srcRowSize, dst, dstRowSize, width, rows, products);
                break;
            default:
                break;  // other depths: the rows stay zero
            }
        },
        1, sharing);

    // Entry i is gray i, so each gray byte written above is its own colour.
    for (int i = 0; i < 256; ++i) {
        const auto level = static_cast<std::uint8_t>(i);
        result.colors[i] = RGB2{level, level, level, 0};
    }
    *gray = std::move(result);
    return true;
}

bool InvertPicture(const PictureView& source, Picture* inverted, work::Sharing sharing)
{
    Picture result;
    if (!ops::MakeResultPicture(source, source.cx, source.cy, source.bitCount, &result))
        return false;
    // Replaces the size MakeResultPicture put in with the source's own value.
    result.header.cbImage = source.header->cbImage;  // the header stays as it was
    const std::uint64_t bytes = source.rowSize * source.cy;
    const std::uint8_t* src = source.bits;
    std::uint8_t* dst = result.bits.data();
    // At these depths the pixel bytes are the colours themselves, so the table is not touched.
    if (source.bitCount == 1 || source.bitCount == 24) {
        // Every byte, the pad bytes of the rows included.
        const std::uint64_t rowSize = source.rowSize;
        work::RunBands(
            source.cy, 2 * bytes,
            [src, dst, rowSize](std::uint32_t begin, std::uint32_t end) {
                // The pointers are the band's own copies: the stores cannot change them.
                const std::uint8_t* from = src + begin * rowSize;
                std::uint8_t* to = dst + begin * rowSize;
                const std::uint64_t count = (end - begin) * rowSize;
                for (std::uint64_t i = 0; i < count; ++i)
                    to[i] = static_cast<std::uint8_t>(~from[i]);
            },
            1, sharing);
    } else {
        // At 4 and 8 bits (and any other depth) the indices are copied unchanged. The negation is
        // done in the table instead, with each entry's blue, green and red taken from 255.
        std::memcpy(dst, src, bytes);
        auto& colors = result.colors;
        // Example: at 4 bits with a 256-entry table, only entries 0 to 15 change. An entry (10,
        // 200, 255) becomes (245, 55, 0).
        const std::size_t count = std::min<std::size_t>(colors.size(), source.bitCount == 4 ? 16 : 256);
        for (std::size_t i = 0; i < count; ++i) {
            colors[i].bBlue = static_cast<std::uint8_t>(255 - colors[i].bBlue);
            colors[i].bGreen = static_cast<std::uint8_t>(255 - colors[i].bGreen);
            colors[i].bRed = static_cast<std::uint8_t>(255 - colors[i].bRed);
        }
    }
    *inverted = std::move(result);
    return true;
}
