/*
 * Tests the gray and invert operations. GrayLevel is checked by its channel weights and rounding,
 * and GrayPicture is checked against GrayLevel for every 24-bit colour. ConvertToGray and
 * InvertImage are checked on images that opsfix loads into the program's Record() at several
 * depths. Each command test runs the command with argument 0, then compares Record().picture(),
 * its memory rows or a Snapshot taken before. The last test reads the headless platform counters
 * to see what a command does with no image loaded.
 */
#include <gtest/gtest.h>

#include "app/edit_commands.h"
#include "image/picture.h"
#include "ops/gray_invert.h"
#include "tests/headless/headless.h"
#include "tests/ops_fixtures.h"

namespace {

using opsfix::Bytes;

// Pure red, green and blue give 76, 150 and 28, which add up to 254, yet white gives 255. So the
// gray is rounded from the whole weighted sum, not built from rounded channel parts.
TEST(GrayLevel, WeightsAndRounding)
{
    struct Case {
        std::uint8_t red, green, blue, gray;
    };
    const Case cases[] = {
        {255, 255, 255, 255},  // 254.999... in double, 255 once rounded to float
        {0, 0, 0, 0},         {255, 0, 0, 76}, {0, 255, 0, 150}, {0, 0, 255, 28},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GrayLevel(c.red, c.green, c.blue), c.gray) << int(c.red) << " " << int(c.green) << " " << int(c.blue);
    // Every neutral level maps to itself, so the three weights act together as exactly 1 on a gray
    // input.
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        EXPECT_EQ(GrayLevel(v, v, v), v);
    }
}

// Every one of the 2^24 colours of a 24-bit picture gets GrayLevel's gray:
// one picture of all green and blue values per red value.
TEST(GrayPictureKernel, EveryColourGetsItsGrayLevel)
{
    // One 256x256 source is refilled for each red value. The row index is green and the column is
    // blue, so one picture holds all 65536 green/blue pairs.
    Picture source;
    ASSERT_TRUE(MakePicture(256, 256, 24, 0, &source));
    std::size_t wrong = 0;
    for (int red = 0; red < 256; ++red) {
        for (std::uint32_t green = 0; green < 256; ++green) {
            std::uint8_t* row = source.Row(green);
            for (std::uint32_t blue = 0; blue < 256; ++blue) {
                // Bytes are stored blue, green, red, so the red value goes in the third byte of
                // each pixel.
                row[3 * blue] = static_cast<std::uint8_t>(blue);
                row[3 * blue + 1] = static_cast<std::uint8_t>(green);
                row[3 * blue + 2] = static_cast<std::uint8_t>(red);
            }
        }
        Picture gray;
        ASSERT_TRUE(GrayPicture(source.View(), &gray));
        // Mismatches are counted rather than asserted one by one, so a single EXPECT reports all
        // 2^24 comparisons.
        for (std::uint32_t green = 0; green < 256; ++green)
            for (std::uint32_t blue = 0; blue < 256; ++blue)
                wrong +=
                    gray.Row(green)[blue] != GrayLevel(static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                                                       static_cast<std::uint8_t>(blue));
    }
    EXPECT_EQ(wrong, 0u);
}

