// Exact dots of the six dithering algorithms on a small 2-D gray picture,
// through the converter: gray BMP in, 1-bit BMP out. The expected rows come
// from tests/data/dither_reference.py, which works them out from the
// algorithms' description alone; run it to see the table below.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "image/endian.h"
#include "tests/test_support.h"

namespace {

// The picture is 11 dots wide and 6 rows high, so neither kind of row fills its bytes exactly.
// Each gray row takes 11 bytes plus one padding byte. Each dot row needs two bytes, with only
// three dots in the second, and is then padded to four.
constexpr std::uint32_t kWidth = 11;
constexpr std::uint32_t kHeight = 6;
constexpr std::uint32_t kGrayRowSize = 12;  // 11 bytes padded to 4
// Every expected row below has its five unused low bits of byte 1 and both padding bytes at zero,
// so the converter must leave them clear.
constexpr std::uint32_t kDotRowSize = 4;

// The picture of dither_reference.py: y counts rows as stored, bottom first.
std::uint8_t Gray(std::uint32_t x, std::uint32_t y)
{
    // Dots where x + 2y is a multiple of 7 are pure white: (0,0), (5,1), (3,2), (1,3) and so on.
    // Because these dots are exactly 255, the white-light-grey option has something to act on.
    if ((x + 2 * y) % 7 == 0)
        return 255;
    // Rows 3 to 5 stay in the band 100 to 159, around the usual threshold. For example, Gray(4,3)
    // = 100 + (28 + 9) % 60 = 137.
    if (y >= 3)
        return static_cast<std::uint8_t>(100 + (7 * x + 3 * y) % 60);
    // Rows 0 to 2 spread over the whole range. For example, Gray(1,1) = (37 + 91 + 17) % 256 =
    // 145.
    return static_cast<std::uint8_t>((37 * x + 91 * y + 17 * x * y) % 256);
}

// A Windows BMP of 8 bits with the gray table holding the picture.
std::vector<std::uint8_t> GrayBmp()
{
    // The file header takes 14 bytes, the info header 40, and the table 256 entries of 4 bytes, so
    // the dots start at byte 1078.
    const std::uint32_t offset = 14 + 40 + 256 * 4;
    // The buffer starts zero-filled, so compression, the resolutions, the reserved bytes and the
    // one padding byte of each row all stay 0.
    std::vector<std::uint8_t> file(offset + kGrayRowSize * kHeight, 0);
    std::uint8_t* p = file.data();
    p[0] = 'B';
    p[1] = 'M';
    PutU32Le(p + 2, static_cast<std::uint32_t>(file.size()));
    PutU32Le(p + 10, offset);
    PutU32Le(p + 14, 40);
    PutU32Le(p + 18, kWidth);
    // A positive height means the rows are stored bottom first, matching how Gray and Case count
    // y.
    PutU32Le(p + 22, kHeight);
    PutU16Le(p + 26, 1);
    PutU16Le(p + 28, 8);
    PutU32Le(p + 46, 256);  // colours used
    // Table entry i is gray i in blue, green and red, with the fourth byte left 0. Each pixel byte
    // is therefore its own gray level.
    for (std::uint32_t i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c)
            p[54 + 4 * i + c] = static_cast<std::uint8_t>(i);
    for (std::uint32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = 0; x < kWidth; ++x)
            p[offset + y * kGrayRowSize + x] = Gray(x, y);
    return file;
}

// Gives one converter run: the options passed on its command line and the dot rows expected back.
struct Case {
    int algorithm;
    bool printer;
    float threshold;
    float randomFactor;
    bool whiteLightGrey;
    // Each row holds four stored bytes; the leftmost dot is the top bit of byte 0.
    std::uint8_t rows[kHeight][kDotRowSize];  // as stored, bottom row first
};

// Printed by dither_reference.py.
// clang-format off
const Case kCases[] = {
    {0, false, 127.5f, 10.0f, true, {{0x70, 0xE0, 0x00, 0x00}, {0x88, 0xE0, 0x00, 0x00}, {0x26, 0x40, 0x00, 0x00}, {0xA0, 0x60, 0x00, 0x00}, {0xE1, 0xE0, 0x00, 0x00}, {0xC1, 0xE0, 0x00, 0x00}}},
    {0, true, 100.0f, 10.0f, false, {{0x40, 0x00, 0x00, 0x00}, {0x00, 0x80, 0x00, 0x00}, {0x04, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x00, 0x00}}},
    {1, false, 127.5f, 10.0f, true, {{0x78, 0x80, 0x00, 0x00}, {0x8A, 0xC0, 0x00, 0x00}, {0x27, 0x40, 0x00, 0x00}, {0xA2, 0x40, 0x00, 0x00}, {0x6C, 0x40, 0x00, 0x00}, {0xA3, 0x40, 0x00, 0x00}}},
    {2, false, 127.5f, 10.0f, true, {{0x50, 0x40, 0x00, 0x00}, {0xAA, 0xA0, 0x00, 0x00}, {0x04, 0x40, 0x00, 0x00}, {0xAA, 0x60, 0x00, 0x00}, {0x51, 0x40, 0x00, 0x00}, {0xA2, 0xA0, 0x00, 0x00}}},
    {2, false, 200.0f, 10.0f, false, {{0x54, 0x40, 0x00, 0x00}, {0xAA, 0xE0, 0x00, 0x00}, {0x45, 0x40, 0x00, 0x00}, {0xAE, 0x60, 0x00, 0x00}, {0x55, 0x40, 0x00, 0x00}, {0xB3, 0xE0, 0x00, 0x00}}},
    {3, false, 127.5f, 10.0f, true, {{0x50, 0x40, 0x00, 0x00}, {0xAA, 0xA0, 0x00, 0x00}, {0x04, 0x40, 0x00, 0x00}, {0xAA, 0x20, 0x00, 0x00}, {0x51, 0x40, 0x00, 0x00}, {0xA2, 0xA0, 0x00, 0x00}}},
    {3, false, 127.5f, 40.0f, false, {{0x50, 0x40, 0x00, 0x00}, {0xAA, 0xA0, 0x00, 0x00}, {0x04, 0x40, 0x00, 0x00}, {0xAE, 0x20, 0x00, 0x00}, {0x11, 0x40, 0x00, 0x00}, {0xA2, 0xA0, 0x00, 0x00}}},
    {4, false, 127.5f, 10.0f, true, {{0x68, 0xA0, 0x00, 0x00}, {0x89, 0xA0, 0x00, 0x00}, {0x26, 0x40, 0x00, 0x00}, {0x92, 0x40, 0x00, 0x00}, {0xA9, 0x40, 0x00, 0x00}, {0xA2, 0xC0, 0x00, 0x00}}},
    {4, true, 127.5f, 10.0f, false, {{0x48, 0x40, 0x00, 0x00}, {0x42, 0x40, 0x00, 0x00}, {0x22, 0x40, 0x00, 0x00}, {0x22, 0x20, 0x00, 0x00}, {0x44, 0x40, 0x00, 0x00}, {0x42, 0x40, 0x00, 0x00}}},
    {5, false, 127.5f, 10.0f, true, {{0x68, 0xC0, 0x00, 0x00}, {0x88, 0xC0, 0x00, 0x00}, {0x26, 0x40, 0x00, 0x00}, {0x95, 0x40, 0x00, 0x00}, {0x54, 0xA0, 0x00, 0x00}, {0xA1, 0x40, 0x00, 0x00}}},
    {5, true, 127.5f, 10.0f, false, {{0x40, 0x80, 0x00, 0x00}, {0x08, 0xA0, 0x00, 0x00}, {0x26, 0x40, 0x00, 0x00}, {0x08, 0x00, 0x00, 0x00}, {0xA1, 0x40, 0x00, 0x00}, {0x12, 0x00, 0x00, 0x00}}},
};
// clang-format on

std::string Describe(const Case& c)
{
    char text[128];
    std::snprintf(text, sizeof text, "algorithm %d, %s, threshold %.1f, random factor %.1f, white light grey %s",
                  c.algorithm, c.printer ? "printer" : "screen", double{c.threshold}, double{c.randomFactor},
                  c.whiteLightGrey ? "on" : "off");
    // Copies the snprintf result into a std::string for SCOPED_TRACE, so a failing case names its
    // options.
    return text;
}

// Writes the gray BMP once. Each case then converts it and compares the 1-bit result byte for
// byte.
TEST(DitherExact, EveryAlgorithmGivesTheReferenceDots)
{
    test::TempDir dir;
    const auto input = dir.File("gray.bmp");
    test::WriteFile(input, GrayBmp());
    for (const Case& c : kCases) {
        SCOPED_TRACE(Describe(c));
        // Every case writes the same output path, so each run replaces the last one's file.
        const auto output = dir.File("dots.bmp");
        char options[160];
        // The leading and trailing spaces join the options to the program path before them and to
        // the format option after them. %.1f writes 127.5 exactly.
        std::snprintf(options, sizeof options,
                      " --dither %d --destination %s --threshold %.1f --random-factor %.1f --white-light-grey %s ",
                      c.algorithm, c.printer ? "printer" : "screen", double{c.threshold}, double{c.randomFactor},
                      c.whiteLightGrey ? "on" : "off");
        std::string command = LUMY_CONVERT_PATH;
        command += options;
        // Each path is wrapped in single quotes, so the shell passes it as one word.
        for (const std::string& part :
             {std::string("-f win-bmp '"), input.string(), std::string("' '"), output.string(), std::string("'")})
            command += part;
        std::string said;
        // A nonzero exit status fails this case and prints whatever the converter wrote.
        ASSERT_EQ(test::Run(command, &said), 0) << said;

        const std::vector<std::uint8_t> file = test::ReadFile(output);
        // 62 bytes covers both headers (54) plus two 4-byte table entries, which is everything
        // read before the dots.
        ASSERT_GE(file.size(), 62u);
        const std::uint8_t* p = file.data();
        ASSERT_EQ(GetU32Le(p + 18), kWidth);
        ASSERT_EQ(GetU32Le(p + 22), kHeight);
        ASSERT_EQ(GetU16Le(p + 28), 1);
        // The saved table keeps the program's order: white first, then black.
        const std::vector<std::uint8_t> table(p + 54, p + 62);
        // Entry 0 is white and entry 1 is black, so a set bit in the rows means a black dot.
        EXPECT_EQ(table, (std::vector<std::uint8_t>{255, 255, 255, 0, 0, 0, 0, 0}));
        const std::uint32_t offset = GetU32Le(p + 10);
        // The file must end exactly after 6 rows of 4 bytes, with nothing after the dots.
        ASSERT_EQ(file.size(), offset + kDotRowSize * kHeight);
        for (std::uint32_t y = 0; y < kHeight; ++y) {
            // Each whole stored row, padding included, is compared, and a mismatch names the row.
            const std::vector<std::uint8_t> row(p + offset + y * kDotRowSize, p + offset + (y + 1) * kDotRowSize);
            EXPECT_EQ(row, std::vector<std::uint8_t>(c.rows[y], c.rows[y] + kDotRowSize)) << "row " << y;
        }
    }
}

}  // namespace
