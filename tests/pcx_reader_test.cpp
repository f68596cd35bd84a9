// PCX reader: files from netpbm's ppmtopcx and ImageMagick against their
// source pictures and the peers' decode, and hand-made files for runs, palettes and every refusal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "image/image_limits.h"
#include "app/image_record.h"
#include "import/decoders.h"
#include "import/pcx_reader.h"
#include "app/readers.h"
#include "tests/test_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Header fields with their defaults: version 5, encoding 1 (run-length), 8 bits, one plane. The
// window is inclusive, so width is xMax - xMin + 1 (xMax 3 gives width 4). bytesPerLine has no
// usable default, so every test sets it.
struct PcxFields {
    int version = 5;
    int encoding = 1;
    int bitsPerPixel = 8;
    unsigned xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int planes = 1;
    unsigned bytesPerLine = 0;
};

// Little-endian: low byte first. Bits above 16 are dropped.
void PutU16(Bytes& out, std::size_t at, unsigned v)
{
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// The 128-byte header; header palette entry i is (16 i, 16 i + 1, 16 i + 2).
Bytes Header(const PcxFields& f)
{
    Bytes h(128, 0);
    // Manufacturer byte 10; the decoder refuses 11 as "not a PCX file".
    h[0] = 10;
    h[1] = static_cast<std::uint8_t>(f.version);
    h[2] = static_cast<std::uint8_t>(f.encoding);
    h[3] = static_cast<std::uint8_t>(f.bitsPerPixel);
    PutU16(h, 4, f.xMin);
    PutU16(h, 6, f.yMin);
    PutU16(h, 8, f.xMax);
    PutU16(h, 10, f.yMax);
    // Each of the 16 header entries is distinct, so a test can tell which entry a pixel used;
    // entry 11 is red 176, green 177, blue 178.
    for (int i = 0; i < 16; ++i) {
        h[16 + 3 * i] = static_cast<std::uint8_t>(16 * i);
        h[17 + 3 * i] = static_cast<std::uint8_t>(16 * i + 1);
        h[18 + 3 * i] = static_cast<std::uint8_t>(16 * i + 2);
    }
    // Planes at 65 and bytes per line at 66, after the 48-byte palette at 16 to 63.
    h[65] = static_cast<std::uint8_t>(f.planes);
    PutU16(h, 66, f.bytesPerLine);
    return h;
}

// Every data byte as a literal (bytes of 0xC0 and above as runs of one).
Bytes Literal(const Bytes& data)
{
    Bytes out;
    for (std::uint8_t b : data) {
        // A byte with both top bits set would be read as a run count. The byte is prefixed with
        // 0xC1 (a run of one), so 0xEE goes out as C1 EE.
        if ((b & 0xC0) == 0xC0)
            out.push_back(0xC1);
        out.push_back(b);
    }
    return out;
}

Bytes GreyPalette()
{
    // The 0x0C marker byte, followed by 256 red, green, blue triples; entry i is (i, 255 - i, 7).
    // Setting the marker to 13 gives "bad color map signature".
    Bytes out{12};
    for (int i = 0; i < 256; ++i)
        out.insert(out.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7});
    return out;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

const std::uint8_t* Row(std::uint32_t y)  // y = 0 at the top
{
    const BITMAPINFOHEADER2& h = Record().picture().header;
    // The record keeps rows bottom first, so top row y is memory row cy - 1 - y; with cy 2, top
    // row 0 is memory row 1.
    return Record().picture().bits.data() + (h.cy - 1 - y) * RowSize(h.cx, h.cBitCount);
}

class PcxReaderTest : public ::testing::Test {
protected:
    // The reader writes the global record, so it is cleared on both sides of each test.
    void SetUp() override { test::ResetProgramState(); }
    void TearDown() override { test::ResetProgramState(); }

    std::string Write(const std::string& name, const Bytes& bytes)
    {
        // The file goes into the fixture's temporary directory, and its full path is returned for
        // the reader.
        const std::string path = dir_.File(name).string();
        test::WriteFile(path, bytes);
        return path;
    }

    test::TempDir dir_;
};

// ---- Real files from peers ------------------------------------------------

TEST_F(PcxReaderTest, PeerFilesMatchThePeersDecode)
{
    // Each case needs ImageMagick to make the source and netpbm to write the PCX, so a missing
    // tool skips the whole test.
    if (!test::HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    if (test::Run("command -v ppmtopcx >/dev/null") != 0)
        GTEST_SKIP() << "netpbm is not installed";
    const std::string im = test::ImageMagick();
    struct Case {
        const char* name;
        const char* source;  // ImageMagick arguments making the source picture
        const char* write;   // %IN the source (PPM), %OUT the PCX
        int bits;            // record depth
        int planes;          // planes in the file
    };
    // bits is the depth the record should end up with. A single plane of 1 bit stays 1 bit, 2 to 4
    // planes and packed 2 or 4 bits become 4 bits, and 8 bits stays 8 bits.
    const Case cases[] = {
        {"1 bit", "-size 45x21 pattern:checkerboard -monochrome", "ppmtopcx %IN > %OUT", 1, 1},
        {"1 bit, 4 planes", "-seed 7 -size 37x23 plasma:fractal -colors 16", "ppmtopcx %IN > %OUT", 4, 4},
        {"1 bit, 3 planes", "-seed 7 -size 37x23 plasma:fractal -colors 8", "ppmtopcx -planes 3 %IN > %OUT", 4, 3},
        {"1 bit, 2 planes", "-seed 7 -size 19x7 plasma:fractal -colors 4", "ppmtopcx -planes 2 %IN > %OUT", 4, 2},
        {"2 bits", "-seed 7 -size 37x23 plasma:fractal -colors 4", "ppmtopcx -packed %IN > %OUT", 4, 1},
        {"4 bits", "-seed 7 -size 31x17 plasma:fractal -colors 16", "ppmtopcx -packed %IN > %OUT", 4, 1},
        {"8 bits, netpbm", "-seed 7 -size 37x23 plasma:fractal -colors 200", "ppmtopcx -8bit %IN > %OUT", 8, 1},
        {"8 bits, ImageMagick", "-seed 7 -size 53x29 plasma:fractal -colors 256", "%IM %IN -type palette %OUT", 8, 1},
        {"8 bits, large", "-seed 7 -size 900x700 plasma:fractal -colors 256", "%IM %IN -type palette %OUT", 8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto source = dir_.File(std::string(c.name) + ".ppm");
        const auto pcx = dir_.File(std::string(c.name) + ".pcx");
        // Renders the source as an 8-bit PPM, which is the reference picture.
        ASSERT_EQ(test::Run(im + " " + c.source + " -depth 8 'ppm:" + source.string() + "'"), 0);
        std::string command = c.write;
        auto replace = [&](const std::string& key, const std::string& value) {
            command.replace(command.find(key), key.size(), value);
        };
        replace("%IN", test::Quoted(source.string()));
        replace("%OUT", test::Quoted(pcx.string()));
        if (command.find("%IM") != std::string::npos)
            replace("%IM", im);
        ASSERT_EQ(test::Run(command + " 2>/dev/null"), 0);
        const Bytes file = test::ReadFile(pcx);
        ASSERT_GT(file.size(), 128u);
        // The planes byte confirms the peer wrote the intended layout; without it, a case could
        // pass while testing a different path through the reader.
        ASSERT_EQ(file[65], c.planes) << "the peer wrote another form";

        // Loads through the viewer's own path, so format detection and the display side are
        // included.
        ASSERT_TRUE(test::LoadLikeViewer(pcx.string()));
        EXPECT_EQ(Record().formatName(), "PCX");
        EXPECT_EQ(Record().picture().header.cBitCount, c.bits);
        // The source picture is what the file holds; the peer's own decode
        // of the PCX must agree with it where the peer reads the form.
        int width = 0, height = 0;
        // PeerRgb gives top-first RGB bytes along with the size, which must match the record
        // before the pixels are compared.
        const Bytes expected = test::PeerRgb(source, &width, &height);
        ASSERT_EQ(Record().picture().header.cx, static_cast<std::uint32_t>(width));
        ASSERT_EQ(Record().picture().header.cy, static_cast<std::uint32_t>(height));
        EXPECT_EQ(test::DisplayRgb(), expected);
        // netpbm's decode of the PCX itself (ImageMagick misreads 1-bit files).
        const auto decoded = dir_.File(std::string(c.name) + " decoded.ppm");
        // netpbm's decode of the same PCX serves as a second, independent reference.
        ASSERT_EQ(test::Run("pcxtoppm '" + pcx.string() + "' > '" + decoded.string() + "' 2>/dev/null"), 0);
        EXPECT_EQ(test::DisplayRgb(), test::PeerRgb(decoded, &width, &height));
        // Only the 8-bit cases are also compared with ImageMagick's own decode of the PCX.
        if (c.bits == 8) {
            EXPECT_EQ(test::DisplayRgb(), test::PeerRgb(pcx, &width, &height));
        }
    }
}

// A Python that has Pillow, or empty.
std::string PillowPython()
{
    // Returns the first interpreter that can import PIL.
    for (const char* python : {"python3", "/usr/bin/python3"}) {
        if (test::Run(std::string(python) + " -c 'import PIL' 2>/dev/null") == 0)
            return python;
    }
    return {};
}

TEST_F(PcxReaderTest, TrueColourFilesMatchThePeersDecode)
{
    if (!test::HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    const std::string im = test::ImageMagick();
    // Unlike the first test, a missing netpbm does not skip here: only the case that needs it
    // fails, and the netpbm cross-check is left out.
    const bool haveNetpbm = test::Run("command -v ppmtopcx >/dev/null && command -v pcxtoppm >/dev/null") == 0;
    struct Case {
        const char* name;
        const char* source;  // ImageMagick arguments making the source picture
        const char* write;   // %IN the source (PPM), %OUT the PCX
        bool netpbm;
    };
    // ImageMagick writes odd line lengths for odd widths; netpbm pads them to even.
    const Case cases[] = {
        {"ImageMagick", "-seed 3 -size 37x23 plasma:fractal", "%IM %IN PCX:%OUT", false},
        {"ImageMagick, flat areas", "-size 61x20 xc:navy -size 61x9 gradient:red-yellow -append", "%IM %IN PCX:%OUT",
         false},
        {"ImageMagick, large", "-seed 4 -size 900x700 plasma:fractal", "%IM %IN PCX:%OUT", false},
        {"netpbm", "-seed 5 -size 37x23 plasma:fractal", "ppmtopcx -24bit %IN > %OUT", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.netpbm && !haveNetpbm) {
            ADD_FAILURE() << "netpbm is not installed";
            continue;
        }
        const auto source = dir_.File(std::string(c.name) + ".ppm");
        const auto pcx = dir_.File(std::string(c.name) + ".pcx");
        ASSERT_EQ(test::Run(im + " " + c.source + " -depth 8 'ppm:" + source.string() + "'"), 0);
        std::string command = c.write;
        // This version does nothing when the key is absent, so the netpbm command, which has no
        // %IM, is left unchanged.
        auto replace = [&](const std::string& key, const std::string& value) {
            if (const std::size_t at = command.find(key); at != std::string::npos)
                command.replace(at, key.size(), value);
        };
        replace("%IM", im);
        replace("%IN", test::Quoted(source.string()));
        replace("%OUT", test::Quoted(pcx.string()));
        ASSERT_EQ(test::Run(command + " 2>/dev/null"), 0);
        const Bytes file = test::ReadFile(pcx);
        ASSERT_GT(file.size(), 128u);
        // Version 5, 8 bits per pixel and 3 planes is the true-colour layout these writers use.
        ASSERT_EQ(file[1], 5) << "version";
        ASSERT_EQ(file[3], 8) << "bits per pixel";
        ASSERT_EQ(file[65], 3) << "planes";

        ASSERT_TRUE(test::LoadLikeViewer(pcx.string()));
        EXPECT_EQ(Record().formatName(), "PCX");
        EXPECT_EQ(Record().picture().header.cBitCount, 24);
        // A 24-bit picture carries no colour table.
        EXPECT_EQ(Record().picture().header.cclrUsed, 0u);
        int width = 0, height = 0;
        const Bytes expected = test::PeerRgb(source, &width, &height);
        ASSERT_EQ(Record().picture().header.cx, static_cast<std::uint32_t>(width));
        ASSERT_EQ(Record().picture().header.cy, static_cast<std::uint32_t>(height));
        EXPECT_EQ(test::DisplayRgb(), expected);
        // ImageMagick's decode of the PCX has to match as well as the source.
        EXPECT_EQ(test::DisplayRgb(), test::PeerRgb(pcx, &width, &height));
        if (haveNetpbm) {
            const auto decoded = dir_.File(std::string(c.name) + " decoded.ppm");
            ASSERT_EQ(test::Run("pcxtoppm '" + pcx.string() + "' > '" + decoded.string() + "' 2>/dev/null"), 0);
            EXPECT_EQ(test::DisplayRgb(), test::PeerRgb(decoded, &width, &height));
        }
    }

    // Reuses the file the "netpbm" case wrote into the directory, and checks that the convert tool
    // also reports it as 24 bits.
    std::string info;
    ASSERT_EQ(test::Run(std::string(LUMY_CONVERT_PATH) + " --info '" + dir_.File("netpbm.pcx").string() + "'", &info),
              0);
    EXPECT_NE(info.find("bits: 24"), std::string::npos) << info;
}

TEST_F(PcxReaderTest, PillowTrueColourFileMatchesItsPixels)
{
    const std::string python = PillowPython();
    if (python.empty())
        GTEST_SKIP() << "Pillow is not installed";
    // Random pixels, odd width (Pillow pads the lines to an even length); the
    // pixels go out as raw RGB beside the file.
    const auto pcx = dir_.File("pillow.pcx");
    const auto raw = dir_.File("pillow.rgb");
    const auto script = dir_.File("make.py");
    // The script gets the PCX path and the raw path as its two arguments; the raw file holds the
    // pixels as RGB rows, top first, the same layout DisplayRgb returns.
    const std::string body =
        "from PIL import Image; import random, sys\n"
        "r = random.Random(3); im = Image.new('RGB', (41, 17))\n"
        "im.putdata([(r.randrange(256), r.randrange(256), r.randrange(256)) for _ in range(41 * 17)])\n"
        "im.save(sys.argv[1]); open(sys.argv[2], 'wb').write(im.tobytes())\n";
    test::WriteFile(script, Bytes(body.begin(), body.end()));
    ASSERT_EQ(test::Run(python + " '" + script.string() + "' '" + pcx.string() + "' '" + raw.string() + "' 2>&1"), 0);
    const Bytes file = test::ReadFile(pcx);
    ASSERT_GT(file.size(), 128u);
    ASSERT_EQ(file[65], 3) << "planes";

    ASSERT_TRUE(test::LoadLikeViewer(pcx.string()));
    EXPECT_EQ(Record().picture().header.cBitCount, 24);
    EXPECT_EQ(Record().picture().header.cx, 41u);
    EXPECT_EQ(Record().picture().header.cy, 17u);
    // The raw pixels are the only reference here; no decoder is involved.
    EXPECT_EQ(test::DisplayRgb(), test::ReadFile(raw));
}

// ---- Hand-made files ----------------------------------------------------------

TEST_F(PcxReaderTest, EightBitImageTakesThePaletteBehindTheData)
{
    PcxFields f;
    f.xMin = 10, f.xMax = 19, f.yMax = 1, f.bytesPerLine = 12;  // width 10, two spare bytes a line
    const Bytes data = {0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   0xEE, 0xEE,
                        200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 1,    1};
    ASSERT_EQ(ReadPcx(Write("eight.pcx", Concat({Header(f), Literal(data), GreyPalette()}))), 0);
    const BITMAPINFOHEADER2& h = Record().picture().header;
    EXPECT_EQ(h.cx, 10u);
    EXPECT_EQ(h.cy, 2u);
    EXPECT_EQ(h.cBitCount, 8);
    // Rows of 10 bytes are padded to 12, so two rows make 24.
    EXPECT_EQ(h.cbImage, 24u);
    EXPECT_EQ(h.cclrUsed, 256u);
    EXPECT_EQ(Record().picture().header, h);
    ASSERT_EQ(Record().picture().colors.size(), 256u);
    // GreyPalette entry 200 is red 200, green 55, blue 7, and RGB2 holds it as blue, green, red.
    EXPECT_EQ(Record().picture().colors[200], (RGB2{7, 55, 200, 0}));
    // The first line in the file becomes the top row.
    EXPECT_EQ(Bytes(Row(0), Row(0) + 10), Bytes(data.begin(), data.begin() + 10));
    EXPECT_EQ(Bytes(Row(1), Row(1) + 10), Bytes(data.begin() + 12, data.begin() + 22));
    EXPECT_EQ(Record().formatName(), "PCX");
}

TEST_F(PcxReaderTest, RunsCrossLinesAndCountZeroWritesNothing)
{
    PcxFields f;
    // Width 4, three lines, and bytes per line equal to the width, so the data has no spare bytes.
    f.xMax = 3, f.yMax = 2, f.bytesPerLine = 4;
    const Bytes data = {
        0xC6, 5,     // six 5s: all of line 0 and the start of line 1
        0xC0, 99,    // count 0: the 99 is consumed, nothing written
        7,    8,     // end of line 1
        0xC4, 0xC2,  // line 2: four bytes of 0xC2, a value only a run can carry
    };
    ASSERT_EQ(ReadPcx(Write("runs.pcx", Concat({Header(f), data, GreyPalette()}))), 0);
    EXPECT_EQ(Bytes(Row(0), Row(0) + 4), (Bytes{5, 5, 5, 5}));
    EXPECT_EQ(Bytes(Row(1), Row(1) + 4), (Bytes{5, 5, 7, 8}));
    EXPECT_EQ(Bytes(Row(2), Row(2) + 4), (Bytes{0xC2, 0xC2, 0xC2, 0xC2}));
}

// One bit in one plane: the header's first two colours are those of a clear
// and a set file bit. Black and white, or both black as old writers leave the
// palette, is the usual sense (a set file bit white); white and black the
// other; two other colours make a 4-bit picture of them. A 1-bit picture
// always has the program's table, white then black, and a set bit black.
TEST_F(PcxReaderTest, OneBitImagesFollowTheHeadersTwoColours)
{
    struct Case {
        const char* name;
        Bytes colours;  // red, green, blue of header entries 0 and 1
        Bytes shown;    // the colours shown for a clear and a set file bit
        std::uint16_t depth;
        std::uint8_t firstByte;  // of the top row of a 1-bit picture
    };
    // RGB of entries 0 and 1, in file order, used for the usual sense.
    const Bytes blackWhite = {0, 0, 0, 255, 255, 255};
    const std::vector<Case> cases = {
        {"black, white", blackWhite, blackWhite, 1, 0x5F},
        {"both black", {0, 0, 0, 0, 0, 0}, blackWhite, 1, 0x5F},
        {"white, black", {255, 255, 255, 0, 0, 0}, {255, 255, 255, 0, 0, 0}, 1, 0xA0},
        {"black, yellow", {0, 0, 0, 255, 255, 0}, {0, 0, 0, 255, 255, 0}, 4, 0},
        {"blue, white", {0, 0, 255, 255, 255, 255}, {0, 0, 255, 255, 255, 255}, 4, 0},
        {"white, white", {255, 255, 255, 255, 255, 255}, {255, 255, 255, 255, 255, 255}, 4, 0},
    };
    PcxFields f;
    // Width 10 in one line of 2 bytes. After Literal, the data is A0, then C1 C0 for the byte
    // 0xC0.
    f.bitsPerPixel = 1, f.xMax = 9, f.yMax = 0, f.bytesPerLine = 2;
    // File bits 1010 0000 11.
    const int bits[10] = {1, 0, 1, 0, 0, 0, 0, 0, 1, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes header = Header(f);
        std::copy(c.colours.begin(), c.colours.end(), header.begin() + 16);
        ASSERT_TRUE(test::LoadLikeViewer(Write("mono.pcx", Concat({header, Literal({0xA0, 0xC0})}))));
        EXPECT_EQ(Record().picture().header.cBitCount, c.depth);
        Bytes want;
        // For each file bit, takes the RGB of the colour shown for a clear or a set bit.
        for (int bit : bits)
            want.insert(want.end(), c.shown.begin() + 3 * bit, c.shown.begin() + 3 * bit + 3);
        EXPECT_EQ(test::DisplayRgb(), want);
        if (c.depth == 4) {
            // At 4 bits each pixel's index is its file bit, two per byte: bits 1,0,1,0,0,0,0,0,1,1
            // give 10 10 00 00 11.
            EXPECT_EQ(Bytes(Row(0), Row(0) + 5), (Bytes{0x10, 0x10, 0x00, 0x00, 0x11}));
            continue;
        }
        ASSERT_EQ(Record().picture().colors.size(), 2u);
        EXPECT_EQ(Record().picture().colors[0], (RGB2{255, 255, 255, 0}));
        EXPECT_EQ(Record().picture().colors[1], (RGB2{0, 0, 0, 0}));
        // In the usual sense a set file bit is white, which is entry 0, so the bits are inverted:
        // A0 gives 0x5F. In the other sense they are kept as 0xA0.
        EXPECT_EQ(Row(0)[0], c.firstByte);
        // The top two bits of byte 1 are pixels 8 and 9, file bits 1 and 1: inverted to 00, or
        // kept as 11.
        EXPECT_EQ(Row(0)[1] & 0xC0, c.firstByte == 0xA0 ? 0xC0 : 0x00);
        EXPECT_EQ(Row(0)[1] & 0x3F, 0x3F);  // past the width the preset set bits stay
    }
}

// Black and one other colour are written as one bit in one plane with the
// header palette black, that colour; the file reads back as it was written,
// here and in netpbm.
TEST_F(PcxReaderTest, TwoColourFilesOfTheWriterReadBackUnchanged)
{
    const std::string convert = LUMY_CONVERT_PATH;
    struct Colour {
        const char* name;
        std::uint8_t red, green, blue;
        int bits;  // of the picture read back
    };
    for (const Colour c : {Colour{"yellow", 255, 255, 0, 4}, Colour{"red", 200, 0, 0, 4},
                           Colour{"grey", 128, 128, 128, 4}, Colour{"white", 255, 255, 255, 1}}) {
        SCOPED_TRACE(c.name);
        // 11 × 3, 8 bits: black text on the colour.
        Bytes bmp = test::WindowsBmpSkeleton(11, 3, 8, 2);
        // Entry 0 is black and entry 1 the colour, in blue, green, red, zero order.
        const Bytes table = {0, 0, 0, 0, c.blue, c.green, c.red, 0};
        std::copy(table.begin(), table.end(), bmp.begin() + 54);
        // Pixel data starts after the 8-byte table, in rows of 11 bytes padded to 12; where (7x +
        // 3y) mod 5 is 0 the pixel is black.
        for (std::uint32_t y = 0; y < 3; ++y)
            for (std::uint32_t x = 0; x < 11; ++x)
                bmp[54 + 8 + y * 12 + x] = (x * 7 + y * 3) % 5 == 0 ? 0 : 1;
        const std::string in = Write("in.bmp", bmp);
        const std::string pcx = dir_.File("out.pcx").string();
        const std::string back = dir_.File("back.bmp").string();
        ASSERT_EQ(test::Run(convert + " -f pcx '" + in + "' '" + pcx + "'"), 0);
        const Bytes file = test::ReadFile(pcx);
        ASSERT_GE(file.size(), 128u);
        EXPECT_EQ(file[3], 1);   // bits per pixel
        EXPECT_EQ(file[65], 1);  // planes
        // Header palette entries 0 and 1 are black and then the colour, in red, green, blue order.
        EXPECT_EQ(Bytes(file.begin() + 16, file.begin() + 22), (Bytes{0, 0, 0, c.red, c.green, c.blue}));
        ASSERT_EQ(test::Run(convert + " -f win-bmp '" + pcx + "' '" + back + "'"), 0);
        std::string info;
        test::Run(convert + " --info '" + pcx + "'", &info);
        // Black and white reads back as 1 bit, and every other colour as 4 bits, as the one-bit
        // test above requires.
        EXPECT_NE(info.find("bits: " + std::to_string(c.bits)), std::string::npos) << info;
        if (!test::HaveImageMagick())
            continue;
        int width = 0;
        int height = 0;
        const Bytes original = test::PeerRgb(in, &width, &height);
        // Converted to PCX and back to BMP, the picture shows the same pixels as the original.
        EXPECT_EQ(test::PeerRgb(back, &width, &height), original);
        if (test::Run("command -v pcxtoppm >/dev/null 2>&1") == 0) {
            const auto ppm = dir_.File("netpbm.ppm");
            test::Run("pcxtoppm '" + pcx + "' > '" + ppm.string() + "' 2>/dev/null");
            EXPECT_EQ(test::PeerRgb(ppm, &width, &height), original);
        }
    }
}

TEST_F(PcxReaderTest, PlanesAndPackedFieldsGiveFourBitIndices)
{
    struct Case {
        const char* name;
        int bits;
        int planes;
        Bytes data;      // one scan line, 8 pixels wide
        Bytes expected;  // the 4 bytes of the record's row
        std::uint32_t colors;
    };
    // "3 planes": pixel 0 is set in planes 0 to 2, giving 7, and pixel 7 only in plane 2, giving
    // 4, so 0x70 .. 0x04. "2 bits": 0x1B is 0,1,2,3 and 0xE4 is 3,2,1,0, packed two per byte.
    const Case cases[] = {
        // Plane i gives bit i: pixel 0 only in plane 3 has index 8.
        {"4 planes", 1, 4, {0x00, 0x40, 0x20, 0x80}, {0x82, 0x40, 0x00, 0x00}, 16},
        {"4 planes, all", 1, 4, {0xFF, 0x0F, 0x00, 0xF0}, {0x99, 0x99, 0x33, 0x33}, 16},
        {"3 planes", 1, 3, {0x80, 0x80, 0x81}, {0x70, 0x00, 0x00, 0x04}, 8},
        {"2 planes", 1, 2, {0xC0, 0x40}, {0x13, 0x00, 0x00, 0x00}, 4},
        {"2 bits", 2, 1, {0x1B, 0xE4}, {0x01, 0x23, 0x32, 0x10}, 16},
        {"4 bits", 4, 1, {0x12, 0x34, 0xAB, 0xCD}, {0x12, 0x34, 0xAB, 0xCD}, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ResetProgramState();
        PcxFields f;
        f.bitsPerPixel = c.bits, f.planes = c.planes, f.xMax = 7;
        // Data bytes divided by planes: one byte per plane for the 4-plane cases, two bytes for
        // the single-plane 2-bit case.
        f.bytesPerLine = static_cast<unsigned>(c.data.size()) / static_cast<unsigned>(c.planes);
        ASSERT_EQ(ReadPcx(Write("four.pcx", Concat({Header(f), Literal(c.data)}))), 0);
        EXPECT_EQ(Record().picture().header.cBitCount, 4);
        EXPECT_EQ(Record().picture().header.cclrUsed, c.colors);
        ASSERT_EQ(Record().picture().colors.size(), c.colors);
        // The last entry comes from the header palette; with 16 colours that is entry 15, red 240,
        // green 241, blue 242, held blue first.
        EXPECT_EQ(Record().picture().colors[c.colors - 1], (RGB2{static_cast<std::uint8_t>(16 * (c.colors - 1) + 2),
                                                                 static_cast<std::uint8_t>(16 * (c.colors - 1) + 1),
                                                                 static_cast<std::uint8_t>(16 * (c.colors - 1)), 0}));
        // Eight 4-bit pixels fill the four bytes of the row exactly.
        EXPECT_EQ(Bytes(Row(0), Row(0) + 4), c.expected);
    }
}

TEST_F(PcxReaderTest, FourBitsInOnePlane)
{
    // Width 5 from Xmin 2 to Xmax 6, three lines of 4 bytes (the last one
    // slack), each byte two pixels, high nibble first.
    PcxFields f;
    // Width is 6 - 2 + 1 = 5, which takes three bytes of a 4-byte line.
    f.bitsPerPixel = 4, f.xMin = 2, f.xMax = 6, f.yMax = 2, f.bytesPerLine = 4;
    const Bytes data = {
        0x01, 0x23, 0x4F,        // line 0: pixels 0 to 4, and a sixth past the width
        0xC2, 0xEE,              // a run of two: the slack byte of line 0 and the first byte of line 1
        0xC1, 0xDC, 0xBA, 0x99,  // 0xDC only as a run of one: its top bits mark a run
        0xC2, 0x77, 0x7F, 0x00,
    };
    const std::string path = Write("packed4.pcx", Concat({Header(f), data}));
    ASSERT_TRUE(test::LoadLikeViewer(path));
    EXPECT_EQ(Record().formatName(), "PCX");
    const BITMAPINFOHEADER2& h = Record().picture().header;
    EXPECT_EQ(h.cx, 5u);
    EXPECT_EQ(h.cy, 3u);
    EXPECT_EQ(h.cBitCount, 4);
    EXPECT_EQ(h.cclrUsed, 16u);
    ASSERT_EQ(Record().picture().colors.size(), 16u);
    for (std::uint8_t i = 0; i < 16; ++i) {
        EXPECT_EQ(Record().picture().colors[i],
                  (RGB2{static_cast<std::uint8_t>(16 * i + 2), static_cast<std::uint8_t>(16 * i + 1),
                        static_cast<std::uint8_t>(16 * i), 0}));
    }
    // Rows of 4 bytes; the nibble past the width and the padding stay 0.
    EXPECT_EQ(Bytes(Row(0), Row(0) + 4), (Bytes{0x01, 0x23, 0x40, 0}));
    EXPECT_EQ(Bytes(Row(1), Row(1) + 4), (Bytes{0xEE, 0xDC, 0xB0, 0}));
    EXPECT_EQ(Bytes(Row(2), Row(2) + 4), (Bytes{0x77, 0x77, 0x70, 0}));
    // Pixel (4, 1) has index 0xB: header entry 11.
    const Bytes rgb = test::DisplayRgb();
    // DisplayRgb is top-first rows of 5 RGB triples, so pixel 4 of row 1 starts at byte 3 × (5 +
    // 4).
    EXPECT_EQ(Bytes(rgb.begin() + 3 * (5 + 4), rgb.begin() + 3 * (5 + 5)), (Bytes{176, 177, 178}));
    std::string info;
    ASSERT_EQ(test::Run(std::string(LUMY_CONVERT_PATH) + " --info '" + path + "'", &info), 0);
    EXPECT_NE(info.find("bits: 4"), std::string::npos) << info;
}

TEST_F(PcxReaderTest, TrueColourPlanesAreRedGreenBlue)
{
    // 3 x 2, lines of 4 bytes a plane; the padding byte of each plane is
    // dropped, and no palette follows the data.
    PcxFields f;
    // Width 3, so each plane uses 3 bytes of its 4.
    f.planes = 3, f.xMax = 2, f.yMax = 1, f.bytesPerLine = 4;
    const Bytes data = Literal({
        10, 11, 12, 99, 20, 21, 22, 99, 30, 31, 32, 99,  // line 0: red, green, blue planes
        40, 41, 42, 99, 50, 51, 52, 99, 60, 61, 62, 99,  // line 1
    });
    const DecodeResult result = DecodePcx(Concat({Header(f), data}));
    ASSERT_TRUE(result.ok()) << result.reason;
    const Picture& picture = result.picture;
    EXPECT_EQ(picture.bitCount(), 24u);
    EXPECT_TRUE(picture.colors.empty());
    EXPECT_EQ(picture.header.cbImage, 24u);
    // Record rows are blue, green, red per pixel: red 10, green 20, blue 30 give 30 20 10. Nine
    // bytes are padded to 12, and the padding is zero.
    EXPECT_EQ(Bytes(picture.TopRow(0), picture.TopRow(0) + 12), (Bytes{30, 20, 10, 31, 21, 11, 32, 22, 12, 0, 0, 0}));
    // Only the 9 pixel bytes are compared for this row.
    EXPECT_EQ(Bytes(picture.TopRow(1), picture.TopRow(1) + 9), (Bytes{60, 50, 40, 61, 51, 41, 62, 52, 42}));

    // Cut inside the last plane: refused.
    const Bytes cut = Concat({Header(f), Bytes(data.begin(), data.end() - 1)});
    // Removing the final byte leaves the last plane one byte short, and that alone is enough to
    // refuse the file.
    EXPECT_EQ(DecodePcx(cut).reason, "image data runs past the end of the file");
}

TEST_F(PcxReaderTest, UnpackersFollowTheBitOrder)
{
    std::uint8_t indices[16];
    const std::uint8_t line[] = {0xB4, 0x00};
    // 0xB4 read at two bits per pixel is 10 11 01 00, high bits first: 2, 3, 1, 0.
    PcxUnpackIndices(indices, line, 1, 2);
    EXPECT_EQ(Bytes(indices, indices + 4), (Bytes{2, 3, 1, 0}));
    // The same byte at one bit per pixel gives its bits from the top one down.
    PcxUnpackIndices(indices, line, 1, 1);
    EXPECT_EQ(Bytes(indices, indices + 8), (Bytes{1, 0, 1, 1, 0, 1, 0, 0}));
    // Plane 0 is 80 01 and plane 1 is 80 02, so each pixel's index takes bit 0 from plane 0 and
    // bit 1 from plane 1.
    const std::uint8_t planes[] = {0x80, 0x01, 0x80, 0x02};  // two planes of two bytes
    PcxPlanesToIndices(indices, planes, 2, 2);
    // Pixel 0 is set in both planes, giving 3; pixel 15 only in plane 0, giving 1; pixel 14 only
    // in plane 1, giving 2.
    EXPECT_EQ(indices[0], 3);
    EXPECT_EQ(indices[15], 1);
    EXPECT_EQ(indices[14], 2);
    EXPECT_EQ(indices[1], 0);
}

TEST_F(PcxReaderTest, VersionIsNotTested)
{
    PcxFields f;
    // Width 2 at 4 bits fits in the single data byte, and no trailing palette is needed.
    f.version = 77, f.bitsPerPixel = 4, f.xMax = 1, f.bytesPerLine = 1;
    EXPECT_EQ(ReadPcx(Write("version.pcx", Concat({Header(f), {0x12}}))), 0);
}

// ---- Refusals ----------------------------------------------------------------

TEST_F(PcxReaderTest, RefusedFilesFailWithoutAnImage)
{
    PcxFields eight;
    eight.xMax = 3, eight.yMax = 1, eight.bytesPerLine = 4;
    const Bytes eightData = Literal({1, 2, 3, 4, 5, 6, 7, 8});
    // Copies the base fields, applies one change to the copy, and returns it, so every case
    // differs from the loadable file by a single field.
    auto with = [](PcxFields f, auto change) {
        change(f);
        return f;
    };
    Bytes notPcx = Concat({Header(eight), eightData, GreyPalette()});
    notPcx[0] = 11;
    Bytes badSignature = Concat({Header(eight), eightData, GreyPalette()});
    // The byte right after the image data is the palette marker; 13 in place of 12 breaks the
    // signature.
    badSignature[128 + eightData.size()] = 13;
    const Bytes fullFile = Concat({Header(eight), eightData, GreyPalette()});

    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"manufacturer 11", notPcx},
        {"encoding 0", Concat({Header(with(eight, [](PcxFields& f) { f.encoding = 0; })), eightData, GreyPalette()})},
        {"1 bit, 5 planes",
         Concat({Header(with(eight, [](PcxFields& f) { f.bitsPerPixel = 1, f.planes = 5; })), Bytes(100, 0)})},
        {"8 bits, 2 planes", Concat({Header(with(eight, [](PcxFields& f) { f.planes = 2; })), Bytes(100, 0)})},
        {"8 bits, 4 planes", Concat({Header(with(eight, [](PcxFields& f) { f.planes = 4; })), Bytes(100, 0)})},
        {"4 bits, 2 planes",
         Concat({Header(with(eight, [](PcxFields& f) { f.bitsPerPixel = 4, f.planes = 2; })), Bytes(100, 0)})},
        {"3 bits", Concat({Header(with(eight, [](PcxFields& f) { f.bitsPerPixel = 3; })), Bytes(100, 0)})},
        {"24 bits", Concat({Header(with(eight, [](PcxFields& f) { f.bitsPerPixel = 24; })), Bytes(100, 0)})},
        {"0 planes",
         Concat({Header(with(eight, [](PcxFields& f) { f.bitsPerPixel = 1, f.planes = 0; })), Bytes(100, 0)})},
        {"Xmax below Xmin",
         Concat({Header(with(eight, [](PcxFields& f) { f.xMin = 5, f.xMax = 4; })), eightData, GreyPalette()})},
        {"Ymax below Ymin",
         Concat({Header(with(eight, [](PcxFields& f) { f.yMin = 2, f.yMax = 1; })), eightData, GreyPalette()})},
        {"line too short for the width",
         Concat({Header(with(eight, [](PcxFields& f) { f.bytesPerLine = 3; })), Bytes(100, 0), GreyPalette()})},
        {"4-bit line too short",
         Concat({Header(with(eight, [](PcxFields& f) { f.bitsPerPixel = 4, f.xMax = 8, f.bytesPerLine = 4; })),
                 Bytes(100, 0)})},
        {"run past the end", Concat({Header(eight), Literal({1, 2, 3, 4, 5, 6}), {0xC3, 9}, GreyPalette()})},
        {"bad colour map signature", badSignature},
        {"ends inside the data", Bytes(fullFile.begin(), fullFile.begin() + 128 + 5)},
        {"ends inside the palette", Bytes(fullFile.begin(), fullFile.end() - 1)},
        {"ends before the palette", Bytes(fullFile.begin(), fullFile.begin() + 128 + 8)},
        {"ends inside the header", Bytes(fullFile.begin(), fullFile.begin() + 64)},
        // Hostile sizes: refused before the decoded buffer or the rows exist.
        {"65536 x 65536",
         Concat({Header(with(eight, [](PcxFields& f) { f.xMax = 65535, f.yMax = 65535, f.bytesPerLine = 65535; })),
                 Bytes(100, 0xFF)})},
        {"16 MB of runs from a tiny file",
         Concat({Header(with(eight, [](PcxFields& f) { f.xMax = 4095, f.yMax = 4095, f.bytesPerLine = 4096; })),
                 Bytes(100, 0xFF)})},
        {"long lines of 1 pixel", Concat({Header(with(eight,
                                                      [](PcxFields& f) {
                                                          // Width 1, but 65536 lines of four 65535-byte planes
                                                          // backed by 100 bytes.
                                                          f.bitsPerPixel = 1, f.planes = 4, f.xMax = 0, f.yMax = 65535,
                                                          f.bytesPerLine = 65535;
                                                      })),
                                          Bytes(100, 0xFF)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before each case, so an empty record after the read shows that this case left
        // nothing behind.
        test::ResetProgramState();
        // -1 is refusal, and the record must hold neither a picture nor pixel bits.
        EXPECT_EQ(ReadPcx(Write("refused.pcx", c.file)), -1);
        EXPECT_FALSE(Record().picture());
        EXPECT_FALSE(Record().picture().bits);
    }
    // A path that does not exist is refused the same way.
    EXPECT_EQ(ReadPcx(dir_.File("missing.pcx").string()), -1);
    // The same file in one piece loads.
    EXPECT_EQ(ReadPcx(Write("whole.pcx", fullFile)), 0);
}

TEST_F(PcxReaderTest, InfoReportsTheFormat)
{
    PcxFields f;
    // Four 1-bit planes of one byte per line over 3 lines make 12 bytes. 0x55 is below 0xC0, so
    // every byte is a literal; the picture is reported as width 7 and 4 bits.
    f.bitsPerPixel = 1, f.planes = 4, f.xMax = 6, f.yMax = 2, f.bytesPerLine = 1;
    const std::string path = Write("info.pcx", Concat({Header(f), Bytes(12, 0x55)}));
    std::string out;
    ASSERT_EQ(test::Run(std::string(LUMY_CONVERT_PATH) + " --info '" + path + "'", &out), 0);
    EXPECT_NE(out.find("format: PCX"), std::string::npos) << out;
    EXPECT_NE(out.find("width: 7"), std::string::npos) << out;
    EXPECT_NE(out.find("height: 3"), std::string::npos) << out;
    EXPECT_NE(out.find("bits: 4"), std::string::npos) << out;
}

// ---- The decoder over bytes ---------------------------------------------------

TEST(DecodePcx, BytesInPictureOut)
{
    PcxFields f;
    f.xMax = 2, f.yMax = 1, f.bytesPerLine = 4;
    // Width 3 in 4-byte lines; the 0 at the end of each line is the spare byte.
    const Bytes file = Concat({Header(f), Literal({1, 2, 3, 0, 200, 201, 202, 0}), GreyPalette()});
    const DecodeResult result = DecodePcx(file);
    ASSERT_TRUE(result.ok()) << result.reason;
    EXPECT_EQ(result.formatName, "PCX");
    const Picture& picture = result.picture;
    EXPECT_EQ(picture.width(), 3u);
    EXPECT_EQ(picture.height(), 2u);
    EXPECT_EQ(picture.bitCount(), 8u);
    ASSERT_EQ(picture.colors.size(), 256u);
    // Palette entry 201 is red 201, green 54, blue 7, held blue first.
    EXPECT_EQ(picture.colors[201], (RGB2{7, 54, 201, 0}));
    EXPECT_EQ(Bytes(picture.TopRow(0), picture.TopRow(0) + 3), (Bytes{1, 2, 3}));
    EXPECT_EQ(Bytes(picture.TopRow(1), picture.TopRow(1) + 3), (Bytes{200, 201, 202}));
}

TEST(DecodePcx, TruncatedFilesGiveTheirReasons)
{
    PcxFields f;
    f.xMax = 3, f.yMax = 1, f.bytesPerLine = 4;
    const Bytes data = Literal({1, 2, 3, 4, 5, 6, 7, 8});
    const Bytes file = Concat({Header(f), data, GreyPalette()});
    // Offset of the 0x0C marker, just past the image data.
    const std::size_t paletteAt = 128 + data.size();
    struct Case {
        const char* name;
        std::size_t length;
        const char* reason;  // empty: the picture loads
    };
    const Case cases[] = {
        {"empty", 0, "file ends inside the header"},
        {"manufacturer only", 1, "file ends inside the header"},
        {"before the sizes", 8, "file ends inside the header"},
        {"before the planes", 64, "file ends inside the header"},
        {"no image data", 128, "image data runs past the end of the file"},
        {"inside the image data", 128 + 5, "image data runs past the end of the file"},
        {"before the palette", paletteAt, "file ends before the 256-colour palette"},
        {"inside the palette", file.size() - 1, "file ends inside the 256-colour palette"},
        {"whole", file.size(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case decodes only the first length bytes of the same full file.
        const DecodeResult result = DecodePcx(ByteSpan(file.data(), c.length));
        EXPECT_EQ(result.reason, c.reason);
        // An empty reason means the picture loads, and only then is a picture present.
        EXPECT_EQ(result.ok(), c.reason[0] == 0);
        EXPECT_EQ(static_cast<bool>(result.picture), c.reason[0] == 0);
    }
}

TEST(DecodePcx, RefusalsNameTheFault)
{
    PcxFields eight;
    eight.xMax = 3, eight.yMax = 1, eight.bytesPerLine = 4;
    const Bytes eightData = Literal({1, 2, 3, 4, 5, 6, 7, 8});
    // Unlike the fixture test's helper, this one builds the whole file: the changed header, 100
    // zero bytes and the palette.
    auto with = [&](auto change) {
        PcxFields f = eight;
        change(f);
        return Concat({Header(f), Bytes(100, 0), GreyPalette()});
    };
    Bytes notPcx = Concat({Header(eight), eightData, GreyPalette()});
    notPcx[0] = 11;
    Bytes badSignature = Concat({Header(eight), eightData, GreyPalette()});
    badSignature[128 + eightData.size()] = 13;
    struct Case {
        const char* name;
        Bytes file;
        const char* reason;
    };
    // "65535 x 65536": xMax 65534 gives width 65535 and yMax 65535 gives 65536 lines. In "run past
    // the end", 6 bytes are written and a run of 3 meets only 2 remaining bytes of the 8.
    const Case cases[] = {
        {"manufacturer 11", notPcx, "not a PCX file"},
        {"encoding 0", with([](PcxFields& f) { f.encoding = 0; }), "unknown encoding scheme"},
        {"Xmax below Xmin", with([](PcxFields& f) { f.xMin = 5, f.xMax = 4; }), "image has no pixels"},
        {"1 bit, 5 planes", with([](PcxFields& f) { f.bitsPerPixel = 1, f.planes = 5; }),
         "can't handle image with more than 4 planes"},
        {"3 bits", with([](PcxFields& f) { f.bitsPerPixel = 3; }), "can't handle 3 bits per pixel image with 1 planes"},
        {"4 bits, 2 planes", with([](PcxFields& f) { f.bitsPerPixel = 4, f.planes = 2; }),
         "can't handle 4 bits per pixel image with 2 planes"},
        {"0 planes", with([](PcxFields& f) { f.bitsPerPixel = 1, f.planes = 0; }), "can't handle image with no planes"},
        {"line too short", with([](PcxFields& f) { f.bytesPerLine = 3; }),
         "bytes per line too few for the image width"},
        {"65535 x 65536", with([](PcxFields& f) { f.xMax = 65534, f.yMax = 65535, f.bytesPerLine = 65535; }),
         "image too large"},
        {"16 MB of runs from a tiny file",
         with([](PcxFields& f) { f.xMax = 4095, f.yMax = 4095, f.bytesPerLine = 4096; }),
         "image data runs past the end of the file"},
        {"run past the end", Concat({Header(eight), Literal({1, 2, 3, 4, 5, 6}), {0xC3, 9}, GreyPalette()}),
         "repeat count spans end of image, count = 3, nbytes = 2"},
        {"bad colour map signature", badSignature, "bad color map signature"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodeResult result = DecodePcx(c.file);
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.reason, c.reason);
        // Once the image's size is read, a refusal names the format.
        const bool beforeTheSize = c.file[0] != 10 || c.file[2] != 1;
        EXPECT_EQ(result.formatName, beforeTheSize ? "" : "PCX");
    }
}

TEST(DecodePcx, RunsCarryOverFromLineToLineAndPlane)
{
    // Four planes of one byte: one run of 0xFF covers planes 0 to 2 of line 0,
    // then plane 3 and all of line 1 are one run of 0.
    PcxFields f;
    // Width 8 in four planes of one byte per line; a pixel's index is bit 0 from plane 0 up to bit
    // 3 from plane 3.
    f.bitsPerPixel = 1, f.planes = 4, f.xMax = 7, f.yMax = 1, f.bytesPerLine = 1;
    const DecodeResult result = DecodePcx(Concat({Header(f), {0xC3, 0xFF, 0xC5, 0x00}}));
    ASSERT_TRUE(result.ok()) << result.reason;
    // Planes 0 to 2 are all set and plane 3 is clear, so every pixel is 7, packed as 0x77.
    EXPECT_EQ(Bytes(result.picture.TopRow(0), result.picture.TopRow(0) + 4), (Bytes{0x77, 0x77, 0x77, 0x77}));
    EXPECT_EQ(Bytes(result.picture.TopRow(1), result.picture.TopRow(1) + 4), (Bytes{0, 0, 0, 0}));
}

}  // namespace