TEST(ConvertToGray, EveryDepthGivesGrayBytes)
{
    struct Case {
        const char* name;
        std::uint32_t width;
        std::uint16_t bitCount;
        Bytes row;
        std::vector<RGB2> colors;
        Bytes gray;
    };
    // Only entries 5 and 3 are set. In the "4-bit" case the row 0x53,0x50 with width 3 reads as
    // pixels 5, 3, 5. That gives 76, 255, 76, and the low nibble 0 is padding.
    std::vector<RGB2> sixteen(16);
    sixteen[5] = RGB2{0, 0, 255, 0};  // pure red
    sixteen[3] = RGB2{255, 255, 255, 0};
    // A 1-bit table that says the opposite of the bits: it is not consulted.
    const std::vector<RGB2> invertedPair = {RGB2{0, 0, 0, 0}, RGB2{255, 255, 255, 0}};
    std::vector<RGB2> grayTable;
    for (int i = 0; i < 256; ++i)
        grayTable.push_back(RGB2{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0});
    // 1-bit trace: 0b10100000 at width 5 reads as bits 1,0,1,0,0. These give 0,255,0,255,255, so a
    // set bit becomes black whatever the table says.
    const Case cases[] = {
        {"1-bit", 5, 1, {0b10100000}, invertedPair, {0, 255, 0, 255, 255}},
        // Whole bytes, then a tail whose pad bit is set and ignored.
        {"1-bit, two bytes and three pixels",
         19,
         1,
         {0b10100000, 0b00001111, 0b11100001},
         invertedPair,
         {0, 255, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0}},
        {"4-bit", 3, 4, {0x53, 0x50}, sixteen, {76, 255, 76}},
        {"8-bit gray", 4, 8, {0, 17, 128, 255}, grayTable, {0, 17, 128, 255}},
        {"24-bit", 2, 24, {0, 0, 255, 255, 0, 0}, {}, {76, 28}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opsfix::LoadImage(c.width, 1, c.bitCount, {c.row}, c.colors);
        ASSERT_TRUE(ConvertToGray(0));
        const BITMAPINFOHEADER2& header = Record().picture().header;
        EXPECT_EQ(header.cBitCount, 8);
        EXPECT_EQ(header.cclrUsed, 256u);
        EXPECT_EQ(header.cclrImportant, 64u);
        EXPECT_EQ(header.cx, c.width);
        EXPECT_EQ(Record().picture().header, header);
        ASSERT_EQ(Record().picture().colors.size(), 256u);
        for (int i = 0; i < 256; ++i)
            EXPECT_EQ(Record().picture().colors[i], (RGB2{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0}));
        Bytes expected = c.gray;
        // Gray rows are padded with zero bytes up to RowSize(width, 8). For example, width 5 gives
        // an 8-byte row, as the next test shows.
        expected.resize(RowSize(c.width, 8), 0);
        EXPECT_EQ(opsfix::MemoryRow(0), expected);
        opsfix::ExpectWellFormed();
    }
}

// 5 pixels at 8 bits round up to an 8-byte row, so 3 rows take 24 bytes. Converting an image that
// is already gray must leave the whole snapshot unchanged.
TEST(ConvertToGray, FiveWideRowsAreEightBytesAndTwiceIsOnce)
{
    opsfix::LoadRandomImage(5, 3, 24, 7);
    ASSERT_TRUE(ConvertToGray(0));
    EXPECT_EQ(Record().picture().bits.size(), 8u * 3);
    const opsfix::Snapshot once = opsfix::TakeSnapshot();
    ASSERT_TRUE(ConvertToGray(0));
    EXPECT_EQ(opsfix::TakeSnapshot(), once);
}

// A 16-bit source still succeeds, but every gray byte is 0. Two rows of 4 bytes make 8 zeros.
TEST(ConvertToGray, OtherDepthGivesZeroRows)
{
    opsfix::LoadImage(2, 2, 16, {{1, 2, 3, 4}, {5, 6, 7, 8}});
    ASSERT_TRUE(ConvertToGray(0));
    EXPECT_EQ(opsfix::AllBits(), Bytes(8, 0));
    opsfix::ExpectWellFormed();
}

// The 1000-byte limit sits between the 512 source bytes and the 4096 gray bytes, so only the new
// gray buffer is refused. After that the image, its loaded state and its display bitmap must all
// stay as they were.
TEST(ConvertToGray, RefusedBufferLeavesImageWhole)
{
    opsfix::LoadRandomImage(64, 64, 1, 3);  // 512 bytes; the gray copy needs 4096
    const opsfix::Snapshot before = opsfix::TakeSnapshot();
    opsfix::ImageLimitGuard limit(1000);
    EXPECT_FALSE(ConvertToGray(0));
    EXPECT_EQ(opsfix::TakeSnapshot(), before);
    EXPECT_TRUE(Record().loaded());
    EXPECT_NE(CurrentDisplayBitmap().bitmap, 0u);
}

// Each depth gets its own random image. Inverting twice must restore the snapshot exactly.
TEST(InvertImage, TwiceRestoresEveryDepth)
{
    for (const std::uint16_t bitCount : {1, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE(bitCount);
        opsfix::LoadRandomImage(7, 3, bitCount, bitCount);
        const opsfix::Snapshot before = opsfix::TakeSnapshot();
        ASSERT_TRUE(InvertImage(0));
        // A 32-bit image has no colour table to invert and keeps its pixels.
        if (bitCount != 32) {
            EXPECT_NE(opsfix::TakeSnapshot(), before);
        }
        ASSERT_TRUE(InvertImage(0));
        EXPECT_EQ(opsfix::TakeSnapshot(), before);
    }
}

TEST(InvertImage, TableForIndexedDepthsBytesForTheOthers)
{
    // 1 bit: every byte flips, the pad bytes of the row too; the table stays.
    opsfix::LoadImage(5, 1, 1, {{0b10100000}}, {RGB2{1, 2, 3, 0}, RGB2{4, 5, 6, 0}});
    const std::vector<RGB2> pair = Record().picture().colors;
    ASSERT_TRUE(InvertImage(0));
    EXPECT_EQ(opsfix::MemoryRow(0), (Bytes{0b01011111, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Record().picture().colors, pair);

    // 24 bits: the bytes flip.
    opsfix::LoadImage(1, 1, 24, {{0, 100, 255}});
    // 0,100,255 become 255,155,0, and the zero pad byte becomes 255 as well.
    ASSERT_TRUE(InvertImage(0));
    EXPECT_EQ(opsfix::MemoryRow(0), (Bytes{255, 155, 0, 255}));

    // 4 bits: the 16 entries flip, the options byte and the pixels do not.
    std::vector<RGB2> sixteen(16, RGB2{10, 20, 30, 7});
    opsfix::LoadImage(2, 1, 4, {{0x12}}, sixteen);
    ASSERT_TRUE(InvertImage(0));
    // Each table entry becomes 255 minus its first three bytes, while the fourth byte keeps 7. The
    // pixel byte 0x12 and the pad stay as they were.
    EXPECT_EQ(opsfix::MemoryRow(0), (Bytes{0x12, 0, 0, 0}));
    for (const RGB2& c : Record().picture().colors)
        EXPECT_EQ(c, (RGB2{245, 235, 225, 7}));
}

// With nothing loaded, both commands fail. Each still invalidates once, which gives the count of
// 2, and neither creates a bitmap.
TEST(GrayAndInvert, WithoutImageOnlyRepaint)
{
    test::ResetProgramState();
    EXPECT_FALSE(ConvertToGray(0));
    EXPECT_FALSE(InvertImage(0));
    EXPECT_EQ(headless::Current().invalidations, 2);
    EXPECT_EQ(headless::Current().bitmapsCreated, 0);
}

}  // namespace
