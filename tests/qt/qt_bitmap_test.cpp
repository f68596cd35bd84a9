// The record's bitmap layout turned into QImages, and what the painter makes of them.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <vector>

#include "image/bitmap_types.h"
#include "platform/qt/qt_bitmap.h"
#include "tests/qt/qt_fixtures.h"

namespace {

BITMAPINFOHEADER2 Header(std::uint32_t cx, std::uint32_t cy, std::uint16_t bits)
{
    BITMAPINFOHEADER2 header;
    header.cx = cx;
    header.cy = cy;
    header.cBitCount = bits;
    return header;
}

BITMAPINFO2 Info(const BITMAPINFOHEADER2& header, std::vector<RGB2> colors)
{
    return BITMAPINFO2{header, std::move(colors)};
}

// Colour-table entries are blue, green, red.
constexpr RGB2 Rgb2(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return RGB2{b, g, r, 0};
}

TEST(QtBitmap, OneBitSetBitIsBlackWhateverTheTable)
{
    // 3 × 2, rows of 4 bytes, bottom row first.
    const std::uint8_t bits[] = {
        0b10100000, 0, 0, 0,  // bottom row: set, clear, set
        0b01000000, 0, 0, 0,  // top row:    clear, set, clear
    };
    const BITMAPINFOHEADER2 header = Header(3, 2, 1);
    // A table that says the opposite is not looked at.
    const QImage out = ImageFromBitmap(header, bits, Info(header, {Rgb2(0, 0, 0), Rgb2(255, 255, 255)}));
    ASSERT_EQ(out.size(), QSize(3, 2));
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
    EXPECT_EQ(out.pixel(0, 0), white);
    EXPECT_EQ(out.pixel(1, 0), black);
    EXPECT_EQ(out.pixel(2, 0), white);
    EXPECT_EQ(out.pixel(0, 1), black);
    EXPECT_EQ(out.pixel(1, 1), white);
    EXPECT_EQ(out.pixel(2, 1), black);
}

TEST(QtBitmap, FourBitHighNibbleIsTheLeftPixel)
{
    // 3 × 2: one byte holds two pixels, the high nibble first.
    const std::uint8_t bits[] = {
        0x12, 0x30, 0, 0,  // bottom row: 1 2 3
        0x21, 0x00, 0, 0,  // top row:    2 1 0
    };
    const BITMAPINFOHEADER2 header = Header(3, 2, 4);
    std::vector<RGB2> table(16);
    table[0] = Rgb2(0, 0, 0);
    table[1] = Rgb2(255, 0, 0);
    table[2] = Rgb2(0, 255, 0);
    table[3] = Rgb2(0, 0, 255);
    const QImage out = ImageFromBitmap(header, bits, Info(header, table));
    ASSERT_EQ(out.size(), QSize(3, 2));
    EXPECT_EQ(out.pixel(0, 1), qRgb(255, 0, 0));
    EXPECT_EQ(out.pixel(1, 1), qRgb(0, 255, 0));
    EXPECT_EQ(out.pixel(2, 1), qRgb(0, 0, 255));
    EXPECT_EQ(out.pixel(0, 0), qRgb(0, 255, 0));
    EXPECT_EQ(out.pixel(1, 0), qRgb(255, 0, 0));
    EXPECT_EQ(out.pixel(2, 0), qRgb(0, 0, 0));
}

TEST(QtBitmap, EightBitIndexesTheTableBottomRowFirst)
{
    // 2 × 3, rows padded to 4 bytes.
    const std::uint8_t bits[] = {
        0, 1, 0xEE, 0xEE,  // bottom
        2, 3, 0xEE, 0xEE,  // middle
        4, 5, 0xEE, 0xEE,  // top
    };
    const BITMAPINFOHEADER2 header = Header(2, 3, 8);
    std::vector<RGB2> table(256);
    for (int i = 0; i < 6; ++i)
        table[i] = Rgb2(static_cast<std::uint8_t>(i * 40), static_cast<std::uint8_t>(i), 7);
    const QImage out = ImageFromBitmap(header, bits, Info(header, table));
    ASSERT_EQ(out.size(), QSize(2, 3));
    const int expected[3][2] = {{4, 5}, {2, 3}, {0, 1}};  // Qt's rows, top first
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) {
            const int i = expected[y][x];
            EXPECT_EQ(out.pixel(x, y), qRgb(i * 40, i, 7)) << x << "," << y;
        }
}

