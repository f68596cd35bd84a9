// The OS/2 1.x and Windows 3.x bitmap readers.
#include <gtest/gtest.h>

#include <string>

#include "image/endian.h"
#include "app/image_record.h"
#include "app/readers.h"
#include "tests/test_support.h"

namespace {

// The fields follow the byte order of a colour entry on disk: blue, green, red.
struct Color {
    std::uint8_t blue, green, red;
};

// A Windows 3.x bitmap file: 14-byte file header, 40-byte info header,
// 4-byte colour entries, then the rows.
struct WindowsBmp {
    // Width and height are signed, so that top-down negative heights and invalid widths can be
    // written.
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    std::uint32_t colorsUsed = 0;
    std::vector<Color> table;
    std::int64_t pixelOffset = -1;  // -1: right behind the table
    std::vector<std::uint8_t> rows;

    // Lays out the file by hand. The offset defaults to the end of the table, for example 54 + 4 ×
    // 2 = 62 with two entries. The image size and important-colour fields stay 0.
    std::vector<std::uint8_t> Bytes() const
    {
        std::vector<std::uint8_t> b(54);
        b[0] = 'B';
        b[1] = 'M';
        const std::uint32_t tableEnd = 54 + 4 * static_cast<std::uint32_t>(table.size());
        const std::uint32_t offset = pixelOffset < 0 ? tableEnd : static_cast<std::uint32_t>(pixelOffset);
        PutU32Le(&b[10], offset);
        PutU32Le(&b[14], 40);
        PutU32Le(&b[18], static_cast<std::uint32_t>(width));
        PutU32Le(&b[22], static_cast<std::uint32_t>(height));
        PutU16Le(&b[26], planes);
        PutU16Le(&b[28], bitCount);
        PutU32Le(&b[30], compression);
        // 2835 pixels per metre is about 72 dpi. It goes into both resolution fields so that the
        // reader can be shown to carry it over.
        PutU32Le(&b[38], 2835);
        PutU32Le(&b[42], 2835);
        PutU32Le(&b[46], colorsUsed);
        for (const Color& c : table)
            b.insert(b.end(), {c.blue, c.green, c.red, 0});
        // An offset past the table pads the gap with 0xEE. An offset inside the table or header
        // cuts nothing, so the rows still follow the table and the stored offset points into the
        // middle of it.
        if (offset > b.size())
            b.resize(offset, 0xEE);  // a gap the writer left
        b.insert(b.end(), rows.begin(), rows.end());
        // The file size field is written last, once every byte is in place.
        PutU32Le(&b[2], static_cast<std::uint32_t>(b.size()));
        return b;
    }
};

// An OS/2 1.x bitmap file: 14-byte file header, 12-byte info header,
// 3-byte colour entries, then the rows. The table size follows from the offset.
struct Os2Bmp {
    // OS/2 1.x stores 16-bit width and height and has no compression or colour-count fields. Its
    // table end is 26 + 3n, for example 794 for 256 entries. The file size field at byte 2 is left
    // 0.
    std::uint16_t width = 1;
    std::uint16_t height = 1;
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 24;
    std::uint32_t infoSize = 12;
    std::vector<Color> table;
    std::int64_t pixelOffset = -1;
    std::vector<std::uint8_t> rows;

    std::vector<std::uint8_t> Bytes() const
    {
        std::vector<std::uint8_t> b(26);
        b[0] = 'B';
        b[1] = 'M';
        const std::uint32_t tableEnd = 26 + 3 * static_cast<std::uint32_t>(table.size());
        const std::uint32_t offset = pixelOffset < 0 ? tableEnd : static_cast<std::uint32_t>(pixelOffset);
        PutU32Le(&b[10], offset);
        PutU32Le(&b[14], infoSize);
        PutU16Le(&b[18], width);
        PutU16Le(&b[20], height);
        PutU16Le(&b[22], planes);
        PutU16Le(&b[24], bitCount);
        for (const Color& c : table)
            b.insert(b.end(), {c.blue, c.green, c.red});
        if (offset > b.size())
            b.resize(offset, 0xEE);
        b.insert(b.end(), rows.begin(), rows.end());
        return b;
    }
};

class BmpReaderTest : public ::testing::Test {
protected:
    // Resetting the program state before and after each test keeps one test's image record from
    // leaking into the next.
    void SetUp() override { test::ResetProgramState(); }
    void TearDown() override { test::ResetProgramState(); }

