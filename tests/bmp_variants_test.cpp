// The later bitmap headers: Windows V2 to V5, OS/2 2.x, 16- and 32-bit
// pixels through channel masks, alpha over white, long colour tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "image/endian.h"
#include "app/image_record.h"
#include "import/decoders.h"
#include "formats/detect_format.h"
#include "app/readers.h"
#include "tests/test_support.h"
#include "formats/load_picture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A bitmap file with an info header of infoSize bytes; the fields a header of
// that size holds are filled in, masks where it holds them.
struct Bitmap {
    // 12 selects the OS/2 1.x layout with 16-bit width and height; any other size gets 32-bit
    // fields.
    std::uint32_t infoSize = 40;
    std::int32_t width = 1;
    // A negative height marks rows stored top-down.
    std::int32_t height = 1;
    std::uint16_t bitCount = 24;
    // Written only when infoSize is at least 20; the 16-byte header stops after the bit count.
    std::uint32_t compression = 0;
    // Written only when infoSize is at least 36, so shorter headers carry no count.
    std::uint32_t colorsUsed = 0;
    std::vector<std::uint32_t> headerMasks{};  // at offset 40 of the header (52 bytes and more)
    std::vector<std::uint32_t> extraMasks{};   // behind a 40-byte header
    // Bytes copied as given, so the caller picks 3- or 4-byte entries and any padding.
    Bytes table{};                             // raw entries
    Bytes rows{};

    // Builds the whole file: signature, info header, masks, table, then rows, with the pixel
    // offset and file size filled in from the lengths once the parts are placed.
    Bytes FileBytes() const
    {
        // The vector starts zeroed, so reserved and unwritten header fields are zero.
        Bytes b(14 + infoSize);
        b[0] = 'B';
        b[1] = 'M';
        std::uint8_t* info = &b[14];
        PutU32Le(info, infoSize);
        if (infoSize == 12) {
            PutU16Le(info + 4, static_cast<std::uint16_t>(width));
            PutU16Le(info + 6, static_cast<std::uint16_t>(height));
            PutU16Le(info + 8, 1);
            PutU16Le(info + 10, bitCount);
        } else {
            PutU32Le(info + 4, static_cast<std::uint32_t>(width));
            PutU32Le(info + 8, static_cast<std::uint32_t>(height));
            PutU16Le(info + 12, 1);
            PutU16Le(info + 14, bitCount);
            if (infoSize >= 20)
                PutU32Le(info + 16, compression);
            if (infoSize >= 36)
                PutU32Le(info + 32, colorsUsed);
            // Masks go at info + 40 onward, so infoSize must leave room for 4 bytes per mask.
            for (std::size_t i = 0; i < headerMasks.size(); ++i)
                PutU32Le(info + 40 + 4 * i, headerMasks[i]);
        }
        // These follow the header itself, where a 40-byte header with bit-field compression
        // expects its masks.
        for (std::uint32_t mask : extraMasks) {
            b.resize(b.size() + 4);
            PutU32Le(&b[b.size() - 4], mask);
        }
        b.insert(b.end(), table.begin(), table.end());
        // The offset is everything before the rows, so an oversized table or trailing padding
        // moves it too.
        PutU32Le(&b[10], static_cast<std::uint32_t>(b.size()));
        b.insert(b.end(), rows.begin(), rows.end());
        PutU32Le(&b[2], static_cast<std::uint32_t>(b.size()));
        return b;
    }
};

Bytes Le32(std::initializer_list<std::uint32_t> values)
{
    Bytes out;
    for (std::uint32_t v : values)
        out.insert(out.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                               static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)});
    return out;
}

