/*
 * Tests of RotateImage and MirrorImage working in place on the program's record, through fixtures
 * that load an image into it and read back its memory rows, pixels, header and display bitmap. An
 * argument of 1 turns right or reverses row order, and 0 turns left or reverses each row. Rows are
 * padded to four bytes, and pad bits and bytes come out clear. Depths other than 1, 4, 8 and 24
 * keep their shape but get zero pixels. A turn refused by the size limit leaves the picture as it
 * was. Each case reloads first, because every call changes the shared record.
 */
#include <gtest/gtest.h>

#include "app/edit_commands.h"
#include "ops/mirror_rotate.h"
#include "tests/headless/headless.h"
#include "tests/ops_fixtures.h"

namespace {

using opsfix::Bytes;

// The 8-bit image 2 wide and 3 high with memory rows (a b), (c d), (e f).
void LoadTwoByThree()
{
    opsfix::LoadImage(2, 3, 8, {{'a', 'b'}, {'c', 'd'}, {'e', 'f'}}, std::vector<RGB2>(256));
}

// Pads to the row size of the picture now in the record, so after a turn to width 3 at 8 bits the
// row {'b','d','f'} becomes {'b','d','f',0}.
Bytes Padded(Bytes row)
{
    row.resize(RowSize(Record().picture().header.cx, Record().picture().header.cBitCount), 0);
    return row;
}

// A right turn makes the first memory column (b d f reversed as stored) the first row; a left turn
// reads columns the other way: e c a, then f d b.
TEST(RotateImage, TwoByThreeMemoryRows)
{
    struct Case {
        int right;
        Bytes row0, row1;
    };
    const Case cases[] = {
        {1, {'b', 'd', 'f'}, {'a', 'c', 'e'}},
        {0, {'e', 'c', 'a'}, {'f', 'd', 'b'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.right);
        LoadTwoByThree();
        ASSERT_TRUE(RotateImage(0, c.right));
        EXPECT_EQ(Record().picture().header.cx, 3u);
        EXPECT_EQ(Record().picture().header.cy, 2u);
        EXPECT_EQ(Record().picture().header, Record().picture().header);
        EXPECT_EQ(opsfix::MemoryRow(0), Padded(c.row0));
        EXPECT_EQ(opsfix::MemoryRow(1), Padded(c.row1));
        opsfix::ExpectWellFormed();
    }
}

// 40 one-bit pixels take 5 bytes, padded to 8; turned, 10 pixels take 2 bytes, padded to 4, and 40
// rows × 4 give 160.
TEST(RotateImage, RowSizeFollowsNewWidth)
{
    opsfix::LoadRandomImage(40, 10, 1, 1);
    ASSERT_EQ(opsfix::DisplayRowBytes(), 8u);
    ASSERT_TRUE(RotateImage(0, 1));
    EXPECT_EQ(Record().picture().header.cx, 10u);
    EXPECT_EQ(Record().picture().header.cy, 40u);
    EXPECT_EQ(opsfix::DisplayRowBytes(), 4u);
    EXPECT_EQ(Record().picture().header.cbImage, 160u);
    opsfix::ExpectWellFormed();
}

// Each turn checked pixel by pixel against the picture before it.
TEST(RotateImage, PixelsLandWhereTheTurnPutsThem)
{
    for (const std::uint16_t bitCount : {1, 4, 8, 24}) {
        for (const int right : {0, 1}) {
            SCOPED_TRACE(testing::Message() << bitCount << " bits, right " << right);
            opsfix::LoadRandomImage(13, 7, bitCount, bitCount + right);
            std::vector<std::uint32_t> before;
            for (std::uint32_t y = 0; y < 7; ++y)
                for (std::uint32_t x = 0; x < 13; ++x)
                    before.push_back(opsfix::Pixel(x, y));
            ASSERT_TRUE(RotateImage(0, right));
            for (std::uint32_t y = 0; y < 7; ++y) {
                for (std::uint32_t x = 0; x < 13; ++x) {
                    // Turned right, the pixel at (x, y) of the 13 × 7 picture is at (y, 12 − x) of
                    // the 7 × 13 one; turned left, at (6 − y, x).
                    const std::uint32_t value = right ? opsfix::Pixel(y, 12 - x) : opsfix::Pixel(6 - y, x);
                    ASSERT_EQ(value, before[y * 13 + x]) << x << "," << y;
                }
            }
            opsfix::ExpectWellFormed();
        }
    }
}

TEST(MirrorAndRotate, RoundTripsRestoreEveryPixel)
{
    struct Case {
        const char* name;
        std::vector<std::pair<bool, int>> steps;  // (rotate?, argument)
    };
    // Each sequence of steps composes to no change, so the whole snapshot must match.
    const Case cases[] = {
        {"four right turns", {{true, 1}, {true, 1}, {true, 1}, {true, 1}}},
        {"four left turns", {{true, 0}, {true, 0}, {true, 0}, {true, 0}}},
        {"left then right", {{true, 0}, {true, 1}}},
        {"two horizontal mirrors", {{false, 1}, {false, 1}}},
        {"two vertical mirrors", {{false, 0}, {false, 0}}},
    };
    for (const std::uint16_t bitCount : {1, 4, 8, 24}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << bitCount << " bits, " << c.name);
            opsfix::LoadRandomImage(11, 5, bitCount, bitCount * 3);
            const opsfix::Snapshot before = opsfix::TakeSnapshot();
            for (const auto& [rotate, argument] : c.steps)
                ASSERT_TRUE(rotate ? RotateImage(0, argument) : MirrorImage(0, argument));
            EXPECT_EQ(opsfix::TakeSnapshot(), before);
        }
    }
}

