// Pixel addressing shared by the whole-image edits: reading one pixel value of
// a row and placing it into a row that started out as zero bytes, by depth.
// 1-bit pixels are read as bits (set = black) whatever the colour table says.
#pragma once

#include <cstdint>
#include <cstring>

#include "image/image_limits.h"
#include "app/image_record.h"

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

// True when the record holds a display side the edits can work on: loaded,
// both display blocks present and imageBits as large as the header says.
inline bool DisplaySideReady()
{
    if (!image.imageLoaded || !image.dispHeader || !image.dispInfo || !image.imageBits)
        return false;
    const BITMAPINFOHEADER2& header = *image.dispHeader;
    ImageSize size;
    return CheckImageSize(header.cx, header.cy, header.cBitCount, &size) && image.imageBits.size() >= size.totalBytes;
}

// Bytes of one row of the display image.
inline std::uint64_t DisplayRowSize()
{
    return RowSize(image.dispHeader->cx, image.dispHeader->cBitCount);
}

}  // namespace ops