Bytes Le16(std::initializer_list<std::uint16_t> values)
{
    Bytes out;
    for (std::uint16_t v : values)
        out.insert(out.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
    return out;
}

// Blue, green, red of each pixel of the bottom row of a 24-bit picture.
Bytes BottomRow(const Picture& picture)
{
    // Row(0) is the bottom row; 3 bytes per pixel leave out any row padding.
    return Bytes(picture.Row(0), picture.Row(0) + 3 * picture.width());
}

DecodeResult DecodeDetected(const Bytes& bytes)
{
    // Decodes through the same format detection a loaded file would go through.
    const ByteSpan span(bytes.data(), bytes.size());
    return DecodeAs(DetectFormatFromBytes(span), span);
}

TEST(BmpVariants, MaskedPixelsBecomeTwentyFourBits)
{
    struct Case {
        const char* name;
        Bitmap bitmap;
        Bytes expected;  // blue, green, red of the pixels
    };
    // Worked values: 0x7C10 is red 31 of 31 → 255 and blue 16 of 31 → 16·255/31 ≈ 131.6 → 132;
    // 10-bit green 512 → 512·255/1023 ≈ 127.6 → 128; the top two bits 3 of 3 make that pixel
    // opaque; 0x7F112233 shows the fourth byte has no effect at all.
    const std::vector<Case> cases = {
        {"16-bit 5-5-5 without masks", {.width = 1, .bitCount = 16, .rows = Le16({0x7C00 | 0x0010, 0})}, {132, 0, 255}},
        {"16-bit 5-6-5 masks behind a 40-byte header",
         {.width = 3,
          .bitCount = 16,
          .compression = 3,
          .extraMasks = {0xF800, 0x07E0, 0x001F},
          .rows = Le16({0xF800, 0x07E0, 0x0010, 0})},
         {0, 0, 255, 0, 255, 0, 132, 0, 0}},
        {"32-bit without masks: the fourth byte is ignored",
         {.bitCount = 32, .rows = Le32({0x7F112233})},
         {0x33, 0x22, 0x11}},
        {"10-10-10-2 masks in a V5 header",
         {.infoSize = 124,
          .bitCount = 32,
          .compression = 3,
          .headerMasks = {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000},
          .rows = Le32({0xC0000000u | (1023u << 20) | (512u << 10) | 0u})},
         {0, 128, 255}},
        {"4-4-4-4 with alpha in a V4 header, over white",
         {.infoSize = 108,
          .width = 3,
          .bitCount = 16,
          .compression = 3,
          .headerMasks = {0x0F00, 0x00F0, 0x000F, 0xF000},
          .rows = Le16({0xF00F, 0x0F00, 0x8F00, 0})},
         // Opaque blue; transparent red is white; red at 8/15 alpha: 255 and 255·7/15 = 119.
         {255, 0, 0, 255, 255, 255, 119, 119, 255}},
        {"BI_ALPHABITFIELDS behind a 40-byte header",
         {.width = 2,
          .bitCount = 32,
          .compression = 6,
          .extraMasks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
          .rows = Le32({0xFF102030, 0x80000000})},
         // The second pixel is black at alpha 128: 255 · 127 / 255 = 127.
         {0x30, 0x20, 0x10, 127, 127, 127}},
        {"alpha 0 everywhere counts as opaque",
         {.infoSize = 124,
          .width = 2,
          .bitCount = 32,
          .compression = 3,
          .headerMasks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
          .rows = Le32({0x00102030, 0x00405060})},
         {0x30, 0x20, 0x10, 0x60, 0x50, 0x40}},
        {"top-down rows in a V5 header",
         {.infoSize = 124,
          .height = -2,
          .bitCount = 32,
          .compression = 3,
          .headerMasks = {0xFF0000, 0xFF00, 0xFF, 0},
          .rows = Le32({0x00010203, 0x00040506})},
         {6, 5, 4}},
    };
    // Every header size here, 40 to 124, must detect as Windows BMP.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = c.bitmap.FileBytes();
        ASSERT_EQ(DetectFormatFromBytes(ByteSpan(bytes.data(), bytes.size())), FORMAT_WIN3_BMP);
        const DecodeResult result = DecodeDetected(bytes);
        ASSERT_TRUE(result.ok()) << result.reason;
        EXPECT_EQ(result.formatName, "Windows BMP");
        // Masked, 16- and 32-bit pixels all come out as 24-bit pixels with no table.
        EXPECT_EQ(result.picture.bitCount(), 24u);
        EXPECT_TRUE(result.picture.colors.empty());
        EXPECT_EQ(BottomRow(result.picture), c.expected);
    }
}

