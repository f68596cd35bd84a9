// Small images built in memory for the tests of the whole-image edits.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "app/file_open.h"
#include "app/image_record.h"
#include "shell/display_bitmap.h"
#include "image/image_limits.h"
#include "tests/record_fixtures.h"
#include "tests/test_support.h"

namespace opsfix {

using Bytes = std::vector<std::uint8_t>;

// Loads an image into the record as a reader and FinishLoad would: rows are
// given bottom row first, each as its leading bytes (the rest of the padded
// row is zero); the display side is then made from it.
inline void LoadImage(std::uint32_t width, std::uint32_t height, std::uint16_t bitCount, const std::vector<Bytes>& rows,
                      const std::vector<RGB2>& colors = {})
{
    test::ResetProgramState();
    const std::uint64_t rowSize = RowSize(width, bitCount);
    Bytes bits(rowSize * height);
    for (std::size_t y = 0; y < rows.size() && y < height; ++y) {
        ASSERT_LE(rows[y].size(), rowSize);
        std::memcpy(bits.data() + y * rowSize, rows[y].data(), rows[y].size());
    }
    test::SetImageSide(width, height, bitCount, bits, colors, static_cast<std::uint32_t>(rowSize * height));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    CreateDisplayBitmap(0);
    ASSERT_TRUE(Record().loaded());
}

inline std::uint64_t DisplayRowBytes()
{
    return RowSize(Record().picture().header.cx, Record().picture().header.cBitCount);
}

// Memory row y of the display image, pad bytes included.
inline Bytes MemoryRow(std::uint32_t y)
{
    const std::uint64_t rowSize = DisplayRowBytes();
    const std::uint8_t* row = Record().picture().bits.data() + y * rowSize;
    return Bytes(row, row + rowSize);
}

inline Bytes AllBits()
{
    return Bytes(Record().picture().bits.data(), Record().picture().bits.data() + Record().picture().bits.size());
}

// Pixel value x of memory row y at depths 1, 4 and 8; the blue-green-red
// bytes packed into one number at 24.
inline std::uint32_t Pixel(std::uint32_t x, std::uint32_t y)
{
    const std::uint8_t* row = Record().picture().bits.data() + y * DisplayRowBytes();
    switch (Record().picture().header.cBitCount) {
    case 1:
        return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4:
        return x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4;
    case 8:
        return row[x];
    default:
        return row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16;
    }
}

// A width × height image of random pixels whose pad bits and bytes are zero,
// with a full colour table for depths up to 8.
inline void LoadRandomImage(std::uint32_t width, std::uint32_t height, std::uint16_t bitCount, unsigned seed)
{
    std::mt19937 random(seed);
    const std::uint64_t rowSize = RowSize(width, bitCount);
    std::vector<Bytes> rows(height, Bytes(rowSize, 0));
    for (Bytes& row : rows) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const unsigned v = random();
            switch (bitCount) {
            case 1:
                row[x / 8] |= (v & 1) << (7 - x % 8);
                break;
            case 4:
                row[x / 2] |= x % 2 ? (v & 15) : (v & 15) << 4;
                break;
            case 8:
                row[x] = static_cast<std::uint8_t>(v);
                break;
            default:
                for (unsigned i = 0; i < bitCount / 8; ++i)
                    row[bitCount / 8 * x + i] = static_cast<std::uint8_t>(v >> (8 * (i % 4)));
                break;
            }
        }
    }
    // A full table, so the header copy in dispInfo matches dispHeader from the start.
    std::vector<RGB2> colors;
    if (bitCount == 1)
        colors = {RGB2{255, 255, 255, 0}, RGB2{0, 0, 0, 0}};
    if (bitCount == 4 || bitCount == 8) {
        for (int i = 0; i < (1 << bitCount); ++i)
            colors.push_back(RGB2{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                                  static_cast<std::uint8_t>(random()), 0});
    }
    LoadImage(width, height, bitCount, rows, colors);
}

// What every edit leaves behind: cbImage is row size × cy, imageBits exactly
// that large, and no bit beyond the last pixel of a row set.
inline void ExpectWellFormed()
{
    const BITMAPINFOHEADER2& header = Record().picture().header;
    const std::uint64_t rowSize = DisplayRowBytes();
    EXPECT_EQ(header.cbImage, rowSize * header.cy);
    EXPECT_EQ(Record().picture().bits.size(), rowSize * header.cy);
    EXPECT_EQ(Record().picture().colors.size(), header.cclrUsed);
    const std::uint64_t usedBits = std::uint64_t{header.cx} * header.cBitCount;
    for (std::uint32_t y = 0; y < header.cy; ++y) {
        const Bytes row = MemoryRow(y);
        for (std::uint64_t bit = usedBits; bit < rowSize * 8; ++bit)
            ASSERT_EQ((row[bit / 8] >> (7 - bit % 8)) & 1, 0) << "pad bit " << bit << " of row " << y;
    }
}

// The header, table and pixels of the display side, to compare before and after.
struct Snapshot {
    BITMAPINFOHEADER2 header;
    BITMAPINFOHEADER2 infoHeader;
    std::vector<RGB2> colors;
    Bytes bits;
    bool operator==(const Snapshot&) const = default;
};

inline Snapshot TakeSnapshot()
{
    return Snapshot{Record().picture().header, Record().picture().header, Record().picture().colors, AllBits()};
}

// Lowers the image size limit for one test.
class ImageLimitGuard {
public:
    explicit ImageLimitGuard(std::uint64_t limit) { SetImageByteLimit(limit); }
    ~ImageLimitGuard() { SetImageByteLimit(kMaxImageBytes); }
};

}  // namespace opsfix
