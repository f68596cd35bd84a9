// Helpers of the Qt clipboard and printer tests: one application object and
// images put straight into the record.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <cstring>
#include <vector>

#include "image/image_limits.h"
#include "app/image_record.h"
#include "shell/display_bitmap.h"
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

// Puts a picture into the record and loads it; `bits` holds the padded rows,
// bottom row first.
inline void SetRecord(std::uint32_t width, std::uint32_t height, std::uint16_t bitCount,
                      const std::vector<std::uint8_t>& bits, const std::vector<RGB2>& colors)
{
    ASSERT_EQ(bits.size(), RowSize(width, bitCount) * height);
    test::SetImageSide(width, height, bitCount, bits, colors);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    CreateDisplayBitmap(0);
    ASSERT_TRUE(Record().loaded());
}

inline void ClearRecord()
{
    ReleaseImage();
    DropDisplayBitmap();
}

}  // namespace qtfix
