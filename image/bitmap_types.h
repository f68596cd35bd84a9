// The device-independent bitmap layout the program holds its one image in:
// a 64-byte header, a table of 4-byte colour entries, and bottom-up pixel rows
// padded to 4 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct BITMAPINFOHEADER2 {
    std::uint32_t cbFix = 64;
    std::uint32_t cx = 0;
    std::uint32_t cy = 0;
    std::uint16_t cPlanes = 1;
    std::uint16_t cBitCount = 0;
    std::uint32_t ulCompression = 0;
    std::uint32_t cbImage = 0;
    std::uint32_t cxResolution = 0;
    std::uint32_t cyResolution = 0;
    std::uint32_t cclrUsed = 0;
    std::uint32_t cclrImportant = 0;
    std::uint16_t usUnits = 0;
    std::uint16_t usReserved = 0;
    std::uint16_t usRecording = 0;
    std::uint16_t usRendering = 0;
    std::uint32_t cSize1 = 0;
    std::uint32_t cSize2 = 0;
    std::uint32_t ulColorEncoding = 0;
    std::uint32_t ulIdentifier = 0;

    bool operator==(const BITMAPINFOHEADER2&) const = default;
};

// Colour-table entry, in file order.
struct RGB2 {
    std::uint8_t bBlue = 0;
    std::uint8_t bGreen = 0;
    std::uint8_t bRed = 0;
    std::uint8_t fcOptions = 0;

    bool operator==(const RGB2&) const = default;
};
static_assert(sizeof(RGB2) == 4);

// A header copy followed by the colour table: 64 + 4 × colors.size() bytes.
struct BITMAPINFO2 {
    BITMAPINFOHEADER2 header;
    std::vector<RGB2> colors;
};

// Allocation that reports failure instead of throwing: nullptr when memory is short.
std::unique_ptr<BITMAPINFOHEADER2> NewHeader2(const BITMAPINFOHEADER2& init = {});
std::unique_ptr<BITMAPINFO2> NewInfo2(const BITMAPINFOHEADER2& header, std::size_t colorCount);

// Colour-table entries that belong to a depth: 2^bitCount up to 23 bits, else 0.
std::uint32_t ColorCountForDepth(std::uint32_t bitCount);

// Perceived brightness of a colour entry (0.30 R + 0.59 G + 0.11 B), times 100.
inline unsigned Luma100(const RGB2& c)
{
    return 30u * c.bRed + 59u * c.bGreen + 11u * c.bBlue;
}
