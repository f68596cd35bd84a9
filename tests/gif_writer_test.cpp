// The GIF writer: the header and colour map byte for byte, the LZW stream
// decoded here code by code (widths, clear codes, sub-block sizes), and the
// files read back by peers.
#include <gtest/gtest.h>

#include <cstdint>

#include "export/writers.h"
#include "image/endian.h"
#include "tests/writer_fixtures.h"

namespace {

using test::Rgb;

// What a GIF file holds, taken apart by a decoder that also notes every code
// with the width it was read at.
struct GifContents {
    std::string signature;
    int width = 0, height = 0, flags = 0, codeSize = 0;
    std::vector<Rgb> map;
    std::vector<std::size_t> subBlocks;
    std::vector<std::pair<int, int>> codes;  // code, width
    std::vector<int> nextCodeAtClear;        // decoder's next free code at each clear
    std::vector<std::uint8_t> indices;
    bool trailer = false;
    bool sawEnd = false;
};

// Fills the struct in file order: screen descriptor, global map, one image descriptor, the data
// sub-blocks joined into one buffer, then an LZW decode of that buffer that logs every code and
// its width; any early return leaves the later fields at their defaults.
GifContents ParseGif(const std::vector<std::uint8_t>& f)
{
    GifContents g;
    // Thirteen bytes is the signature plus the screen descriptor; anything shorter yields empty
    // contents.
    if (f.size() < 13)
        return g;
    g.signature.assign(f.begin(), f.begin() + 6);
    g.width = GetU16Le(&f[6]);
    g.height = GetU16Le(&f[8]);
    g.flags = f[10];
    std::size_t p = 13;
    // The low three flag bits give the map size, so flags 0x80 mean 2 entries and 0xF7 mean 256.
    const int mapSize = 2 << (g.flags & 7);
    // Stops early if the file ends partway through an entry, so the map can come back short.
    for (int i = 0; i < mapSize && p + 2 < f.size(); ++i, p += 3)
        g.map.push_back({f[p], f[p + 1], f[p + 2]});
    // Needs the ',' separator, its nine descriptor bytes and the code-size byte; image flags are
    // not read, so a local map is not expected.
    if (p + 11 > f.size() || f[p] != ',')
        return g;
    p += 10;  // separator, left, top, width, height, flags
    g.codeSize = f[p++];
    std::vector<std::uint8_t> data;
    // Reads length-prefixed sub-blocks until a zero length; a block that runs past the end is
    // clipped to the bytes present.
    while (p < f.size() && f[p] != 0) {
        const std::size_t n = f[p++];
        g.subBlocks.push_back(n);
        data.insert(data.end(), f.begin() + static_cast<long>(p),
                    f.begin() + static_cast<long>(std::min(p + n, f.size())));
        p += n;
    }
    // True only when the zero terminator and ';' are exactly the last two bytes.
    g.trailer = p + 2 == f.size() && f[p] == 0 && f[p + 1] == ';';

    // With code size 2: clear 4, end 5, first width 3, first free code 6.
    const int clear = 1 << g.codeSize, eoi = clear + 1;
    int width = g.codeSize + 1, next = clear + 2, prev = -1;
    std::vector<std::vector<std::uint8_t>> dict(4096);
    for (int i = 0; i < clear; ++i)
        dict[i] = {static_cast<std::uint8_t>(i)};
    std::size_t bit = 0;
    // Codes are packed least significant bit first; the loop stops when fewer than width bits
    // remain, so the padding bits at the end are ignored.
    while (bit + width <= data.size() * 8) {
        int code = 0;
        for (int b = 0; b < width; ++b, ++bit)
            code |= ((data[bit / 8] >> (bit % 8)) & 1) << b;
        g.codes.push_back({code, width});
        if (code == clear) {
            // Saved before the reset so a test can see how full the table was when the writer
            // cleared it.
            g.nextCodeAtClear.push_back(next);
            width = g.codeSize + 1;
            next = clear + 2;
            prev = -1;
            continue;
        }
        if (code == eoi) {
            g.sawEnd = true;
            break;
        }
        std::vector<std::uint8_t> entry;
        // The first code after a clear only emits its string and adds no table entry.
        if (prev < 0) {
            entry = dict[code];
        } else {
            if (code < next)
                entry = dict[code];
            else {
                entry = dict[prev];
                entry.push_back(dict[prev][0]);
            }
            // Once all 4096 codes are taken, no entries are added and the width stays as it is
            // until a clear.
            if (next < 4096) {
                dict[next] = dict[prev];
                dict[next].push_back(entry[0]);
                ++next;
            }
        }
        g.indices.insert(g.indices.end(), entry.begin(), entry.end());
        prev = code;
        // The width grows right after the entry that reaches 1 << width is added; at 9 bits,
        // taking code 511 makes next 512, so the following code is read at 10 bits, up to 12.
        if (next == (1 << width) && width < 12)
            ++width;
    }
    return g;
}

// Maps each decoded index through the global map; an index outside the map becomes {1, 2, 3} so
// the output keeps one pixel per index.
std::vector<std::uint8_t> ToRgb(const GifContents& g)
{
    std::vector<std::uint8_t> rgb;
    for (std::uint8_t i : g.indices) {
        const Rgb c = i < g.map.size() ? g.map[i] : Rgb{1, 2, 3};
        rgb.insert(rgb.end(), {c.r, c.g, c.b});
    }
    return rgb;
}

// A deterministic hash of the coordinates, so each run builds the same image with little
// repetition and the LZW table fills quickly.
std::uint32_t Noise(std::uint32_t x, std::uint32_t y)
{
    std::uint32_t v = x * 2654435761u ^ (y + 0x9E3779B9u) * 40503u;
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    return v ^ (v >> 15);
}

class GifWriterTest : public ::testing::Test {
protected:
    // State is reset on both sides so settings from one test never reach the next.
    void SetUp() override { test::ResetProgramState(); }
    void TearDown() override { test::ResetProgramState(); }
    test::TempDir dir;
};

TEST_F(GifWriterTest, OneWhitePixelIs35Bytes)
{
    // A 24-bit image holding a single colour, white.
    test::SetImage(1, 1, 24, {}, [](auto, auto) { return 0xFFFFFFu; });
    ASSERT_EQ(WriteGif(Record().View(), dir.File("w.gif")), 0);
    const std::vector<std::uint8_t> expected = {
        'G',  'I',  'F',  '8', '7', 'a', 1, 0, 1, 0,     // screen 1 × 1
        0x80, 0,    0,                                   // global map of 2, background 0
        0xFF, 0xFF, 0xFF, 0,   0,   0,                   // white, then an unused black
        0x2C, 0,    0,    0,   0,   1,   0, 1, 0, 0x00,  // image at 0, 0, 1 × 1
        2,                                               // code size
        2,    0x44, 0x01,                                // clear 4, pixel 0, end 5 at 3 bits
        0x00, 0x3B,
    };
    EXPECT_EQ(test::ReadFile(dir.File("w.gif")), expected);
}

TEST_F(GifWriterTest, MapSizeFlagsAndCodeSizeFollowTheColourCount)
{
    struct Case {
        unsigned colors;
        int flags;
        int codeSize;
    };
    // The middle three flag bits equal the low three, and the code size is the low bits plus one
    // with a floor of 2: 3 colours give map 4 (0x91) and size 2, 17 give map 32 (0xC4) and size 5,
    // 129 and 256 both give 256 and size 8.
    for (const Case c : {Case{2, 0x80, 2}, Case{3, 0x91, 2}, Case{5, 0xA2, 3}, Case{16, 0xB3, 4}, Case{17, 0xC4, 5},
                         Case{129, 0xF7, 8}, Case{256, 0xF7, 8}}) {
        SCOPED_TRACE(c.colors);
        const auto table = test::DistinctColors(c.colors, false);
        // The pixel value is x, so every colour index appears in each of the two rows.
        test::SetImage(c.colors, 2, 8, table, [](std::uint32_t x, std::uint32_t) { return x; });
        ASSERT_EQ(WriteGif(Record().View(), dir.File("c.gif")), 0);
        const GifContents g = ParseGif(test::ReadFile(dir.File("c.gif")));
        EXPECT_EQ(g.signature, "GIF87a");
        EXPECT_EQ(g.flags, c.flags);
        EXPECT_EQ(g.codeSize, c.codeSize);
        EXPECT_TRUE(g.sawEnd);
        EXPECT_TRUE(g.trailer);
        EXPECT_EQ(ToRgb(g), test::ImageSideRgb());
        // Map entries past the colour count are black.
        for (std::size_t i = c.colors; i < g.map.size(); ++i)
            EXPECT_EQ(g.map[i].r + g.map[i].g + g.map[i].b, 0);
    }
}

TEST_F(GifWriterTest, MoreThan256ColoursIsRefusedWithoutAFile)
{
    // Shifting x by 8 gives each of the 257 pixels its own 24-bit colour.
    test::SetImage(257, 1, 24, {}, [](std::uint32_t x, std::uint32_t) { return x << 8; });  // 257 colours
    EXPECT_EQ(WriteGif(Record().View(), dir.File("many.gif")), -1);
    // No file, not even a partial one, may be left behind on refusal.
    EXPECT_TRUE(test::DirectoryNames(dir.path()).empty());
}

TEST_F(GifWriterTest, OneBitImagesIgnoreTheirTable)
{
    // The table's green and red must not show up; the expected pixels are white for 0 and black
    // for 1.
    test::SetImage(9, 2, 1, {{0, 255, 0}, {255, 0, 0}}, [](std::uint32_t x, std::uint32_t y) { return (x + y) % 2; });
    ASSERT_EQ(WriteGif(Record().View(), dir.File("b.gif")), 0);
    const GifContents g = ParseGif(test::ReadFile(dir.File("b.gif")));
    EXPECT_EQ(ToRgb(g), test::ImageSideRgb());  // 0 white, 1 black
}

TEST_F(GifWriterTest, UnsupportedDepthsAreRefused)
{
    // A 16-bit depth is refused with its own code, -3, rather than the -1 used for too many
    // colours.
    test::SetImage(3, 3, 16, {}, [](auto, auto) { return 0u; });
    EXPECT_EQ(WriteGif(Record().View(), dir.File("d.gif")), -3);
    EXPECT_TRUE(test::DirectoryNames(dir.path()).empty());
}

// 256 colours of noise: the table fills again and again. Each time, the code
// that takes the last free code goes out at 12 bits, then a clear code at 12
// bits, and the width starts again at 9 bits.
TEST_F(GifWriterTest, FullTableSendsAClearAtTwelveBitsAndStartsOver)
{
    // 120000 pixels of noise, enough to fill the table several times over.
    test::SetImage(400, 300, 8, test::DistinctColors(256, false),
                   [](std::uint32_t x, std::uint32_t y) { return Noise(x, y) & 255; });
    ASSERT_EQ(WriteGif(Record().View(), dir.File("n.gif")), 0);
    const GifContents g = ParseGif(test::ReadFile(dir.File("n.gif")));
    ASSERT_EQ(g.codeSize, 8);
    ASSERT_TRUE(g.sawEnd);
    EXPECT_EQ(ToRgb(g), test::ImageSideRgb());

    ASSERT_GE(g.nextCodeAtClear.size(), 3u);
    // The first clear comes before any code, so the decoder's table is still fresh at 256 + 2.
    EXPECT_EQ(g.nextCodeAtClear[0], 258);  // the opening clear
    int midClears = 0;
    // Index 0 is the opening clear, so only later clears are checked.
    for (std::size_t i = 1; i < g.codes.size(); ++i) {
        if (g.codes[i].first != 256)
            continue;
        ++midClears;
        EXPECT_EQ(g.codes[i].second, 12);
        // The code that took code 4095 left at 12 bits, and the width must not grow past 12 before
        // the clear.
        EXPECT_EQ(g.codes[i - 1].second, 12);
        ASSERT_LT(i + 1, g.codes.size());
        EXPECT_EQ(g.codes[i + 1].second, 9);
    }
    EXPECT_GE(midClears, 2);
    for (std::size_t i = 1; i < g.nextCodeAtClear.size(); ++i)
        EXPECT_EQ(g.nextCodeAtClear[i], 4096);  // 3838 new strings since the last clear
    int widest = 0;
    for (const auto& code : g.codes)
        widest = std::max(widest, code.second);
    EXPECT_EQ(widest, 12);
}

TEST_F(GifWriterTest, DataComesInSubBlocksOf254Bytes)
{
    test::SetImage(200, 50, 8, test::DistinctColors(256, false),
                   [](std::uint32_t x, std::uint32_t y) { return Noise(x, y) & 255; });
    ASSERT_EQ(WriteGif(Record().View(), dir.File("p.gif")), 0);
    const GifContents g = ParseGif(test::ReadFile(dir.File("p.gif")));
    ASSERT_GE(g.subBlocks.size(), 3u);
    // Every sub-block except the last carries exactly 254 data bytes.
    for (std::size_t i = 0; i + 1 < g.subBlocks.size(); ++i)
        EXPECT_EQ(g.subBlocks[i], 254u);
    // The final block holds the remainder, between 1 and 254 bytes, and is never empty.
    EXPECT_GE(g.subBlocks.back(), 1u);
    EXPECT_LE(g.subBlocks.back(), 254u);
    EXPECT_TRUE(g.trailer);
}

TEST_F(GifWriterTest, PeersReadEveryDepthAndColourCountBack)
{
    if (!test::HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    struct Case {
        std::uint16_t bits;
        unsigned colors;
    };
    const bool netpbm = test::HaveTool("giftopnm");
    // Covers each supported depth, both small and full maps, and a 24-bit image that the writer
    // reduces to 200 colours.
    for (const Case c : {Case{1, 2}, Case{4, 3}, Case{4, 16}, Case{8, 2}, Case{8, 17}, Case{8, 256}, Case{24, 200}}) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.colors << " colours");
        const auto table = test::DistinctColors(c.colors, true);
        test::SetImage(37, 23, c.bits, c.bits == 24 ? std::vector<Rgb>{} : table,
                       [&](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
                           // Indices run diagonally, so adjacent pixels differ; for 24 bits the
                           // same table colour is packed as 0xRRGGBB.
                           const unsigned i = (x * 7 + y * 3) % c.colors;
                           if (c.bits == 24)
                               return (std::uint32_t{table[i].r} << 16) | (table[i].g << 8) | table[i].b;
                           return i;
                       });
        const auto path = dir.File("peer.gif");
        ASSERT_EQ(WriteGif(Record().View(), path), 0);
        int w = 0, h = 0;
        EXPECT_EQ(test::PeerRgb(path, &w, &h), test::ImageSideRgb());
        EXPECT_EQ(w, 37);
        EXPECT_EQ(h, 23);
        // giftopnm is a second reader that is used only when it is installed.
        if (netpbm) {
            EXPECT_EQ(test::NetpbmRgb("giftopnm", path, &w, &h), test::ImageSideRgb());
        }
    }
    // The skip is reported only after every case has been checked with ImageMagick alone.
    if (!netpbm)
        GTEST_SKIP() << "giftopnm is not installed: only ImageMagick read the files back";
}

}  // namespace
