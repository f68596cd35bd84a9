// The one way the tests put a picture built in memory into the record's image
// side, as a reader leaves it; the fixtures of each group add what follows a
// load there (a display side made, FinishLoad, or both sides set by hand).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/file_open.h"
#include "app/image_record.h"
#include "image/image_limits.h"

namespace test {

// The image side becomes width × height pixels of bitCount bits with the
// colour table (cclrUsed = its size) and cbImage as given. `bits` holds
// padded rows, bottom row first; a shorter buffer leaves the rest zero.
inline void SetImageSide(std::uint32_t width, std::uint32_t height, std::uint16_t bitCount,
                         const std::vector<std::uint8_t>& bits, const std::vector<RGB2>& colors,
                         std::uint32_t cbImage = 0)
{
    ReleaseImage();
    BITMAPINFOHEADER2 header;
    header.cx = width;
    header.cy = height;
    header.cBitCount = bitCount;
    header.cbImage = cbImage;
    header.cclrUsed = static_cast<std::uint32_t>(colors.size());
    image.imageHeader = NewHeader2(header);
    image.imageInfo = NewInfo2(header, colors.size());
    ASSERT_TRUE(image.imageHeader && image.imageInfo);
    std::copy(colors.begin(), colors.end(), image.imageInfo->colors.begin());
    const std::uint64_t totalBytes = RowSize(width, bitCount) * height;
    ASSERT_LE(bits.size(), totalBytes);
    ASSERT_TRUE(image.imageBits.Allocate(totalBytes));
    if (!bits.empty())
        std::memcpy(image.imageBits.data(), bits.data(), bits.size());
}

}  // namespace test