    // ReleaseImage runs first, so that after a refusal the record cannot still hold the previous
    // picture's pixels. The reader returns 0 on success and -1 on refusal.
    int Read(const std::vector<std::uint8_t>& bytes, int (*reader)(const std::string&))
    {
        ReleaseImage();
        const auto path = dir_.File("picture.bmp");
        test::WriteFile(path, bytes);
        return reader(path.string());
    }
    std::vector<std::uint8_t> Bits() const
    {
        return std::vector<std::uint8_t>(Record().picture().bits.data(),
                                         Record().picture().bits.data() + Record().picture().bits.size());
    }

    test::TempDir dir_;
};

TEST_F(BmpReaderTest, WindowsTwentyFourBitPixelIsCopiedUnchanged)
{
    WindowsBmp bmp;
    bmp.rows = {0x10, 0x20, 0x30, 0x00};
    // A 1 x 1 24-bit row is 3 bytes padded to 4. The header is converted to the 64-byte form with
    // cbImage 4, and the resolution is kept.
    ASSERT_EQ(Read(bmp.Bytes(), ReadWindowsBmp), 0);
    const BITMAPINFOHEADER2& h = Record().picture().header;
    EXPECT_EQ(h.cbFix, 64u);
    EXPECT_EQ(h.cx, 1u);
    EXPECT_EQ(h.cy, 1u);
    EXPECT_EQ(h.cBitCount, 24);
    EXPECT_EQ(h.cbImage, 4u);
    EXPECT_EQ(h.cxResolution, 2835u);
    EXPECT_EQ(h.cclrUsed, 0u);
    EXPECT_TRUE(Record().picture().colors.empty());
    EXPECT_EQ(Bits(), bmp.rows);
    EXPECT_EQ(Record().formatName(), "Windows BMP");
}

TEST_F(BmpReaderTest, WindowsColourTableSizes)
{
    struct Case {
        const char* name;
        std::uint16_t bitCount;
        std::uint32_t colorsUsed;
        std::size_t tableEntries;
        std::uint32_t expectedColors;
    };
    const Case cases[] = {
        {"8 bits, count 0 means 256", 8, 0, 256, 256},
        {"8 bits with 16 colours", 8, 16, 16, 16},
        {"4 bits, count 0 means 16", 4, 0, 16, 16},
        {"24 bits with a table of 256", 24, 256, 256, 256},
    };
    for (const Case& c : cases) {
        WindowsBmp bmp;
        bmp.width = 3;
        bmp.height = 2;
        bmp.bitCount = c.bitCount;
        bmp.colorsUsed = c.colorsUsed;
        for (std::size_t i = 0; i < c.tableEntries; ++i)
            bmp.table.push_back({static_cast<std::uint8_t>(i), 1, 2});
        // Rows are padded to 32 bits. At width 3, 8 bits gives (24 + 31) / 32 × 4 = 4 bytes, 4
        // bits also gives 4, and 24 bits gives (72 + 31) / 32 × 4 = 12.
        const std::size_t rowSize = ((3 * c.bitCount + 31) / 32) * 4;
        for (std::size_t i = 0; i < rowSize * 2; ++i)
            bmp.rows.push_back(static_cast<std::uint8_t>(i + 1));
        ASSERT_EQ(Read(bmp.Bytes(), ReadWindowsBmp), 0) << c.name;
        EXPECT_EQ(Record().picture().header.cclrUsed, c.expectedColors) << c.name;
        ASSERT_EQ(Record().picture().colors.size(), c.expectedColors) << c.name;
        EXPECT_EQ(Record().picture().header.cclrUsed, c.expectedColors) << c.name;
        // Each entry's blue byte is its own index. A last entry with blue equal to count − 1 shows
        // that the whole table was read without shifting.
        EXPECT_EQ(Record().picture().colors.back().bBlue, static_cast<std::uint8_t>(c.expectedColors - 1)) << c.name;
        EXPECT_EQ(Bits(), bmp.rows) << c.name;
    }
}

TEST_F(BmpReaderTest, WindowsPixelDataAtStoredOffsetAfterAGap)
{
    WindowsBmp bmp;
    bmp.bitCount = 8;
    bmp.colorsUsed = 2;
    bmp.table = {{0, 0, 0}, {255, 255, 255}};
    // The table ends at 62, so the offset of 72 leaves a 10-byte gap of 0xEE. The reader must take
    // the rows from the stored offset.
    bmp.pixelOffset = 54 + 8 + 10;
    bmp.rows = {1, 0, 1, 0};
    ASSERT_EQ(Read(bmp.Bytes(), ReadWindowsBmp), 0);
    EXPECT_EQ(Bits(), bmp.rows);
}

TEST_F(BmpReaderTest, WindowsStoredOffsetInsideTheTableIsIgnored)
{
    WindowsBmp bmp;
    bmp.bitCount = 8;
    bmp.colorsUsed = 2;
    bmp.table = {{0, 0, 0}, {255, 255, 255}};
    // An offset of 20 falls inside the header. The reader must ignore it and read the rows from
    // the end of the table at 62, where they were appended.
    bmp.pixelOffset = 20;
    std::vector<std::uint8_t> bytes = bmp.Bytes();
    bytes.insert(bytes.end(), {1, 0, 1, 0});  // the rows right behind the table
    ASSERT_EQ(Read(bytes, ReadWindowsBmp), 0);
    EXPECT_EQ(Bits(), (std::vector<std::uint8_t>{1, 0, 1, 0}));
}

TEST_F(BmpReaderTest, WindowsTopDownRowsAreStoredBottomUp)
{
    WindowsBmp bmp;
    // A negative height marks rows stored top row first. The reader reports a height of 3 and
    // holds the rows bottom-up, so their order is reversed.
    bmp.height = -3;
    bmp.rows = {1, 1, 1, 0, 2, 2, 2, 0, 3, 3, 3, 0};  // top row first
    ASSERT_EQ(Read(bmp.Bytes(), ReadWindowsBmp), 0);
    EXPECT_EQ(Record().picture().header.cy, 3u);
    EXPECT_EQ(Bits(), (std::vector<std::uint8_t>{3, 3, 3, 0, 2, 2, 2, 0, 1, 1, 1, 0}));
}

TEST_F(BmpReaderTest, RunLengthDataIsExpanded)
{
    struct Case {
        const char* name;
        std::uint16_t bitCount;
        std::uint32_t compression;
        std::int32_t width;
        std::vector<std::uint8_t> stream;
        std::vector<std::uint8_t> rows;  // bottom row first, with padding
    };
    // Each stream uses (0,0) for end of line, (0,1) for end of bitmap and (0,2,dx,dy) for a move.
    // An odd literal is padded to an even length. Rows of width 5 at 8 bits are 8 bytes, and at 4
    // bits they are 4 bytes. The delta (2,1) moves to x = 2 of the next row, which is byte 10. The
    // nibble run 5 × 0x12 gives 0x12 0x12 0x10.
    const Case cases[] = {
        {"RLE8 run, end of line, literal, end",
         8,
         1,
         5,
         {3, 7, 0, 0, /* literal of 3, padded */ 0, 3, 1, 2, 3, 0, 0, 1},
         {7, 7, 7, 0, 0, 0, 0, 0, 1, 2, 3, 0, 0, 0, 0, 0}},
        {"RLE8 run past the right edge is clipped", 8, 1, 2, {5, 9, 0, 0, 1, 4, 0, 1}, {9, 9, 0, 0, 4, 0, 0, 0}},
        {"RLE8 delta skips pixels, which stay 0",
         8,
         1,
         5,
         {0, 2, 2, 1, 1, 6, 0, 1},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0}},
        {"RLE4 run alternates nibbles, literal of 3 nibbles",
         4,
         2,
         5,
         {5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 1},
         {0x12, 0x12, 0x10, 0, 0x34, 0x50, 0, 0}},
        {"stream cut off keeps what was decoded", 8, 1, 3, {2, 5, 0}, {5, 5, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        WindowsBmp bmp;
        bmp.width = c.width;
        bmp.height = 2;
        bmp.bitCount = c.bitCount;
        bmp.compression = c.compression;
        bmp.colorsUsed = 16;
        bmp.table.assign(16, {1, 2, 3});
        bmp.rows = c.stream;
        ASSERT_EQ(Read(bmp.Bytes(), ReadWindowsBmp), 0) << c.name;
        // After expansion, the picture is held uncompressed, so the compression field reads 0.
        EXPECT_EQ(Record().picture().header.ulCompression, 0u) << c.name;
        EXPECT_EQ(Bits(), c.rows) << c.name;
    }
}

TEST_F(BmpReaderTest, OtherCompressionsAreRefused)
{
    // Compressions other than none, RLE8 and RLE4 are refused.
    for (std::uint32_t compression : {3u, 4u, 5u, 0x7FFFu}) {
        WindowsBmp bmp;
        bmp.bitCount = 8;
        bmp.compression = compression;
        bmp.colorsUsed = 2;
        bmp.table = {{0, 0, 0}, {9, 9, 9}};
        bmp.rows = {1, 0, 0, 0};
        EXPECT_EQ(Read(bmp.Bytes(), ReadWindowsBmp), -1) << compression;
    }
    WindowsBmp rle4At8Bits;
    rle4At8Bits.bitCount = 8;
    rle4At8Bits.compression = 2;
    rle4At8Bits.rows = {0, 1};
    // RLE4 is accepted only at 4 bits, so asking for it at 8 bits is refused.
    EXPECT_EQ(Read(rle4At8Bits.Bytes(), ReadWindowsBmp), -1);
}

TEST_F(BmpReaderTest, OneBitImagesGetWhiteFirst)
{
    // Rows of a 1 × 1 image: one byte and three pad bytes; bit 7 is the pixel.
    struct Case {
        const char* name;
        std::vector<Color> table;
        std::uint8_t fileByte;
        std::uint8_t expectedByte;
    };
    // The reader puts the brighter colour in entry 0. When the table starts with the darker
    // colour, it swaps the two entries and inverts the whole byte, pad bits included: 0x80 becomes
    // 0x7F. Dark blue (blue 128) and yellow (green and red 255) are swapped in the same way, so
    // 0x00 becomes 0xFF.
    const Case cases[] = {
        // The usual black-then-white table: the pixel is white (bit 1 → entry 1),
        // held as a clear bit with white in entry 0.
        {"black first is turned round", {{0, 0, 0}, {255, 255, 255}}, 0x80, 0x7F},
        {"white first is kept", {{255, 255, 255}, {0, 0, 0}}, 0x80, 0x80},
        {"dark blue and yellow", {{128, 0, 0}, {0, 255, 255}}, 0x00, 0xFF},
    };
    for (const Case& c : cases) {
        WindowsBmp win;
        win.bitCount = 1;
        win.colorsUsed = 2;
        win.table = c.table;
        win.rows = {c.fileByte, 0, 0, 0};
        ASSERT_EQ(Read(win.Bytes(), ReadWindowsBmp), 0) << c.name;
        EXPECT_EQ(Record().picture().header.cbImage, 4u);
        EXPECT_EQ(Record().picture().bits.data()[0], c.expectedByte) << c.name;
        EXPECT_GE(Luma100(Record().picture().colors[0]), Luma100(Record().picture().colors[1])) << c.name;

        // The OS/2 reader gets the same table and byte and must hold the same result.
        Os2Bmp os2;
        os2.bitCount = 1;
        os2.table = c.table;
        os2.rows = {c.fileByte, 0, 0, 0};
        ASSERT_EQ(Read(os2.Bytes(), ReadOs2Bmp), 0) << c.name;
        EXPECT_EQ(Record().picture().bits.data()[0], c.expectedByte) << c.name;
    }
}

TEST_F(BmpReaderTest, Os2ColourCountFollowsTheOffset)
{
    struct Case {
        const char* name;
        std::uint16_t bitCount;
        std::size_t entries;
        std::int64_t offset;
        std::uint32_t expectedColors;
    };
    // The count is (offset − 26) / 3, rounded down. An offset of 794 gives 256, an offset of 28
    // gives 0, and 26 + 48 + 2 = 76 gives 16 with 2 bytes left over. Both cclrUsed and
    // cclrImportant are set to this count.
    const Case cases[] = {
        {"8 bits, offset 794", 8, 256, 794, 256},
        {"24 bits, offset 26", 24, 0, 26, 0},
        {"offset 28 gives no table", 24, 0, 28, 0},
        {"4 bits, offset with a remainder", 4, 16, 26 + 48 + 2, 16},
    };
    for (const Case& c : cases) {
        Os2Bmp bmp;
        bmp.bitCount = c.bitCount;
        bmp.pixelOffset = c.offset;
        for (std::size_t i = 0; i < c.entries; ++i)
            bmp.table.push_back({static_cast<std::uint8_t>(i), 7, 9});
        // These four bytes are one whole padded row at every depth tested, since a 1 x 1 row at 4,
        // 8 or 24 bits is 4 bytes.
        bmp.rows = {0x42, 0x43, 0x44, 0x45};
        ASSERT_EQ(Read(bmp.Bytes(), ReadOs2Bmp), 0) << c.name;
        EXPECT_EQ(Record().picture().header.cclrUsed, c.expectedColors) << c.name;
        EXPECT_EQ(Record().picture().header.cclrImportant, c.expectedColors) << c.name;
        ASSERT_EQ(Record().picture().colors.size(), c.expectedColors) << c.name;
        if (c.expectedColors) {
            EXPECT_EQ(Record().picture().colors.back(),
                      (RGB2{static_cast<std::uint8_t>(c.expectedColors - 1), 7, 9, 0}))
                << c.name;
        }
        EXPECT_EQ(Bits(), bmp.rows) << c.name;
        EXPECT_EQ(Record().formatName(), "OS/2 1.2 BMP") << c.name;
    }
}

TEST_F(BmpReaderTest, DamagedFilesAreRefused)
{
    auto cutShort = [] {
        WindowsBmp b;
        b.width = 2;
        // At 24 bits, two pixels take 6 bytes plus 2 pad bytes.
        b.rows = {1, 2, 3, 4, 5, 6};  // needs 8
        return b.Bytes();
    };
    auto withPlanes = [](std::uint16_t planes) {
        WindowsBmp b;
        b.planes = planes;
        b.rows = {1, 2, 3, 0};
        return b.Bytes();
    };
    auto withSize = [](std::int32_t width, std::int32_t height) {
        WindowsBmp b;
        b.width = width;
        b.height = height;
        b.rows = std::vector<std::uint8_t>(64, 0);
        return b.Bytes();
    };
    auto hugeTable = [] {
        WindowsBmp b;
        b.bitCount = 8;
        // 0x40000000 entries at 4 bytes each would be a 4 GiB table.
        b.colorsUsed = 0x40000000;
        b.rows = {0, 0, 0, 0};
        return b.Bytes();
    };
    auto hugeImage = [] {
        WindowsBmp b;
        b.width = 0x7FFFFFFF;
        b.height = 0x7FFFFFFF;
        b.rows = {0, 0, 0, 0};
        return b.Bytes();
    };
    auto wrongInfoSize = [] {
        WindowsBmp b;
        b.rows = {1, 2, 3, 0};
        std::vector<std::uint8_t> bytes = b.Bytes();
        PutU32Le(&bytes[14], 41);
        return bytes;
    };
    auto os2Offset = [](std::uint32_t offset) {
        Os2Bmp b;
        b.rows = {1, 2, 3, 0};
        std::vector<std::uint8_t> bytes = b.Bytes();
        PutU32Le(&bytes[10], offset);
        return bytes;
    };
    auto os2InfoSize = [] {
        Os2Bmp b;
        b.infoSize = 40;
        b.rows = {1, 2, 3, 0};
        return b.Bytes();
    };
    auto os2CutShort = [] {
        Os2Bmp b;
        b.width = 3;
        b.height = 3;
        // At 24 bits, a row of three pixels is 9 bytes padded to 12, so three rows need 36.
        b.rows = std::vector<std::uint8_t>(35, 0);  // needs 36
        return b.Bytes();
    };
    auto os2ZeroWidth = [] {
        Os2Bmp b;
        b.width = 0;
        b.rows = {0, 0, 0, 0};
        return b.Bytes();
    };

    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int (*reader)(const std::string&);
    } cases[] = {
        {"cut short in the pixels", cutShort(), ReadWindowsBmp},
        {"two planes", withPlanes(2), ReadWindowsBmp},
        {"zero width", withSize(0, 1), ReadWindowsBmp},
        {"negative width", withSize(-1, 1), ReadWindowsBmp},
        {"zero height", withSize(1, 0), ReadWindowsBmp},
        {"most negative height", withSize(1, INT32_MIN), ReadWindowsBmp},
        {"colour table beyond the file", hugeTable(), ReadWindowsBmp},
        {"image beyond the size limit", hugeImage(), ReadWindowsBmp},
        {"info header size 41", wrongInfoSize(), ReadWindowsBmp},
        {"no signature", std::vector<std::uint8_t>(60, 'A'), ReadWindowsBmp},
        {"empty file", {}, ReadWindowsBmp},
        {"OS/2 offset below 26", os2Offset(25), ReadOs2Bmp},
        {"OS/2 offset 0", os2Offset(0), ReadOs2Bmp},
        {"OS/2 offset far behind the file", os2Offset(0xFFFFFFF0), ReadOs2Bmp},
        {"OS/2 info header size 40", os2InfoSize(), ReadOs2Bmp},
        {"OS/2 cut short", os2CutShort(), ReadOs2Bmp},
        {"OS/2 zero width", os2ZeroWidth(), ReadOs2Bmp},
        {"OS/2 no signature", std::vector<std::uint8_t>(60, 'A'), ReadOs2Bmp},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Read(c.bytes, c.reader), -1) << c.name;
        // Whatever was allocated is a whole block; nothing larger than the file.
        EXPECT_LE(Record().picture().bits.size(), c.bytes.size()) << c.name;
    }
    // A file that does not exist is refused in the same way by both readers.
    EXPECT_EQ(ReadWindowsBmp(dir_.File("missing.bmp").string()), -1);
    EXPECT_EQ(ReadOs2Bmp(dir_.File("missing.bmp").string()), -1);
}