TEST(MirrorImage, VerticalReversesEachRow)
{
    struct Case {
        const char* name;
        std::uint32_t width;
        std::uint16_t bitCount;
        Bytes row, mirrored;
    };
    // For 3 four-bit pixels 1 2 3, reversal gives nibbles 3 2 1 and a clear fourth nibble; a
    // 5-wide one-bit row moves pixel 0 to bit 4 (0b00001000) with its three pad bits clear.
    const Case cases[] = {
        {"4-bit nibbles", 3, 4, {0x12, 0x30}, {0x32, 0x10, 0, 0}},
        {"1-bit, pad bits stay clear", 5, 1, {0b10000000}, {0b00001000, 0, 0, 0}},
        {"8-bit", 3, 8, {1, 2, 3}, {3, 2, 1, 0}},
        {"24-bit", 2, 24, {1, 2, 3, 4, 5, 6}, {4, 5, 6, 1, 2, 3, 0, 0}},
        {"8-bit, stray pad byte cleared", 3, 8, {1, 2, 3, 9}, {3, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Indexed depths get a table of 2^bitCount entries; 24 bits get none.
        opsfix::LoadImage(c.width, 1, c.bitCount, {c.row}, std::vector<RGB2>(c.bitCount == 24 ? 0 : 1u << c.bitCount));
        ASSERT_TRUE(MirrorImage(0, 0));
        EXPECT_EQ(opsfix::MemoryRow(0), c.mirrored);
        opsfix::ExpectWellFormed();
    }
}

TEST(MirrorImage, HorizontalReversesRowsWithTheirPadBytes)
{
    // The pad bytes travel with their rows, and the header is unchanged.
    opsfix::LoadImage(3, 3, 8, {{1, 2, 3, 0xAA}, {4, 5, 6, 0xBB}, {7, 8, 9, 0xCC}}, std::vector<RGB2>(256));
    const BITMAPINFOHEADER2 header = Record().picture().header;
    ASSERT_TRUE(MirrorImage(0, 1));
    EXPECT_EQ(opsfix::MemoryRow(0), (Bytes{7, 8, 9, 0xCC}));
    EXPECT_EQ(opsfix::MemoryRow(1), (Bytes{4, 5, 6, 0xBB}));
    EXPECT_EQ(opsfix::MemoryRow(2), (Bytes{1, 2, 3, 0xAA}));
    EXPECT_EQ(Record().picture().header, header);
}

TEST(MirrorAndRotate, OtherDepthsGetZeroPixels)
{
    const std::vector<Bytes> rows = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
    opsfix::LoadImage(3, 2, 16, rows);
    // At 16 bits a row-order mirror still moves rows, padding the 6 bytes to 8, but the mirror of
    // each row zeros all 16 bytes.
    ASSERT_TRUE(MirrorImage(0, 1));
    EXPECT_EQ(opsfix::MemoryRow(0), (Bytes{7, 8, 9, 10, 11, 12, 0, 0}));
    ASSERT_TRUE(MirrorImage(0, 0));
    EXPECT_EQ(opsfix::AllBits(), Bytes(16, 0));

    opsfix::LoadImage(3, 2, 16, rows);
    // Turned, the picture is 2 × 3: 4 bytes per row × 3 rows, all zero.
    ASSERT_TRUE(RotateImage(0, 1));
    EXPECT_EQ(Record().picture().header.cx, 2u);
    EXPECT_EQ(Record().picture().header.cy, 3u);
    EXPECT_EQ(opsfix::AllBits(), Bytes(12, 0));
    opsfix::ExpectWellFormed();
}

TEST(RotateImage, RefusedBufferLeavesImageWhole)
{
    // One row of 33 bits takes 5 bytes, padded to 8; turned, 33 rows of 4 bytes take 132, over the
    // limit of 100.
    opsfix::LoadRandomImage(33, 1, 1, 5);  // 8 bytes now, 33 rows of 4 bytes once turned
    const opsfix::Snapshot before = opsfix::TakeSnapshot();
    opsfix::ImageLimitGuard limit(100);
    EXPECT_FALSE(RotateImage(0, 1));
    EXPECT_EQ(opsfix::TakeSnapshot(), before);
    // The display still holds a bitmap after the refusal.
    EXPECT_NE(CurrentDisplayBitmap().bitmap, 0u);
}

TEST(MirrorAndRotate, WithoutImage)
{
    test::ResetProgramState();
    EXPECT_FALSE(MirrorImage(0, 0));
    EXPECT_FALSE(MirrorImage(0, 1));
    // Without a picture, neither mirror asks for a repaint.
    EXPECT_EQ(headless::Current().invalidations, 0);  // a mirror does nothing at all
    EXPECT_FALSE(RotateImage(0, 1));
    EXPECT_EQ(headless::Current().invalidations, 1);  // a rotation still repaints
}

}  // namespace
