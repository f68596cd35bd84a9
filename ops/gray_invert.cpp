#include "ops/gray_invert.h"

#include <algorithm>

#include "ops/pixel_access.h"
#include "shell/pointer.h"

std::uint8_t GrayLevel(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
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

void GrayFromRgb(const std::uint8_t* src, std::uint64_t srcRowSize, std::uint8_t* dst, std::uint64_t dstRowSize,
                 std::uint32_t width, std::uint32_t height)
{
    for (std::uint32_t y = 0; y < height; ++y, src += srcRowSize, dst += dstRowSize) {
        const std::uint8_t* pixel = src;
        for (std::uint32_t x = 0; x < width; ++x, pixel += 3)
            dst[x] = GrayLevel(pixel[2], pixel[1], pixel[0]);
    }
}

}  // namespace

bool ConvertToGray(pf::Window window)
{
    SetWaitPointer(window);
    if (!ops::DisplaySideReady()) {
        pf::InvalidateWindow(window);
        return false;
    }
    BITMAPINFOHEADER2& header = *image.dispHeader;
    const std::uint32_t width = header.cx;
    const std::uint32_t height = header.cy;
    ImageSize graySize;
    PixelBuffer gray;
    if (!CheckImageSize(width, height, 8, &graySize) || !gray.Allocate(graySize.totalBytes))
        return false;
    BITMAPINFOHEADER2 grayHeader = header;
    grayHeader.cBitCount = 8;
    grayHeader.cclrUsed = 256;
    grayHeader.cclrImportant = 64;
    grayHeader.cbImage = static_cast<std::uint32_t>(graySize.totalBytes);
    auto grayInfo = NewInfo2(grayHeader, 256);
    if (!grayInfo)
        return false;

    // 1-bit images ignore their table: a clear bit is white, a set bit black.
    std::uint8_t levels[256] = {};
    if (header.cBitCount == 1) {
        levels[0] = 255;
        levels[1] = 0;
    } else if (header.cBitCount == 4 || header.cBitCount == 8) {
        const auto& colors = image.dispInfo->colors;
        const std::size_t count = std::min<std::size_t>(colors.size(), std::size_t{1} << header.cBitCount);
        for (std::size_t i = 0; i < count; ++i)
            levels[i] = GrayLevel(colors[i].bRed, colors[i].bGreen, colors[i].bBlue);
    }

    const std::uint8_t* src = image.imageBits.data();
    const std::uint64_t srcRowSize = ops::DisplayRowSize();
    std::uint8_t* dst = gray.data();
    switch (header.cBitCount) {
    case 1:
        GrayFromIndices<1>(src, srcRowSize, dst, graySize.rowSize, width, height, levels);
        break;
    case 4:
        GrayFromIndices<4>(src, srcRowSize, dst, graySize.rowSize, width, height, levels);
        break;
    case 8:
        GrayFromIndices<8>(src, srcRowSize, dst, graySize.rowSize, width, height, levels);
        break;
    case 24:
        GrayFromRgb(src, srcRowSize, dst, graySize.rowSize, width, height);
        break;
    default:
        break;  // other depths: the rows stay zero
    }

    for (int i = 0; i < 256; ++i) {
        const auto level = static_cast<std::uint8_t>(i);
        grayInfo->colors[i] = RGB2{level, level, level, 0};
    }
    header = grayHeader;
    image.dispInfo = std::move(grayInfo);
    image.imageBits.Swap(gray);
    RebuildDisplayBitmap(window);
    pf::InvalidateWindow(window);
    return true;
}

bool InvertImage(pf::Window window)
{
    SetWaitPointer(window);
    if (!ops::DisplaySideReady()) {
        pf::InvalidateWindow(window);
        return false;
    }
    const BITMAPINFOHEADER2& header = *image.dispHeader;
    if (header.cBitCount == 1 || header.cBitCount == 24) {
        // Every byte, the pad bytes of the rows included.
        const std::uint64_t bytes = ops::DisplayRowSize() * header.cy;
        std::uint8_t* bits = image.imageBits.data();
        for (std::uint64_t i = 0; i < bytes; ++i)
            bits[i] = static_cast<std::uint8_t>(~bits[i]);
    } else {
        auto& colors = image.dispInfo->colors;
        const std::size_t count = std::min<std::size_t>(colors.size(), header.cBitCount == 4 ? 16 : 256);
        for (std::size_t i = 0; i < count; ++i) {
            colors[i].bBlue = static_cast<std::uint8_t>(255 - colors[i].bBlue);
            colors[i].bGreen = static_cast<std::uint8_t>(255 - colors[i].bGreen);
            colors[i].bRed = static_cast<std::uint8_t>(255 - colors[i].bRed);
        }
    }
    RebuildDisplayBitmap(window);
    pf::InvalidateWindow(window);
    return true;
}
