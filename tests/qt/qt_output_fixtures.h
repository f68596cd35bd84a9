// Helpers of the Qt clipboard and printer tests: one application object and
// images put straight into the record.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <cstring>
#include <vector>

#include "image/image_limits.h"
#include "app/image_record.h"

namespace qtfix {

inline void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "lumy-test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// Puts an image into both sides of the record; `bits` holds the padded
// rows, bottom row first.
inline void SetRecord(std::uint32_t width, std::uint32_t height, std::uint16_t bitCount,
                      const std::vector<std::uint8_t>& bits, const std::vector<RGB2>& colors)
{
    BITMAPINFOHEADER2 header;
    header.cx = width;
    header.cy = height;
    header.cBitCount = bitCount;
    header.cclrUsed = static_cast<std::uint32_t>(colors.size());
    image.imageHeader = NewHeader2(header);
    image.imageInfo = NewInfo2(header, colors.size());
    std::copy(colors.begin(), colors.end(), image.imageInfo->colors.begin());
    image.dispHeader = NewHeader2(header);
    image.dispInfo = NewInfo2(header, colors.size());
    std::copy(colors.begin(), colors.end(), image.dispInfo->colors.begin());
    ASSERT_EQ(bits.size(), RowSize(width, bitCount) * height);
    ASSERT_TRUE(image.imageBits.Allocate(bits.size()));
    std::memcpy(image.imageBits.data(), bits.data(), bits.size());
    image.imageLoaded = 1;
}

inline void ClearRecord()
{
    ReleaseImage();
    image.dispHeader.reset();
    image.dispInfo.reset();
    image.imageLoaded = 0;
}

}  // namespace qtfix