TEST(QtBitmap, TwentyFourBitIsBlueGreenRed)
{
    // 2 × 2, rows of 6 bytes padded to 8.
    const std::uint8_t bits[] = {
        0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0, 0,  // bottom: (r30 g20 b10) (r60 g50 b40)
        0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0, 0,  // top: blue, red
    };
    const BITMAPINFOHEADER2 header = Header(2, 2, 24);
    const QImage out = ImageFromBitmap(header, bits, Info(header, {}));
    ASSERT_EQ(out.size(), QSize(2, 2));
    EXPECT_EQ(out.pixel(0, 1), qRgb(0x30, 0x20, 0x10));
    EXPECT_EQ(out.pixel(1, 1), qRgb(0x60, 0x50, 0x40));
    EXPECT_EQ(out.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(out.pixel(1, 0), qRgb(255, 0, 0));
}

// Pictures live in the program's own blocks, not in Qt's memory (those of a
// megabyte and more mapped apart): the same rows, the same row length as Qt's
// own images, and a copy that outlives the first image keeps its pels.
TEST(QtBitmap, LargePicturesKeepEveryRowAndQtsLayout)
{
    const struct {
        std::uint32_t cx, cy;
        std::uint16_t bits;
        QImage::Format format;
    } cases[] = {
        {3001, 2900, 1, QImage::Format_Mono},
        {1201, 900, 8, QImage::Format_Indexed8},
        {701, 600, 24, QImage::Format_BGR888},
    };
    std::vector<RGB2> gray(256);
    for (int i = 0; i < 256; ++i)
        gray[i] = Rgb2(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i));
    for (const auto& c : cases) {
        const std::size_t rowSize = (c.cx * c.bits + 31) / 32 * 4;
        std::vector<std::uint8_t> bits(rowSize * c.cy);
        for (std::size_t i = 0; i < bits.size(); ++i)
            bits[i] = static_cast<std::uint8_t>(i * 7 + i / rowSize);
        const BITMAPINFOHEADER2 header = Header(c.cx, c.cy, c.bits);
        QImage copy;
        {
            const QImage out = ImageFromBitmap(header, bits.data(), Info(header, gray));
            ASSERT_EQ(out.size(), QSize(int(c.cx), int(c.cy))) << c.bits;
            ASSERT_EQ(out.format(), c.format);
            EXPECT_EQ(out.bytesPerLine(), QImage(int(c.cx), int(c.cy), c.format).bytesPerLine()) << c.bits;
            copy = out;
        }
        // Every row is the bitmap's row from the bottom, byte for byte up to the last pel.
        const std::size_t used = (c.cx * c.bits + 7) / 8;
        for (std::uint32_t y = 0; y < c.cy; y += 97) {
            const std::uint8_t* row = bits.data() + (c.cy - 1 - y) * rowSize;
            EXPECT_TRUE(std::equal(row, row + used, copy.constScanLine(int(y)))) << c.bits << " row " << y;
        }
        const std::uint8_t* top = bits.data() + (c.cy - 1) * rowSize;
        EXPECT_TRUE(std::equal(bits.data(), bits.data() + used, copy.constScanLine(int(c.cy) - 1))) << c.bits;
        EXPECT_TRUE(std::equal(top, top + used, copy.constScanLine(0))) << c.bits;
    }
}

TEST(QtBitmap, RefusesWhatItCannotShow)
{
    const std::uint8_t bits[4] = {};
    const struct {
        BITMAPINFOHEADER2 header;
        const std::uint8_t* bits;
    } cases[] = {
        {Header(1, 1, 16), bits},          // a depth the record never holds
        {Header(1, 1, 8), nullptr},        // no rows
        {Header(0, 1, 8), bits},           // no width
        {Header(70000, 70000, 24), bits},  // beyond the size limit
    };
    for (const auto& c : cases)
        EXPECT_TRUE(ImageFromBitmap(c.header, c.bits, Info(c.header, {})).isNull())
            << c.header.cx << "x" << c.header.cy << "x" << c.header.cBitCount;
}

}  // namespace