TEST(BmpVariants, Os2TwoHeaders)
{
    // 8-bit, 2 × 1, a three-entry table of 4-byte entries.
    const Bytes table = {10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0};
    // Each of these header sizes must detect as OS/2 and keep its 8-bit indices and table.
    for (std::uint32_t infoSize : {16u, 24u, 36u, 64u}) {
        SCOPED_TRACE(infoSize);
        Bitmap bitmap{.infoSize = infoSize, .width = 2, .bitCount = 8, .colorsUsed = 3};
        // Headers cut before the colour count give the depth's 256 entries.
        Bytes fullTable = table;
        // Sizes 16 and 24 end before the colour count at 32, so the file has to hold the depth's
        // whole table for the offset to add up.
        if (infoSize < 36)
            fullTable.resize(256 * 4, 0);
        bitmap.table = fullTable;
        // Two index bytes padded to a 4-byte row.
        bitmap.rows = {2, 1, 0, 0};
        const Bytes bytes = bitmap.FileBytes();
        ASSERT_EQ(DetectFormatFromBytes(ByteSpan(bytes.data(), bytes.size())), FORMAT_OS2_BMP);
        const DecodeResult result = DecodeDetected(bytes);
        ASSERT_TRUE(result.ok()) << result.reason;
        EXPECT_EQ(result.formatName, "OS/2 1.2 BMP");
        EXPECT_EQ(result.picture.bitCount(), 8u);
        EXPECT_EQ(result.picture.colors.size(), infoSize < 36 ? 256u : 3u);
        EXPECT_EQ(result.picture.colors[2], (RGB2{70, 80, 90, 0}));
        EXPECT_EQ(result.picture.Row(0)[0], 2);
        EXPECT_EQ(result.picture.Row(0)[1], 1);
    }
    // Top-down 24-bit rows in a 64-byte header.
    Bitmap topDown{.infoSize = 64, .height = -2, .bitCount = 24, .rows = {1, 2, 3, 0, 4, 5, 6, 0}};
    // Top-down means the file's first row {1, 2, 3} is the top, so the bottom row Row(0) is the
    // second one.
    const DecodeResult result = DecodeDetected(topDown.FileBytes());
    ASSERT_TRUE(result.ok()) << result.reason;
    EXPECT_EQ(BottomRow(result.picture), (Bytes{4, 5, 6}));
}

TEST(BmpVariants, ColourTablesLongerThanTheDepthNeeds)
{
    // 1 bit with three entries, 4 bits declaring 256: the first 2^depth are used.
    Bitmap oneBit{
        .bitCount = 1, .colorsUsed = 3, .table = {255, 255, 255, 0, 0, 0, 0, 0, 9, 9, 9, 0}, .rows = {0x80, 0, 0, 0}};
    // Three entries are declared but depth 1 keeps two; the pixel byte 0x80 passes through
    // unchanged.
    DecodeResult result = DecodeDetected(oneBit.FileBytes());
    ASSERT_TRUE(result.ok()) << result.reason;
    EXPECT_EQ(result.picture.colors.size(), 2u);
    EXPECT_EQ(result.picture.Row(0)[0], 0x80);

    // 256 entries declared for depth 4; only 16 are kept, and entry 15 must survive intact.
    Bitmap fourBit{.width = 2, .bitCount = 4, .colorsUsed = 256, .table = Bytes(256 * 4, 0), .rows = {0x1F, 0, 0, 0}};
    // Entry 15 starts at 15 × 4 = 60, and its first byte is blue.
    fourBit.table[15 * 4] = 200;
    result = DecodeDetected(fourBit.FileBytes());
    ASSERT_TRUE(result.ok()) << result.reason;
    EXPECT_EQ(result.picture.colors.size(), 16u);
    EXPECT_EQ(result.picture.colors[15].bBlue, 200);

    // OS/2 1.x: padding behind the table makes the offset promise 5 entries of a 1-bit file.
    Bitmap os2{.infoSize = 12,
               .bitCount = 1,
               .table = {255, 255, 255, 0, 0, 0, 7, 7, 7, 7, 7, 7, 7, 7, 7},
               .rows = {0x40, 0, 0, 0}};
    // 15 table bytes in a 12-byte header put the pixels at 14 + 12 + 15 = 41, though depth 1 needs
    // only two 3-byte entries.
    result = DecodeDetected(os2.FileBytes());
    ASSERT_TRUE(result.ok()) << result.reason;
    EXPECT_EQ(result.formatName, "OS/2 1.2 BMP");
    EXPECT_EQ(result.picture.colors.size(), 2u);
    EXPECT_EQ(result.picture.Row(0)[0], 0x40);
}

