/*
 * Expands RLE8 and RLE4 streams into the caller's bottom-up rows. ExpandBmpRle reads the stream in
 * byte pairs and tracks x and y. RleTarget writes each pixel, clipped to cx × cy. PixelOf picks a
 * whole byte or one nibble.
 */
#include "import/bmp_rle.h"

namespace {

struct RleTarget {
    std::uint8_t* out;
    std::uint64_t rowSize;
    std::uint32_t cx;
    std::uint32_t cy;
    unsigned bitCount;

    void Put(std::uint64_t x, std::uint64_t y, std::uint8_t value) const
    {
        // Pixels past the right edge or above the top row are dropped. Deltas or runs that
        // overshoot therefore write nothing.
        if (x >= cx || y >= cy)
            return;
        std::uint8_t* row = out + y * rowSize;
        if (bitCount == 8) {
            row[x] = value;
        } else if (x % 2 == 0) {
            row[x / 2] = static_cast<std::uint8_t>((row[x / 2] & 0x0F) | (value << 4));
        } else {
            row[x / 2] = static_cast<std::uint8_t>((row[x / 2] & 0xF0) | (value & 0x0F));
        }
    }
};

// The i-th pixel of a run or literal: a whole byte, or alternating nibbles.
std::uint8_t PixelOf(std::uint8_t byte, std::size_t i, unsigned bitCount)
{
    if (bitCount == 8)
        return byte;
    return (i % 2 == 0) ? static_cast<std::uint8_t>(byte >> 4) : static_cast<std::uint8_t>(byte & 0x0F);
}

}  // namespace

void ExpandBmpRle(const std::uint8_t* data, std::size_t size, unsigned bitCount, std::uint32_t cx, std::uint32_t cy,
                  std::uint64_t rowSize, std::uint8_t* out)
{
    const RleTarget target{out, rowSize, cx, cy, bitCount};
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::size_t pos = 0;
    // Every pass consumes at least two bytes, so the loop ends with the data.
    while (pos + 2 <= size && y < cy) {
        const std::uint8_t count = data[pos];
        const std::uint8_t value = data[pos + 1];
        pos += 2;
        if (count > 0) {
            // A run stops at the right edge; the rest of its count is dropped.
            for (std::size_t i = 0; i < count && x < cx; ++i, ++x)
                target.Put(x, y, PixelOf(value, i, bitCount));
            continue;
        }
        switch (value) {
        case 0:  // end of line
            x = 0;
            ++y;
            break;
        case 1:  // end of bitmap
            return;
        case 2:  // move right and up
            if (pos + 2 > size)
                return;
            // Delta bytes can move past the image; the loop then ends once y reaches cy.
            x += data[pos];
            y += data[pos + 1];
            pos += 2;
            break;
        default: {  // literal pixels, padded to a 16-bit boundary
            const std::size_t pixels = value;
            const std::size_t bytes = bitCount == 8 ? pixels : (pixels + 1) / 2;
            const std::size_t available = size - pos;
            for (std::size_t i = 0; i < pixels; ++i, ++x) {
                const std::size_t byteIndex = bitCount == 8 ? i : i / 2;
                // A literal cut short by the end of the data stops the whole expansion.
                if (byteIndex >= available)
                    return;
                target.Put(x, y, PixelOf(data[pos + byteIndex], i, bitCount));
            }
            // Literal bytes are padded to an even count. For example, 3 pixels at 4 bits take 2
            // bytes, and 5 pixels at 8 bits take 5 bytes plus 1 byte of padding.
            pos += (bytes + 1) & ~std::size_t{1};
            break;
        }
        }
    }
}
