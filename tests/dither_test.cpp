/*
 * Tests the dither operation on small gray images loaded through the ops fixtures. Helpers build
 * an 8-bit gray image with an identity colour table, run DitherImage with a chosen algorithm and
 * destination, and read the 1-bit result back by pixel, by memory row or as a dot count. The
 * tables test checks the tone table and the random sequence directly. The image tests check the
 * result's header and colour table, hand-traced first bytes, repeatability, and that a refused
 * buffer leaves the loaded image as it was.
 */
#include <gtest/gtest.h>

#include "app/edit_commands.h"
#include "ops/dither.h"
#include "tests/headless/headless.h"
#include "tests/ops_fixtures.h"

namespace {

using opsfix::Bytes;

// Identity gray palette: entry i holds i in all three colour bytes, so an 8-bit pixel index is its
// own gray level. For example, index 128 is gray 128.
std::vector<RGB2> GrayTable()
{
    std::vector<RGB2> table;
    for (int i = 0; i < 256; ++i)
        table.push_back(RGB2{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0});
    return table;
}

// An 8-bit gray image of width × height, every row the same.
void LoadGrayRows(std::uint32_t width, std::uint32_t height, const Bytes& row)
{
    opsfix::LoadImage(width, height, 8, std::vector<Bytes>(height, row), GrayTable());
}

// One row of width copies of level; LoadGrayRows repeats that row height times.
void LoadUniformGray(std::uint32_t width, std::uint32_t height, std::uint8_t level)
{
    LoadGrayRows(width, height, Bytes(width, level));
}

// Sets only the algorithm and the destination; threshold, whiteLightGrey and the other fields keep
// DitherSettings' defaults unless a test overrides them.
DitherSettings Settings(std::uint16_t algorithm, DitherDestination destination = DitherDestination::Screen)
{
    DitherSettings settings;
    settings.algorithm = algorithm;
    settings.destination = destination;
    return settings;
}

// Sums Pixel over the whole result, which counts black dots because set bits are black in the
// 1-bit table. The bounds come from the current header, so call it only after DitherImage.
int BlackDots()
{
    int count = 0;
    for (std::uint32_t y = 0; y < Record().picture().header.cy; ++y)
        for (std::uint32_t x = 0; x < Record().picture().header.cx; ++x)
            count += opsfix::Pixel(x, y);
    return count;
}

TEST(DitherTables, ToneTableAndRandomNumbers)
{
    std::uint8_t tones[256];
    BuildToneTable(DitherDestination::Printer, tones);
    // Pairs of gray input and expected printer tone. Both ends stay at 0 and 255 while the middle
    // is raised; for example, 128 becomes 180.
    const std::pair<int, int> printer[] = {{0, 0}, {1, 15}, {64, 127}, {65, 128}, {128, 180}, {254, 254}, {255, 255}};
    for (const auto& [gray, level] : printer)
        EXPECT_EQ(tones[gray], level) << gray;
    BuildToneTable(DitherDestination::Screen, tones);
    for (int g = 0; g < 256; ++g)
        EXPECT_EQ(tones[g], g);

    // Seeded with 1; the first two draws are pinned, so a change to the generator shows here and
    // in the random-number cases below.
    DitherRandom random(1);
    EXPECT_EQ(random.Next(), 1103527590u);
    EXPECT_EQ(random.Next(), 377401575u);
}

TEST(DitherImage, ResultFormat)
{
    // 33 black columns: 33 bits need 5 bytes, and the memory row is padded to 8.
    LoadUniformGray(33, 3, 0);
    ASSERT_TRUE(DitherImage(0, Settings(DITHER_CONSTANT_THRESHOLD)));
    const BITMAPINFOHEADER2& header = Record().picture().header;
    EXPECT_EQ(header.cx, 33u);
    EXPECT_EQ(header.cy, 3u);
    EXPECT_EQ(header.cBitCount, 1);
    EXPECT_EQ(header.cclrUsed, 2u);
    EXPECT_EQ(header.cclrImportant, 2u);
    EXPECT_EQ(opsfix::DisplayRowBytes(), 8u);
    EXPECT_EQ(Record().picture().header, header);
    // The program's 1-bit table: entry 0 white, entry 1 black; set bits are the dots.
    EXPECT_EQ(Record().picture().colors, (std::vector<RGB2>{RGB2{255, 255, 255, 0}, RGB2{0, 0, 0, 0}}));
    // Black sets all 33 bits: four full bytes, then the top bit of the fifth (0x80). Pixels
    // therefore pack from the high bit, and the padding bytes stay zero.
    EXPECT_EQ(opsfix::MemoryRow(0), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0}));
    opsfix::ExpectWellFormed();
}