TEST(BmpVariants, RefusalsSayWhy)
{
    // The same compression number means different things by header: 4 and 5 are embedded images in
    // Windows headers, while in a 64-byte header 3 and 4 are Huffman and RLE24. 0xF801 has a gap,
    // 0x0FF0 overlaps 0xFF00, 0x1F0000 exceeds 16 bits, and a zero red mask is refused. Four
    // 32-bit pixels need 16 bytes, not 15.
    const struct {
        const char* name;
        Bitmap bitmap;
        const char* reason;
    } cases[] = {
        {"embedded JPEG",
         {.infoSize = 124, .compression = 4, .rows = Bytes(64, 0)},
         "embedded JPEG or PNG is not supported"},
        {"embedded PNG", {.compression = 5, .rows = Bytes(64, 0)}, "embedded JPEG or PNG is not supported"},
        {"OS/2 Huffman",
         {.infoSize = 64, .bitCount = 1, .compression = 3, .table = Bytes(8, 0), .rows = Bytes(8, 0)},
         "OS/2 Huffman compression is not supported"},
        {"OS/2 RLE24", {.infoSize = 64, .compression = 4, .rows = Bytes(8, 0)}, "RLE24 compression is not supported"},
        {"masks with a gap",
         {.bitCount = 16, .compression = 3, .extraMasks = {0xF801, 0x07E0, 0x001E}, .rows = Bytes(4, 0)},
         "bad colour masks"},
        {"overlapping masks",
         {.bitCount = 16, .compression = 3, .extraMasks = {0xFF00, 0x0FF0, 0x000F}, .rows = Bytes(4, 0)},
         "bad colour masks"},
        {"mask beyond 16 bits",
         {.bitCount = 16, .compression = 3, .extraMasks = {0x1F0000, 0x07E0, 0x001F}, .rows = Bytes(4, 0)},
         "bad colour masks"},
        {"no red mask",
         {.infoSize = 56, .bitCount = 32, .compression = 3, .headerMasks = {0, 0xFF00, 0xFF, 0}, .rows = Bytes(4, 0)},
         "bad colour masks"},
        {"bit fields at 8 bits",
         {.bitCount = 8, .compression = 3, .extraMasks = {0xE0, 0x1C, 0x03}, .rows = Bytes(4, 0)},
         "unsupported compression"},
        {"masks cut off",
         {.bitCount = 16, .compression = 3, .extraMasks = {0xF800}},
         "the file ends inside the colour masks"},
        {"32-bit pixels cut short",
         {.width = 4, .bitCount = 32, .rows = Bytes(15, 0)},
         "pixel data runs past the end of the file"},
    };
    for (const auto& c : cases) {
        // Each refusal must carry exactly its reason text, not merely fail.
        const DecodeResult result = DecodeDetected(c.bitmap.FileBytes());
        EXPECT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(result.reason, c.reason) << c.name;
    }
}

