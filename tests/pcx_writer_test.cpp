// The PCX writer: the header and palette byte for byte, black first, the
// plane layout by colour count, run-length lines, and pcxtoppm reading back.
#include <gtest/gtest.h>

#include <cstdint>

#include "export/pcx_rle.h"
#include "export/writers.h"
#include "image/endian.h"
#include "tests/writer_fixtures.h"

namespace {

using test::Rgb;

// Gathers every byte put into it, in order, so one encoded line can be compared whole as a vector.
struct ByteSink {
    std::vector<std::uint8_t> bytes;
    void Put(std::uint8_t b) { bytes.push_back(b); }
};

std::vector<std::uint8_t> EncodeLine(const std::vector<std::uint8_t>& line)
{
    ByteSink sink;
    EncodePcxLine(sink, line.data(), static_cast<std::uint32_t>(line.size()));
    return sink.bytes;
}

// Program state is reset both before and after each test, so an image set by one test never
// reaches the next; each test also gets its own temporary directory for the files it writes.
class PcxWriterTest : public ::testing::Test {
protected:
    void SetUp() override { test::ResetProgramState(); }
    void TearDown() override { test::ResetProgramState(); }
    test::TempDir dir;
};

TEST(PcxRunLength, Examples)
{
    // A run is a count byte (0xC0 plus a count of 1 to 63) followed by the value. Here three zeros
    // become C3 00, and the lone 0xC5 must still be written as C1 C5 because it would otherwise
    // read as a count; 0x12 passes through as is.
    EXPECT_EQ(EncodeLine({0x00, 0x00, 0x00, 0xC5, 0x12}), (std::vector<std::uint8_t>{0xC3, 0x00, 0xC1, 0xC5, 0x12}));
    // 64 zeros exceed the 63-byte limit of a run: they become a full run FF 00, then the
    // sixty-fourth zero as a plain byte.
    EXPECT_EQ(EncodeLine(std::vector<std::uint8_t>(64, 0)), (std::vector<std::uint8_t>{0xFF, 0x00, 0x00}));
    EXPECT_EQ(EncodeLine(std::vector<std::uint8_t>(63, 0xC0)), (std::vector<std::uint8_t>{0xFF, 0xC0}));
    // 0xBF is below 0xC0 and is written as is; 0xC0 is not, so it gets a count of 1.
    EXPECT_EQ(EncodeLine({0xBF, 0xC0}), (std::vector<std::uint8_t>{0xBF, 0xC1, 0xC0}));
    EXPECT_EQ(EncodeLine({7}), (std::vector<std::uint8_t>{7}));
}

// A 128-byte header plus one encoded line: the single pixel at 1 bit still fills a whole byte.
TEST_F(PcxWriterTest, OneWhitePixelIs129Bytes)
{
    test::SetImage(1, 1, 24, {}, [](auto, auto) { return 0xFFFFFFu; });
    ASSERT_EQ(WritePcx(Record().View(), dir.File("w.pcx")), 0);
    std::vector<std::uint8_t> expected(128, 0);
    // Manufacturer 10, version 5, run-length encoding, 1 bit per pixel, a 0..0 window, and 1 in
    // the two resolution fields.
    const std::uint8_t start[] = {10, 5, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0};
    std::copy(std::begin(start), std::end(start), expected.begin());
    for (int i = 19; i < 64; ++i)  // black, white, then white for the unused entries
        expected[i] = 0xFF;
    expected[65] = 1;          // planes
    expected[66] = 1;          // bytes per line
    expected[68] = 1;          // palette information
    // The pixel's set bit is the top bit, 0x80, which is below 0xC0 and so needs no count byte.
    expected.push_back(0x80);  // white is index 1
    EXPECT_EQ(test::ReadFile(dir.File("w.pcx")), expected);
}

// Read from the header: bits per pixel at byte 3, planes at 65, and the little-endian bytes per
// line at 66.
struct Layout {
    int bits, planes, lineBytes;
    bool trailingPalette;
};

Layout ReadLayout(const std::vector<std::uint8_t>& f)
{
    // A trailing palette is the marker 12 followed by 768 palette bytes at the file's end, and it
    // is only counted for 8-bit files; the size check keeps the index inside the file.
    const bool palette = f.size() > 769 && f[f.size() - 769] == 12 && f[3] == 8;
    return {f[3], f[65], GetU16Le(&f[66]), palette};
}

TEST_F(PcxWriterTest, PlanesFollowTheColourCountAfterBlackIsPutFirst)
{
    struct Case {
        unsigned colors;
        bool withBlack;
        Layout layout;
    };
    // Black is added when the image lacks it. For example, 4 colours without black become 5, which
    // needs 3 planes; 16 without black become 17, which forces 8 bits, one plane and the trailing
    // palette. Lines are 2 bytes for 9 pixels at 1 bit and 9 bytes at 8 bits.
    const Case cases[] = {
        {2, true, {1, 1, 2, false}}, {3, true, {1, 2, 2, false}},   {4, false, {1, 3, 2, false}},
        {8, true, {1, 3, 2, false}}, {16, true, {1, 4, 2, false}},  {16, false, {8, 1, 9, true}},
        {17, true, {8, 1, 9, true}}, {256, false, {8, 1, 9, true}}, {256, true, {8, 1, 9, true}},
    };
    // Layouts are checked whether or not the tool exists; only the pixel comparison needs it.
    const bool peer = test::HaveTool("pcxtoppm");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.colors << " colours, black " << c.withBlack);
        const auto table = test::DistinctColors(c.colors, c.withBlack);
        // 9 pixels a row: 1-bit lines of 2 bytes with 7 spare bits, 8-bit lines of 9.
        test::SetImage(9, 30, 8, table, [&](std::uint32_t x, std::uint32_t y) { return (x + 9 * y) % c.colors; });
        ASSERT_EQ(WritePcx(Record().View(), dir.File("c.pcx")), 0);
        const auto f = test::ReadFile(dir.File("c.pcx"));
        const Layout l = ReadLayout(f);
        EXPECT_EQ(l.bits, c.layout.bits);
        EXPECT_EQ(l.planes, c.layout.planes);
        EXPECT_EQ(l.lineBytes, c.layout.lineBytes);
        EXPECT_EQ(l.trailingPalette, c.layout.trailingPalette);
        // Black is entry 0 whenever there was room for it.
        const bool blackFirst = c.withBlack || c.colors < 256;
        // The header palette starts at byte 16; an 8-bit file's palette is the last 768 bytes.
        const std::uint8_t* first = l.trailingPalette ? &f[f.size() - 768] : &f[16];
        // With 256 colours and no black there is no free entry, so entry 0 is expected not to be
        // black.
        EXPECT_EQ(blackFirst, first[0] == 0 && first[1] == 0 && first[2] == 0);
        if (peer) {
            int w = 0, h = 0;
            EXPECT_EQ(test::NetpbmRgb("pcxtoppm", dir.File("c.pcx"), &w, &h), test::ImageSideRgb());
            EXPECT_EQ(w, 9);
            EXPECT_EQ(h, 30);
        }
    }
    // The skip comes after the loop so the layout checks above still count.
    if (!peer)
        GTEST_SKIP() << "pcxtoppm is not installed: the layouts were checked, the pixels not";
}

