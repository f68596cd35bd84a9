// Helpers of the Qt clipboard and printer tests: one application object and
// images put straight into the record.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <cstring>
#include <vector>

#include "image/image_limits.h"
#include "app/image_record.h"
#include "tests/record_fixtures.h"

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
    ASSERT_EQ(bits.size(), RowSize(width, bitCount) * height);
    test::SetImageSide(width, height, bitCount, bits, colors);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    image.dispHeader = NewHeader2(*image.imageHeader);
    image.dispInfo = NewInfo2(*image.imageHeader, colors.size());
    std::copy(colors.begin(), colors.end(), image.dispInfo->colors.begin());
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