TEST(DitherImage, FirstBytesOfExampleRows)
{
    struct Case {
        const char* name;
        DitherSettings settings;
        Bytes grayRow;
        std::uint8_t firstByte;
    };
    // First bytes read from the high bit. On the screen, 0 and 127 are black and 128 and 255 are
    // white (0xC0). For the printer, 64 becomes tone 127 (black) and 65 becomes tone 128 (white),
    // giving 0x80. The 1-D error method on gray 128 alternates white and black starting with white
    // (0x55). With the first random draw, 131 is black and 132 is white.
    const Case cases[] = {
        {"constant threshold, screen", Settings(DITHER_CONSTANT_THRESHOLD), {0, 127, 128, 255}, 0xC0},
        {"constant threshold, printer",
         Settings(DITHER_CONSTANT_THRESHOLD, DitherDestination::Printer),
         {64, 65},
         0x80},
        {"1-D error recovery on gray 128", Settings(DITHER_ERROR_1D), Bytes(8, 128), 0x55},
        // 100 black (error 100); 137.5 white (error -117.5); 55.9375 black.
        {"Floyd-Steinberg, one row", Settings(DITHER_FLOYD_STEINBERG), {100, 100, 100}, 0xA0},
        {"random numbers, first draw, 131", Settings(DITHER_RANDOM), {131}, 0x80},
        {"random numbers, first draw, 132", Settings(DITHER_RANDOM), {132}, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A single row as wide as the case's pixels, so the first memory byte holds the whole
        // result.
        LoadGrayRows(static_cast<std::uint32_t>(c.grayRow.size()), 1, c.grayRow);
        ASSERT_TRUE(DitherImage(0, c.settings));
        EXPECT_EQ(opsfix::MemoryRow(0)[0], c.firstByte);
    }
}

TEST(DitherImage, FloydSteinbergOneColumnPassesErrorUpward)
{
    // With one column, only the downward share of the error has a pixel to reach. Row 0 at 100 is
    // black, the carried error turns row 1 white, and row 2 is black again.
    LoadGrayRows(1, 3, {100});
    ASSERT_TRUE(DitherImage(0, Settings(DITHER_FLOYD_STEINBERG)));
    EXPECT_EQ(opsfix::Pixel(0, 0), 1u);
    EXPECT_EQ(opsfix::Pixel(0, 1), 0u);
    EXPECT_EQ(opsfix::Pixel(0, 2), 1u);
}

TEST(DitherImage, MatrixOnGray128BlackensCellsFrom32)
{
    // 16 × 16 covers the 8 × 8 matrix four times; each tile has 32 cells at or above 32, hence 4 ×
    // 32 dots.
    LoadUniformGray(16, 16, 128);
    ASSERT_TRUE(DitherImage(0, Settings(DITHER_MATRIX)));
    for (std::uint32_t y = 0; y < 16; ++y)
        for (std::uint32_t x = 0; x < 16; ++x)
            ASSERT_EQ(opsfix::Pixel(x, y), ditherMatrix[y % 8][x % 8] >= 32 ? 1u : 0u) << x << "," << y;
    EXPECT_EQ(BlackDots(), 4 * 32);
}

TEST(DitherImage, HighThresholdScalesMatrixBeyond255)
{
    // Threshold 200 scales the matrix up to 399: white is black where the
    // scaled value reaches 255, that is matrix values 41 to 63.
    LoadUniformGray(8, 8, 255);
    DitherSettings settings = Settings(DITHER_MATRIX);
    settings.threshold = 200;
    ASSERT_TRUE(DitherImage(0, settings));
    // Matrix values 41 through 63 are 23 cells, one dot each.
    EXPECT_EQ(BlackDots(), 23);
}

TEST(DitherImage, WhiteStaysWhiteWhenAsked)
{
    // With whiteLightGrey 0, pure white gets no dots under any algorithm from 0 to 5.
    for (std::uint16_t algorithm = 0; algorithm <= 5; ++algorithm) {
        SCOPED_TRACE(algorithm);
        LoadUniformGray(24, 24, 255);
        DitherSettings settings = Settings(algorithm);
        settings.whiteLightGrey = 0;
        settings.threshold = 255;  // would blacken white with algorithm 0
        ASSERT_TRUE(DitherImage(0, settings));
        EXPECT_EQ(BlackDots(), 0);
    }
    // The same white image with the default settings gives the contrast case for the loop above.
    LoadUniformGray(24, 24, 255);
    ASSERT_TRUE(DitherImage(0, Settings(DITHER_MATRIX_RANDOM)));
    EXPECT_GT(BlackDots(), 0);  // light grey: the noise reaches the top matrix values
}

TEST(DitherImage, UnknownAlgorithmGivesWhite)
{
    // Numbers past the known algorithms, up to the largest uint16, give an all-white but
    // well-formed 1-bit image, even from black input.
    for (const std::uint16_t algorithm : {6, 65535}) {
        LoadUniformGray(9, 2, 0);
        ASSERT_TRUE(DitherImage(0, Settings(algorithm)));
        EXPECT_EQ(BlackDots(), 0) << algorithm;
        opsfix::ExpectWellFormed();
    }
}

TEST(DitherImage, RunsAreRepeatable)
{
    // Each algorithm runs twice on the same generated image; identical bits show that nothing
    // carries over from one run to the next.
    for (const std::uint16_t algorithm : {DITHER_RANDOM, DITHER_MATRIX_RANDOM, DITHER_FLOYD_STEINBERG}) {
        SCOPED_TRACE(algorithm);
        opsfix::LoadRandomImage(37, 19, 24, 11);
        ASSERT_TRUE(DitherImage(0, Settings(algorithm, DitherDestination::Printer)));
        const Bytes first = opsfix::AllBits();
        opsfix::LoadRandomImage(37, 19, 24, 11);
        ASSERT_TRUE(DitherImage(0, Settings(algorithm, DitherDestination::Printer)));
        EXPECT_EQ(opsfix::AllBits(), first);
    }
}

TEST(DitherImage, OneBitImageIsGrayedFirst)
{
    opsfix::LoadImage(8, 1, 1, {{0b11110000}}, {RGB2{0, 0, 0, 0}, RGB2{255, 255, 255, 0}});
    ASSERT_TRUE(DitherImage(0, Settings(DITHER_CONSTANT_THRESHOLD)));
    EXPECT_EQ(opsfix::MemoryRow(0)[0], 0b11110000);
}

TEST(DitherImage, RefusedBufferLeavesImageWhole)
{
    opsfix::LoadRandomImage(64, 64, 1, 2);  // the result fits the limit, the gray copy does not
    const opsfix::Snapshot before = opsfix::TakeSnapshot();
    // Caps image allocations at 1000 bytes while limit lives. The 64 × 64 1-bit result needs 512
    // bytes, but an 8-bit gray copy needs 4096, so DitherImage fails partway.
    opsfix::ImageLimitGuard limit(1000);
    EXPECT_FALSE(DitherImage(0, Settings(DITHER_FLOYD_STEINBERG)));
    // Equal snapshots show that the failed dither changed neither the picture nor the display
    // state.
    EXPECT_EQ(opsfix::TakeSnapshot(), before);
    EXPECT_NE(CurrentDisplayBitmap().bitmap, 0u);
}

}  // namespace
