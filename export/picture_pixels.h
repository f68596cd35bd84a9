// Reading one pixel's table index out of a packed row, for the writers that
// take 1-, 4- and 8-bit pictures.
#pragma once

#include <cstdint>

// The index of pixel x in a row of 1, 4 or 8 bits per pixel (high bits first).
inline unsigned PixelIndex(const std::uint8_t* row, std::uint32_t x, std::uint32_t bitCount)
{
    switch (bitCount) {
    case 1:
        return (row[x / 8] >> (7 - x % 8)) & 1u;
    case 4:
        return x % 2 ? row[x / 2] & 0x0Fu : row[x / 2] >> 4;
    default:
        return row[x];
    }
}