// ---- Files written by ImageMagick, compared with its own decoding over white ----

Bytes PeerRgbOverWhite(const std::string& file, int* width, int* height)
{
    // Width and height come from ImageMagick's own '%w %h' report of the file.
    std::string size;
    test::Run(test::ImageMagick() + " '" + file + "' -format '%w %h' info:", &size);
    std::sscanf(size.c_str(), "%d %d", width, height);
    const std::string raw = file + ".rgb";
    // Flattening over white gives the peer's view of transparent pixels as 8-bit raw RGB in a
    // temporary file.
    test::Run(test::ImageMagick() + " '" + file + "' -background white -flatten -depth 8 rgb:'" + raw + "'");
    Bytes rgb = test::ReadFile(raw);
    // The temporary raw file is removed once read.
    std::remove(raw.c_str());
    return rgb;
}

TEST(BmpVariants, PeerFilesMatchThePeersDecodeOverWhite)
{
    if (!test::HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    // LoadLikeViewer fills the shared Record(), so the state is reset before and after this test.
    test::ResetProgramState();
    test::TempDir dir;
    // A fixed seed makes the plasma the same on each run; 13 pixels of 3 bytes leave each 24-bit
    // row needing padding.
    const std::string opaque = "-seed 4 -size 13x7 plasma:fractal";
    // The -fx expression ramps alpha with the column, giving translucent pixels of many levels.
    const std::string translucent = opaque + " -alpha set -channel A -fx 'i/w' +channel";
    const struct {
        const char* name;
        std::string recipe;
        int depth;
        // A difference of 1 is allowed for rounding between the two decoders.
        int tolerance = 1;
    } cases[] = {
        {"V5 24-bit", opaque + " -type truecolor BMP:", 24},
        {"V5 palette", opaque + " -colors 16 -type palette BMP:", 4},
        {"V5 256 colours", opaque + " -colors 200 -type palette BMP:", 8},
        {"V5 bilevel", opaque + " -type bilevel BMP:", 1},
        {"RGB565", opaque + " -type truecolor -define bmp:subtype=RGB565 BMP:", 24},
        {"RGB555", opaque + " -type truecolor -define bmp:subtype=RGB555 BMP:", 24},
        // ImageMagick widens 4-bit channels by shifting (v·16), not by scaling: up to one 4-bit step apart.
        {"ARGB4444", translucent + " -define bmp:subtype=ARGB4444 BMP:", 24, 17},
        {"ARGB32", translucent + " -define bmp:subtype=ARGB32 BMP:", 24},
        {"32-bit with alpha", translucent + " BMP:", 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir.File("peer.bmp");
        // Each recipe ends in a format prefix, so ImageMagick writes that bitmap variant to the
        // quoted path.
        ASSERT_EQ(test::Run(test::ImageMagick() + " " + c.recipe + "'" + path.string() + "'"), 0);
        int width = 0, height = 0;
        const Bytes expected = PeerRgbOverWhite(path.string(), &width, &height);
        ASSERT_TRUE(test::LoadLikeViewer(path.string()));
        EXPECT_EQ(Record().formatName(), "Windows BMP");
        // Palette files keep their depth, while masked and alpha variants must arrive as 24 bits.
        EXPECT_EQ(Record().picture().header.cBitCount, c.depth);
        EXPECT_EQ(Record().picture().header.cx, static_cast<std::uint32_t>(width));
        EXPECT_EQ(Record().picture().header.cy, static_cast<std::uint32_t>(height));
        const Bytes got = test::DisplayRgb();
        ASSERT_EQ(got.size(), expected.size());
        // most is the largest difference between any byte of the two decodes, held to the case's
        // tolerance.
        int most = 0;
        for (std::size_t i = 0; i < got.size(); ++i)
            most = std::max(most, std::abs(int{got[i]} - int{expected[i]}));
        EXPECT_LE(most, c.tolerance);
    }
    // Leaves no loaded image behind for later tests.
    test::ResetProgramState();
}

}  // namespace
