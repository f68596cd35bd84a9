// Pixel addressing shared by the whole-image edits: reading one pixel value of
// a row and placing it into a row that started out as zero bytes, by depth;
// and the result picture an edit writes into.
// 1-bit pixels are read as bits (set = black) whatever the colour table says.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>

#include "image/picture.h"

namespace ops {

// The depths whose pixels the edits move; any other depth gets zero rows.
inline bool IsConvertedDepth(std::uint32_t bitCount)
{
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24;
}

// Copies pixel sx of src to pixel dx of dst, whose bits there are still zero.
template <int Depth>
inline void CopyPixel(const std::uint8_t* src, std::uint32_t sx, std::uint8_t* dst, std::uint32_t dx)
{
    if constexpr (Depth == 1) {
        const unsigned bit = (src[sx >> 3] >> (7 - (sx & 7))) & 1u;
        dst[dx >> 3] |= static_cast<std::uint8_t>(bit << (7 - (dx & 7)));
    } else if constexpr (Depth == 4) {
        const unsigned nibble = (sx & 1) ? (src[sx >> 1] & 0x0Fu) : (src[sx >> 1] >> 4);
        dst[dx >> 1] |= static_cast<std::uint8_t>((dx & 1) ? nibble : nibble << 4);
    } else if constexpr (Depth == 8) {
        dst[dx] = src[sx];
    } else {
        static_assert(Depth == 24);
        std::memcpy(dst + 3 * std::size_t{dx}, src + 3 * std::size_t{sx}, 3);
    }
}

// A picture of cx × cy at bitCount bits with source's header fields and
// colour table; the header's size fields follow the new rows. The rows are
// zero. False when the size limit refuses it or memory is short.
inline bool MakeResultPicture(const PictureView& source, std::uint32_t cx, std::uint32_t cy, std::uint32_t bitCount,
                              Picture* result)
{
    if (!MakePicture(cx, cy, bitCount, 0, result))
        return false;
    const std::uint32_t cbImage = result->header.cbImage;
    result->header = *source.header;
    result->header.cx = cx;
    result->header.cy = cy;
    result->header.cBitCount = static_cast<std::uint16_t>(bitCount);
    result->header.cbImage = cbImage;
    try {
        result->colors = *source.colors;
    } catch (const std::bad_alloc&) {
        *result = Picture{};
        return false;
    }
    return true;
}

}  // namespace ops