TEST_F(PcxWriterTest, PaletteEntriesPastTheColourCountAreWhite)
{
    // The pixels use indices 0, 7 and 14, so only 3 of the 20 table colours appear; the planes
    // follow the colours used, not the table's size.
    test::SetImage(3, 1, 8, test::DistinctColors(20, false), [](std::uint32_t x, std::uint32_t) { return x * 7; });
    ASSERT_EQ(WritePcx(Record().View(), dir.File("p.pcx")), 0);
    const auto f = test::ReadFile(dir.File("p.pcx"));
    // 3 colours and black: 4 colours, 2 planes; header entries 4 to 15 white.
    EXPECT_EQ(f[65], 2);
    // Entries 4 to 15 occupy bytes 28 to 63.
    for (int i = 16 + 3 * 4; i < 64; ++i)
        EXPECT_EQ(f[i], 0xFF) << i;
    EXPECT_EQ(f[16], 0);

    // 20 colours and black at 8 bits: a line of 20 bytes, the 256-entry palette padded with white.
    test::SetImage(20, 1, 8, test::DistinctColors(20, false), [](std::uint32_t x, std::uint32_t) { return x; });
    ASSERT_EQ(WritePcx(Record().View(), dir.File("q.pcx")), 0);
    const auto g = test::ReadFile(dir.File("q.pcx"));
    ASSERT_EQ(g[3], 8);
    EXPECT_EQ(GetU16Le(&g[66]), 20);
    const std::size_t palette = g.size() - 768;
    EXPECT_EQ(g[palette - 1], 12);
    // Entries 21 to 255 come after the 21 used ones.
    for (std::size_t i = palette + 3 * 21; i < g.size(); ++i)
        EXPECT_EQ(g[i], 0xFF);
}

