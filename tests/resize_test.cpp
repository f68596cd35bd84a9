/*
 * Tests that turn a resize request into a target size with ResizeTargetSize and rebuild the
 * record's picture at that size with ResizeDisplayImage. Each case loads a small picture through
 * the ops fixtures, resizes it, and compares the stored rows byte for byte, padding included,
 * along with the header and colour table. A refused request must leave the picture and its display
 * bitmap as they were.
 */
#include <gtest/gtest.h>

#include "app/edit_commands.h"
#include "ops/resize.h"
#include "tests/headless/headless.h"
#include "tests/ops_fixtures.h"

namespace {

using opsfix::Bytes;

// A Factor request. Every other field keeps the default a fresh ResizeRequest has.
ResizeRequest ByFactor(float factor, bool keepAspect = false)
{
    ResizeRequest request;
    request.choice = ResizeChoice::Factor;
    request.factor = factor;
    request.keepAspect = keepAspect;
    return request;
}

TEST(ResizeImage, RowsDoubledAndHalved)
{
    struct Case {
        const char* name;
        float factor;
        Bytes row, resized;
    };
    // Expected rows are padded with zeros to four bytes. Three pixels doubled give six bytes plus
    // two zeros. Halving five pixels truncates 2.5 to 2 and keeps source pixels 0 and 2, the same
    // first two that halving six keeps.
    const Case cases[] = {
        {"doubling", 2.0f, {10, 11, 12}, {10, 10, 11, 11, 12, 12, 0, 0}},
        {"halving six", 0.5f, {10, 11, 12, 13, 14, 15}, {10, 12, 14, 0}},
        {"halving five", 0.5f, {10, 11, 12, 13, 14}, {10, 12, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opsfix::LoadImage(static_cast<std::uint32_t>(c.row.size()), 2, 8, {c.row, c.row}, std::vector<RGB2>(256));
        // Truncated like the width: two rows doubled give 4, and two rows halved give 1.
        const std::uint32_t height = static_cast<std::uint32_t>(2 * c.factor);
        ASSERT_TRUE(ResizeDisplayImage(0, ByFactor(c.factor)));
        EXPECT_EQ(Record().picture().header.cy, height);
        for (std::uint32_t y = 0; y < height; ++y)
            EXPECT_EQ(opsfix::MemoryRow(y), c.resized);
        opsfix::ExpectWellFormed();
    }
}

TEST(ResizeImage, SourceRowsAreSampledBottomFirst)
{
    opsfix::LoadImage(1, 3, 8, {{1}, {2}, {3}}, std::vector<RGB2>(256));
    ASSERT_TRUE(ResizeDisplayImage(0, ByFactor(2.0f)));
    // Each stored row is repeated in place, so memory row y holds source row y / 2 and the picture
    // is not flipped.
    const Bytes column = {1, 1, 2, 2, 3, 3};
    for (std::uint32_t y = 0; y < 6; ++y)
        EXPECT_EQ(opsfix::MemoryRow(y)[0], column[y]);
}

TEST(ResizeImage, EveryDepthCopiesPixels)
{
    struct Case {
        const char* name;
        std::uint32_t width;
        std::uint16_t bitCount;
        Bytes row, doubled;
    };
    // A 1-bit row 1,0,1 doubles to 1,1,0,0,1,1, which is 0b11001100. The 4-bit pixels 1,2,3 become
    // 0x11 0x22 0x33. Each three-byte pixel is copied twice.
    const Case cases[] = {
        {"1-bit", 3, 1, {0b10100000}, {0b11001100, 0, 0, 0}},
        {"4-bit, last byte of the row zero", 3, 4, {0x12, 0x30}, {0x11, 0x22, 0x33, 0}},
        {"24-bit", 2, 24, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 1, 2, 3, 4, 5, 6, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opsfix::LoadImage(c.width, 1, c.bitCount, {c.row});
        ASSERT_TRUE(ResizeDisplayImage(0, ByFactor(2.0f)));
        EXPECT_EQ(Record().picture().header.cx, 2 * c.width);
        EXPECT_EQ(opsfix::MemoryRow(0), c.doubled);
        EXPECT_EQ(opsfix::MemoryRow(1), c.doubled);
        opsfix::ExpectWellFormed();
    }
}

TEST(ResizeImage, HeaderAndTable)
{
    std::vector<RGB2> colors(16, RGB2{1, 2, 3, 0});
    opsfix::LoadImage(3, 5, 4, {}, colors);
    const BITMAPINFOHEADER2 before = Record().picture().header;
    ASSERT_TRUE(ResizeDisplayImage(0, ByFactor(2.0f)));
    // Only the size and cbImage may change. Six 4-bit pixels take 3 bytes, padded to 4, and ten
    // such rows make 40.
    BITMAPINFOHEADER2 expected = before;
    expected.cx = 6;
    expected.cy = 10;
    expected.cbImage = 4 * 10;  // kept equal to the size of the rows
    EXPECT_EQ(Record().picture().header, expected);
    EXPECT_EQ(Record().picture().header.cx, 6u);
    EXPECT_EQ(Record().picture().header.cy, 10u);
    EXPECT_EQ(Record().picture().colors, colors);
}

TEST(ResizeTargetSize, ChoicesAndKeepAspect)
{
    struct Case {
        std::uint32_t width, height;
        ResizeRequest request;
        std::uint32_t newWidth, newHeight;
    };
    ResizeRequest preset;  // 640 × 480
    ResizeRequest presetKeep;
    presetKeep.keepAspect = 1;
    ResizeRequest desktop;
    desktop.choice = ResizeChoice::Desktop;
    desktop.screenWidth = 1920;
    desktop.screenHeight = 1080;
    ResizeRequest custom;
    custom.choice = ResizeChoice::Custom;
    custom.customWidth = 0;
    custom.customHeight = -5;
    // With keepAspect, a preset fits the picture inside 640 × 480 by its limiting side. 300 × 200
    // is bound by width: 200 × 640 / 300 = 426.7, truncated to 426. 123 × 457 is bound by height:
    // 123 × 480 / 457 = 129.2, truncated to 129. Custom sides of zero or less, and a negative
    // factor, end at 1 × 1.
    const Case cases[] = {
        {3, 5, ByFactor(0.5f), 1, 2},     {3, 5, ByFactor(0.5f, true), 1, 1}, {800, 600, presetKeep, 640, 480},
        {300, 200, presetKeep, 640, 426}, {123, 457, presetKeep, 129, 480},   {29, 232, presetKeep, 60, 480},
        {123, 457, preset, 640, 480},     {10, 10, desktop, 1920, 1080},  // stretched to exactly the screen
        {1, 1, ByFactor(0.5f), 1, 1},                                     // a side below 1 becomes 1
        {10, 10, custom, 1, 1},           {10, 10, ByFactor(-3.0f), 1, 1},
    };
    for (const Case& c : cases) {
        ResizeTarget target;
        ASSERT_TRUE(ResizeTargetSize(c.width, c.height, c.request, &target)) << c.width << "x" << c.height;
        EXPECT_EQ(target.width, c.newWidth) << c.width << "x" << c.height;
        EXPECT_EQ(target.height, c.newHeight) << c.width << "x" << c.height;
    }
    // An unknown choice fails. So does quadrupling a width of four thousand million, which passes
    // the 32-bit range.
    ResizeRequest damaged;
    damaged.choice = static_cast<ResizeChoice>(7);
    ResizeTarget target;
    EXPECT_FALSE(ResizeTargetSize(10, 10, damaged, &target));
    EXPECT_FALSE(ResizeTargetSize(4000000000u, 10, ByFactor(4.0f), &target));
}

TEST(ResizeImage, RefusalsLeaveImageWhole)
{
    ResizeRequest damaged;
    damaged.choice = static_cast<ResizeChoice>(255);
    ResizeRequest huge;
    huge.choice = ResizeChoice::Custom;
    huge.customWidth = 100000;
    huge.customHeight = 100000;
    // A fresh picture is loaded for each request, so each refusal is checked against an untouched
    // snapshot.
    for (const ResizeRequest& request : {damaged, huge}) {
        opsfix::LoadRandomImage(5, 4, 24, 9);
        const opsfix::Snapshot before = opsfix::TakeSnapshot();
        EXPECT_FALSE(ResizeDisplayImage(0, request));
        EXPECT_EQ(opsfix::TakeSnapshot(), before);
        EXPECT_NE(CurrentDisplayBitmap().bitmap, 0u);
    }
}

TEST(ResizeImage, WithoutImageNothingHappens)
{
    test::ResetProgramState();
    EXPECT_FALSE(ResizeDisplayImage(0, ByFactor(2.0f)));
    EXPECT_EQ(headless::Current().invalidations, 0);
}

TEST(ResizeFactorFromPercent, OpenRangeFiveToFiveHundred)
{
    // Only percents strictly between 5 and 500 are divided by 100. The bounds themselves and 0
    // fall back to 1.0.
    EXPECT_EQ(ResizeFactorFromPercent(150), 1.5f);
    EXPECT_EQ(ResizeFactorFromPercent(5), 1.0f);
    EXPECT_EQ(ResizeFactorFromPercent(500), 1.0f);
    EXPECT_EQ(ResizeFactorFromPercent(5.5f), 0.055f);
    EXPECT_EQ(ResizeFactorFromPercent(499), 4.99f);
    EXPECT_EQ(ResizeFactorFromPercent(0), 1.0f);
}

}  // namespace
