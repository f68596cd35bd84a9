// The Windows and OS/2 bitmap writers and the Sun PM writer: headers byte for
// byte, and every file read back by a peer (our own parse for Sun PM).
#include <gtest/gtest.h>

#include <cstring>

#include "export/writers.h"
#include "image/endian.h"
#include "tests/writer_fixtures.h"

namespace {

using test::Rgb;

// Every test works through the shared Record() that SetImage and ChangePicture change, so
// resetting it before and after each test keeps one test's image out of the next.
class BmpSunPmWriterTest : public ::testing::Test {
protected:
    void SetUp() override { test::ResetProgramState(); }
    void TearDown() override { test::ResetProgramState(); }
    // Each test gets its own directory; dir.File names paths inside it.
    test::TempDir dir;
};

TEST_F(BmpSunPmWriterTest, OneByOneOneBitWindowsBmpIs66Bytes)
{
    // A 1 × 1 image of depth 1 with a white, black table whose only pixel is index 1.
    test::SetImage(1, 1, 1, {{255, 255, 255}, {0, 0, 0}}, [](auto, auto) { return 1u; });
    // Both counts are set to 2 so that bytes 46 to 53 of the file can be checked against the
    // record's own values.
    test::ChangePicture([](Picture& picture) {
        picture.header.cclrUsed = 2;
        picture.header.cclrImportant = 2;
    });
    const auto path = dir.File("one.bmp");
    ASSERT_EQ(WriteWindowsBmp(Record().View(), path), 0);
    // Sizes add up as 14 file header + 40 info header + 2 × 4 table bytes = 62, then one row of
    // one bit padded to 4 bytes gives 66; index 1 in the top bit is 0x80, and 3125 is 0x0C35,
    // stored low byte first.
    const std::vector<std::uint8_t> expected = {
        'B',  'M',  66,  0, 0,    0,           // signature, file size
        0,    0,    0,   0,                    // reserved
        62,   0,    0,   0,                    // pixel offset 54 + 8
        40,   0,    0,   0,                    // info header size
        1,    0,    0,   0, 1,    0,    0, 0,  // width, height
        1,    0,    1,   0,                    // planes, bits
        0,    0,    0,   0,                    // compression
        4,    0,    0,   0,                    // image size
        0x35, 0x0C, 0,   0, 0x35, 0x0C, 0, 0,  // 3125 pixels per metre
        2,    0,    0,   0, 2,    0,    0, 0,  // colours used, important
        255,  255,  255, 0, 0,    0,    0, 0,  // table: white, black
        0x80, 0,    0,   0,                    // the set bit, padded row
    };
    EXPECT_EQ(test::ReadFile(path), expected);
}

TEST_F(BmpSunPmWriterTest, OffsetsAndSizesByDepth)
{
    // Expected offsets are header bytes plus table bytes: Windows 14 + 40 + 4 per entry, OS/2 14 +
    // 12 + 3 per entry; for 8 bits that is 54 + 1024 = 1078 and 26 + 768 = 794.
    struct Case {
        std::uint16_t bits;
        std::uint32_t winOffset;
        std::uint32_t os2Offset;
    };
    for (const Case c : {Case{24, 54, 26}, Case{8, 1078, 794}, Case{4, 118, 74}, Case{1, 62, 32}}) {
        SCOPED_TRACE(c.bits);
        // 24-bit pictures carry no table; the others get the depth's full 2^bits entries.
        const std::size_t entries = c.bits == 24 ? 0 : (1u << c.bits);
        test::SetImage(5, 3, c.bits, test::DistinctColors(static_cast<unsigned>(entries), true),
                       [](std::uint32_t x, std::uint32_t y) { return x + 7 * y; });
        // The pixel area is three rows of RowSize bytes, so a file of exactly offset + pixels
        // holds nothing else.
        const std::uint64_t pixels = RowSize(5, c.bits) * 3;
        ASSERT_EQ(WriteWindowsBmp(Record().View(), dir.File("w.bmp")), 0);
        ASSERT_EQ(WriteOs2Bmp(Record().View(), dir.File("o.bmp")), 0);
        const auto win = test::ReadFile(dir.File("w.bmp"));
        const auto os2 = test::ReadFile(dir.File("o.bmp"));
        ASSERT_EQ(win.size(), c.winOffset + pixels);
        ASSERT_EQ(os2.size(), c.os2Offset + pixels);
        // Offsets 2 and 10 of the file header hold the file size and the pixel offset in both
        // formats.
        EXPECT_EQ(GetU32Le(&win[2]), win.size());
        EXPECT_EQ(GetU32Le(&win[10]), c.winOffset);
        EXPECT_EQ(GetU32Le(&os2[2]), os2.size());
        EXPECT_EQ(GetU32Le(&os2[10]), c.os2Offset);
        // The 12-byte OS/2 header keeps width, height and depth as 16-bit fields at 18, 20 and 24,
        // with planes at 22.
        EXPECT_EQ(GetU32Le(&os2[14]), 12u);
        EXPECT_EQ(GetU16Le(&os2[18]), 5u);
        EXPECT_EQ(GetU16Le(&os2[20]), 3u);
        EXPECT_EQ(GetU16Le(&os2[24]), c.bits);
        // Rows exactly as held in memory, padding included.
        EXPECT_EQ(0, std::memcmp(&win[c.winOffset], Record().picture().bits.data(), pixels));
        EXPECT_EQ(0, std::memcmp(&os2[c.os2Offset], Record().picture().bits.data(), pixels));
    }
}

TEST_F(BmpSunPmWriterTest, WindowsHeaderCarriesTheRecordsFields)
{
    // 2 × 2, depth 8, pixel index x + 2y, so the table has far more entries than pixels use.
    test::SetImage(2, 2, 8, test::DistinctColors(256, false), [](auto x, auto y) { return x + 2 * y; });
    test::ChangePicture([](Picture& picture) {
        picture.header.cclrUsed = 256;
        picture.header.cclrImportant = 64;
    });
    ASSERT_EQ(WriteWindowsBmp(Record().View(), dir.File("g.bmp")), 0);
    const auto bytes = test::ReadFile(dir.File("g.bmp"));
    // Offsets 46 and 50 are the info header's colours-used and colours-important fields (14 + 32
    // and 14 + 36).
    EXPECT_EQ(GetU32Le(&bytes[46]), 256u);
    EXPECT_EQ(GetU32Le(&bytes[50]), 64u);
    // Entry 3 of the table: blue, green, red, 0.
    const Rgb c = test::DistinctColors(256, false)[3];
    // The table starts at 54 and Windows entries are 4 bytes, so entry 3 begins at 54 + 12.
    EXPECT_EQ(bytes[54 + 12], c.b);
    EXPECT_EQ(bytes[54 + 13], c.g);
    EXPECT_EQ(bytes[54 + 14], c.r);
    EXPECT_EQ(bytes[54 + 15], 0);
}

TEST_F(BmpSunPmWriterTest, ATableShorterThanTheDepthIsPaddedWithBlack)
{
    // Depth 8 but a one-entry table, so the writer must supply the other 255 entries itself.
    test::SetImage(2, 1, 8, {{10, 20, 30}}, [](auto, auto) { return 0u; });
    ASSERT_EQ(WriteOs2Bmp(Record().View(), dir.File("o.bmp")), 0);
    const auto bytes = test::ReadFile(dir.File("o.bmp"));
    // 794 header and table bytes for depth 8 in OS/2 form, plus one row of two pixels padded to 4
    // bytes.
    ASSERT_EQ(bytes.size(), 794u + 4);
    // OS/2 entries are 3 bytes, blue first: entry 0 is 30, 20, 10 at 26 to 28, entry 1 starts at
    // 29, and 793 is the last byte of entry 255.
    EXPECT_EQ(bytes[26], 30);
    EXPECT_EQ(bytes[28], 10);
    EXPECT_EQ(bytes[29], 0);
    EXPECT_EQ(bytes[793], 0);
}

TEST_F(BmpSunPmWriterTest, UnsupportedDepthWritesNothing)
{
    // Depth 2 is a depth none of the three writers accept, and each must answer -3.
    test::SetImage(4, 2, 2, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, [](auto, auto) { return 0u; });
    const auto existing = dir.File("keep.bmp");
    // A file already in place shows that a refused write leaves it as it was, neither truncated
    // nor replaced.
    test::WriteFile(existing, {1, 2, 3});
    for (auto* writer : {&WriteWindowsBmp, &WriteOs2Bmp, &WriteSunPm}) {
        EXPECT_EQ(writer(Record().View(), dir.File("new.bmp")), -3);
        EXPECT_EQ(writer(Record().View(), existing), -3);
        EXPECT_FALSE(std::filesystem::exists(dir.File("new.bmp")));
        EXPECT_EQ(test::ReadFile(existing), (std::vector<std::uint8_t>{1, 2, 3}));
    }
    // The listing shows no other file, temporary or otherwise, was left in the directory.
    EXPECT_EQ(test::DirectoryNames(dir.path()), std::vector<std::string>{"keep.bmp"});
}

TEST_F(BmpSunPmWriterTest, Os2BmpRefusesSizesBeyondSixteenBits)
{
    // 70000 does not fit the 16-bit width of the OS/2 12-byte header, while the Windows header's
    // 32-bit width takes it.
    test::SetImage(70000, 1, 1, {{255, 255, 255}, {0, 0, 0}}, [](auto, auto) { return 0u; });
    EXPECT_EQ(WriteOs2Bmp(Record().View(), dir.File("wide.bmp")), -3);
    EXPECT_FALSE(std::filesystem::exists(dir.File("wide.bmp")));
    EXPECT_EQ(WriteWindowsBmp(Record().View(), dir.File("wide.bmp")), 0);
}

TEST_F(BmpSunPmWriterTest, PeerReadsBothBitmapsBackForEveryDepth)
{
    if (!test::HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    struct Case {
        std::uint16_t bits;
        unsigned colors;
    };
    // The cases include tables shorter than the depth allows (3 of 16, 17 of 256) as well as full
    // ones.
    for (const Case c : {Case{1, 2}, Case{4, 3}, Case{4, 16}, Case{8, 17}, Case{8, 256}, Case{24, 0}}) {
        SCOPED_TRACE(c.bits);
        test::SetImage(13, 7, c.bits, test::DistinctColors(c.colors, false), [&](std::uint32_t x, std::uint32_t y) {
            // For 24 bits the value packs red, green and blue from the high byte down, each
            // product staying below 256 for 13 × 7; otherwise it is an index kept below the colour
            // count, and max keeps the divisor nonzero.
            return c.bits == 24 ? (x * 19) << 16 | (y * 31) << 8 | (x * y) : (x * 3 + y * 5) % std::max(c.colors, 1u);
        });
        if (c.bits == 1) {  // the BMP writers carry the 1-bit table as it is
            test::ChangePicture([](Picture& picture) {
                // RGB2 fields run blue first, so entry 0 is white and entry 1 black.
                picture.colors[0] = RGB2{255, 255, 255, 0};
                picture.colors[1] = RGB2{0, 0, 0, 0};
            });
        }
        // The expected RGB comes from the in-memory image once and serves both writers.
        const auto expected = test::ImageSideRgb();
        for (auto* writer : {&WriteWindowsBmp, &WriteOs2Bmp}) {
            const auto path = dir.File("peer.bmp");
            ASSERT_EQ(writer(Record().View(), path), 0);
            int w = 0, h = 0;
            // PeerRgb decodes the written file with ImageMagick and also reports its size.
            EXPECT_EQ(test::PeerRgb(path, &w, &h), expected);
            EXPECT_EQ(w, 13);
            EXPECT_EQ(h, 7);
        }
    }
}

// The Sun PM file of a 3 × 2 gray image: header, 6 pixel bytes, the comment.
TEST_F(BmpSunPmWriterTest, SunPmThreeByTwoGrayIs61Bytes)
{
    // A full gray ramp makes gray level equal index, so the written bytes can be read as the
    // indices themselves.
    std::vector<Rgb> gray;
    for (unsigned i = 0; i < 256; ++i)
        gray.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i)});
    // Index 10y + x + 1; the expected bytes show the row with y = 0 written first.
    test::SetImage(3, 2, 8, gray, [](std::uint32_t x, std::uint32_t y) { return 10 * y + x + 1; });
    const auto path = dir.File("g.pm");
    ASSERT_EQ(WriteSunPm(Record().View(), path), 0);
    // Seven big-endian 32-bit words make a 28-byte header, then 3 × 2 unpadded pixel bytes.
    std::vector<std::uint8_t> expected = {
        'V', 'I', 'E', 'W', 0,  0,  0, 1,  // magic, 1
        0,   0,   0,   2,   0,  0,  0, 3,  // rows, columns
        0,   0,   0,   1,   0,  0,  0, 1,  // 1, 1
        0,   0,   0,   27,                 // comment length
        1,   2,   3,   11,  12, 13,        // top row first, no padding
    };
    // 27 is the length of this text including its newline, matching the length word above.
    const std::string comment = "Converted by Morvenix Lumy\n";
    expected.insert(expected.end(), comment.begin(), comment.end());
    EXPECT_EQ(test::ReadFile(path), expected);
    // 28 + 6 + 27 = 61.
    EXPECT_EQ(expected.size(), 61u);
}