// The lines of a 1-plane PCX file, run-length decoding undone.
std::vector<std::vector<std::uint8_t>> DecodedLines(const std::vector<std::uint8_t>& f, std::size_t lineBytes,
                                                    std::size_t lines)
{
    // Decoding starts after the 128-byte header and stops once the requested bytes are out. A
    // count byte with nothing after it is kept as a plain byte.
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 128; i < f.size() && bytes.size() < lineBytes * lines;) {
        const std::uint8_t b = f[i++];
        if (b >= 0xC0 && i < f.size())
            bytes.insert(bytes.end(), b & 0x3F, f[i++]);
        else
            bytes.push_back(b);
    }
    std::vector<std::vector<std::uint8_t>> out;
    // Only whole lines are kept, so a short file yields fewer lines, which the size assertion
    // below catches.
    for (std::size_t y = 0; y < lines && (y + 1) * lineBytes <= bytes.size(); ++y)
        out.emplace_back(bytes.begin() + y * lineBytes, bytes.begin() + (y + 1) * lineBytes);
    return out;
}

TEST_F(PcxWriterTest, OneBitLinesOfNinePixelsHaveTheirSevenPadBitsClear)
{
    // Whole lines of each colour, a line of both and the program's 1-bit
    // image: whichever colour the set bits stand for, the 7 bits after the
    // ninth pixel are 0.
    const auto stripes = [](std::uint32_t x, std::uint32_t y) { return y < 2 ? y : (x + y) % 2; };
    // The two-colour image is written once from 8 bits and once from 1 bit; both must come out as
    // 1-bit lines.
    for (const std::uint16_t bits : {8, 1}) {
        SCOPED_TRACE(bits);
        test::SetImage(9, 4, bits, test::DistinctColors(2, true), stripes);
        if (bits == 1)  // whatever the rows hold beyond the ninth pixel is not written
            test::ChangePicture([](Picture& picture) {
                for (std::uint32_t y = 0; y < 4; ++y)
                    picture.bits.data()[y * 4 + 1] |= 0x7F;
            });
        ASSERT_EQ(WritePcx(Record().View(), dir.File("nine.pcx")), 0);
        const auto f = test::ReadFile(dir.File("nine.pcx"));
        const Layout l = ReadLayout(f);
        ASSERT_EQ(l.bits, 1);
        ASSERT_EQ(l.planes, 1);
        ASSERT_EQ(l.lineBytes, 2);
        const auto lines = DecodedLines(f, 2, 4);
        ASSERT_EQ(lines.size(), 4u);
        // One plain line is all set bits (8 in the first byte, 1 in the second), the other none.
        const std::vector<std::uint8_t> allSet{0xFF, 0x80}, noneSet{0, 0};
        // Either colour may be the one written as set bits, so both orders are accepted.
        EXPECT_TRUE((lines[0] == allSet && lines[1] == noneSet) || (lines[0] == noneSet && lines[1] == allSet));
        for (std::size_t y = 0; y < lines.size(); ++y)
            EXPECT_EQ(lines[y][1] & 0x7F, 0) << "line " << y;
    }
}

TEST_F(PcxWriterTest, OneBitImagesAndOtherDepthsReadBack)
{
    if (!test::HaveTool("pcxtoppm"))
        GTEST_SKIP() << "pcxtoppm is not installed";
    struct Case {
        std::uint16_t bits;
        unsigned colors;
    };
    for (const Case c : {Case{1, 2}, Case{4, 3}, Case{4, 16}, Case{8, 17}, Case{8, 256}, Case{24, 100}}) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.colors << " colours");
        const auto table = test::DistinctColors(c.colors, false);
        test::SetImage(45, 17, c.bits, c.bits == 24 ? std::vector<Rgb>{} : table,
                       [&](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
                           // Each colour runs for 3 pixels along a row and shifts by 5 from row to
                           // row.
                           const unsigned i = (x / 3 + y * 5) % c.colors;
                           if (c.bits == 24)
                               return (std::uint32_t{table[i].r} << 16) | (table[i].g << 8) | table[i].b;
                           return i;
                       });
        if (c.bits == 1)  // a 1-bit table is not consulted: 0 white, 1 black
            test::ChangePicture([](Picture& picture) { picture.colors[0] = RGB2{0, 0, 255, 0}; });
        ASSERT_EQ(WritePcx(Record().View(), dir.File("r.pcx")), 0);
        int w = 0, h = 0;
        EXPECT_EQ(test::NetpbmRgb("pcxtoppm", dir.File("r.pcx"), &w, &h), test::ImageSideRgb());
    }
}

TEST_F(PcxWriterTest, RefusalsCreateNoFile)
{
    // Each of the 257 pixels has its own colour, one more than a palette holds.
    test::SetImage(257, 1, 24, {}, [](std::uint32_t x, std::uint32_t) { return x << 8; });
    EXPECT_EQ(WritePcx(Record().View(), dir.File("many.pcx")), -1);
    test::SetImage(3, 1, 32, {}, [](auto, auto) { return 0u; });
    EXPECT_EQ(WritePcx(Record().View(), dir.File("deep.pcx")), -3);
    // Neither refusal leaves a file behind, not even an empty one.
    EXPECT_TRUE(test::DirectoryNames(dir.path()).empty());
}

}  // namespace