TEST_F(BmpReaderTest, SignatureStoresTheFormatNameEvenOnFailure)
{
    WindowsBmp bmp;
    bmp.planes = 3;
    bmp.rows = {0, 0, 0, 0};
    // Three planes are refused, but only after the BM signature has set the format name, so the
    // name is still there after the failure.
    EXPECT_EQ(Read(bmp.Bytes(), ReadWindowsBmp), -1);
    EXPECT_EQ(Record().formatName(), "Windows BMP");
}

// Real files written by ImageMagick: the pixels we hold must be the ones it decodes.
class BmpPeerTest : public BmpReaderTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(BmpPeerTest, PixelsEqualThePeersDecode)
{
    if (!test::HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    const std::string& recipe = GetParam();
    const auto path = dir_.File("peer.bmp");
    // The recipe ends in "BMP3:" or "BMP2:", so the quoted path follows straight after the format
    // prefix. The shell strips the quotes and ImageMagick gets the prefix with the path.
    ASSERT_EQ(test::Run(test::ImageMagick() + " " + recipe + "'" + path.string() + "'"), 0) << recipe;
    int width = 0, height = 0;
    const std::vector<std::uint8_t> expected = test::PeerRgb(path, &width, &height);
    ASSERT_TRUE(test::LoadLikeViewer(path.string())) << recipe;
    EXPECT_EQ(Record().picture().header.cx, static_cast<std::uint32_t>(width));
    EXPECT_EQ(Record().picture().header.cy, static_cast<std::uint32_t>(height));
    EXPECT_EQ(test::DisplayRgb(), expected) << recipe;
}

// Builds the ImageMagick arguments for a plasma picture at the given depth. Depth 1 is made
// bilevel, 4 a 16-colour palette and 8 a 200-colour palette, and any other depth is truecolor.
std::string PeerFile(const char* depth, const char* size, const char* format)
{
    const std::string source = std::string("-seed 7 -size ") + size + " plasma:fractal";
    std::string type;
    if (std::string(depth) == "1")
        type = " -type bilevel";
    else if (std::string(depth) == "4")
        type = " -colors 16 -type palette";
    else if (std::string(depth) == "8")
        type = " -colors 200 -type palette";
    else
        type = " -type truecolor";
    return source + type + " " + format + ":";
}

// BMP3 and BMP2 give the Windows 3.x and OS/2 1.x layouts. Odd widths such as 13, 33 and 31 leave
// row padding at each depth: 13 pixels at 1 bit fill 2 bytes padded to 4.
INSTANTIATE_TEST_SUITE_P(ImageMagick, BmpPeerTest,
                         ::testing::Values(PeerFile("1", "13x7", "BMP3"), PeerFile("4", "13x7", "BMP3"),
                                           PeerFile("8", "13x7", "BMP3"), PeerFile("24", "13x7", "BMP3"),
                                           PeerFile("1", "33x5", "BMP3"), PeerFile("4", "7x9", "BMP3"),
                                           PeerFile("8", "31x3", "BMP3"), PeerFile("24", "2x2", "BMP3"),
                                           PeerFile("1", "13x7", "BMP2"), PeerFile("4", "13x7", "BMP2"),
                                           PeerFile("8", "13x7", "BMP2"), PeerFile("24", "13x7", "BMP2")));

}  // namespace