TEST_F(BmpSunPmWriterTest, SunPmWritesTheGrayLevelOfColourImages)
{
    // Pure red 76, pure green 150, pure blue 28, white 255, black 0.
    test::SetImage(5, 1, 24, {}, [](std::uint32_t x, std::uint32_t) {
        // Pixels of a 24-bit image are given as 0xRRGGBB.
        const std::uint32_t pixels[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0};
        return pixels[x];
    });
    ASSERT_EQ(WriteSunPm(Record().View(), dir.File("c.pm")), 0);
    auto bytes = test::ReadFile(dir.File("c.pm"));
    // 28 header bytes, one byte per pixel for five pixels, and the 27-byte comment.
    ASSERT_EQ(bytes.size(), 28u + 5 + 27);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 28, bytes.begin() + 33),
              (std::vector<std::uint8_t>{76, 150, 28, 255, 0}));

    // 1-bit: 0 white, 1 black, whatever the table says; 4-bit through its table.
    test::SetImage(2, 1, 1, {{9, 9, 9}, {9, 9, 9}}, [](std::uint32_t x, std::uint32_t) { return x; });
    ASSERT_EQ(WriteSunPm(Record().View(), dir.File("b.pm")), 0);
    bytes = test::ReadFile(dir.File("b.pm"));
    EXPECT_EQ(bytes[28], 255);
    EXPECT_EQ(bytes[29], 0);
    // Index 1 of a 4-bit table is pure red, which must give the same 76 as red in a 24-bit image.
    test::SetImage(1, 1, 4, {{0, 0, 0}, {255, 0, 0}}, [](auto, auto) { return 1u; });
    ASSERT_EQ(WriteSunPm(Record().View(), dir.File("n.pm")), 0);
    EXPECT_EQ(test::ReadFile(dir.File("n.pm"))[28], 76);
}

}  // namespace
