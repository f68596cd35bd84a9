// PCX reader: files from netpbm's ppmtopcx and ImageMagick against their
// source pictures and the peers' decode, and hand-made files for runs, palettes and every refusal.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "image/image_limits.h"
#include "app/image_record.h"
#include "import/pcx_reader.h"
#include "import/readers.h"
#include "tests/test_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct PcxFields {
    int version = 5;
    int encoding = 1;
    int bitsPerPixel = 8;
    unsigned xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int planes = 1;
    unsigned bytesPerLine = 0;
};

void PutU16(Bytes& out, std::size_t at, unsigned v)
{
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// The 128-byte header; header palette entry i is (16 i, 16 i + 1, 16 i + 2).
Bytes Header(const PcxFields& f)
{
    Bytes h(128, 0);
    h[0] = 10;
    h[1] = static_cast<std::uint8_t>(f.version);
    h[2] = static_cast<std::uint8_t>(f.encoding);
    h[3] = static_cast<std::uint8_t>(f.bitsPerPixel);
    PutU16(h, 4, f.xMin);
    PutU16(h, 6, f.yMin);
    PutU16(h, 8, f.xMax);
    PutU16(h, 10, f.yMax);
    for (int i = 0; i < 16; ++i) {
        h[16 + 3 * i] = static_cast<std::uint8_t>(16 * i);
        h[17 + 3 * i] = static_cast<std::uint8_t>(16 * i + 1);
        h[18 + 3 * i] = static_cast<std::uint8_t>(16 * i + 2);
    }
    h[65] = static_cast<std::uint8_t>(f.planes);
    PutU16(h, 66, f.bytesPerLine);
    return h;
}

// Every data byte as a literal (bytes of 0xC0 and above as runs of one).
Bytes Literal(const Bytes& data)
{
    Bytes out;
    for (std::uint8_t b : data) {
        if ((b & 0xC0) == 0xC0)
            out.push_back(0xC1);
        out.push_back(b);
    }
    return out;
}

Bytes GreyPalette()
{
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
    const BITMAPINFOHEADER2& h = *image.imageHeader;
    return image.imageBits.data() + (h.cy - 1 - y) * RowSize(h.cx, h.cBitCount);
}

class PcxReaderTest : public ::testing::Test {
protected:
    void SetUp() override { test::ResetProgramState(); }
    void TearDown() override { test::ResetProgramState(); }

    std::string Write(const std::string& name, const Bytes& bytes)
    {
        const std::string path = dir_.File(name).string();
        test::WriteFile(path, bytes);
        return path;
    }

    test::TempDir dir_;
};

// ---- Real files from peers ------------------------------------------------

TEST_F(PcxReaderTest, PeerFilesMatchThePeersDecode)
{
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
    const Case cases[] = {
        {"1 bit", "-size 45x21 pattern:checkerboard -monochrome", "ppmtopcx %IN > %OUT", 1, 1},
        {"1 bit, 4 planes", "-size 37x23 plasma:fractal -colors 16", "ppmtopcx %IN > %OUT", 4, 4},
        {"1 bit, 3 planes", "-size 37x23 plasma:fractal -colors 8", "ppmtopcx -planes 3 %IN > %OUT", 4, 3},
        {"1 bit, 2 planes", "-size 19x7 plasma:fractal -colors 4", "ppmtopcx -planes 2 %IN > %OUT", 4, 2},
        {"2 bits", "-size 37x23 plasma:fractal -colors 4", "ppmtopcx -packed %IN > %OUT", 4, 1},
        {"4 bits", "-size 31x17 plasma:fractal -colors 16", "ppmtopcx -packed %IN > %OUT", 4, 1},
        {"8 bits, netpbm", "-size 37x23 plasma:fractal -colors 200", "ppmtopcx -8bit %IN > %OUT", 8, 1},
        {"8 bits, ImageMagick", "-size 53x29 plasma:fractal -colors 256", "%IM %IN -type palette %OUT", 8, 1},
        {"8 bits, large", "-size 900x700 plasma:fractal -colors 256", "%IM %IN -type palette %OUT", 8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto source = dir_.File(std::string(c.name) + ".ppm");
        const auto pcx = dir_.File(std::string(c.name) + ".pcx");
        ASSERT_EQ(test::Run(im + " " + c.source + " -depth 8 'ppm:" + source.string() + "'"), 0);
        std::string command = c.write;
        auto replace = [&](const std::string& key, const std::string& value) {
            command.replace(command.find(key), key.size(), value);
        };
        replace("%IN", "'" + source.string() + "'");
        replace("%OUT", "'" + pcx.string() + "'");
        if (command.find("%IM") != std::string::npos)
            replace("%IM", im);
        ASSERT_EQ(test::Run(command + " 2>/dev/null"), 0);
        const Bytes file = test::ReadFile(pcx);
        ASSERT_GT(file.size(), 128u);
        ASSERT_EQ(file[65], c.planes) << "the peer wrote another form";

        ASSERT_TRUE(test::LoadLikeViewer(pcx.string()));
        EXPECT_EQ(image.formatName, "PCX");
        EXPECT_EQ(image.imageHeader->cBitCount, c.bits);
        // The source picture is what the file holds; the peer's own decode
        // of the PCX must agree with it where the peer reads the form.
        int width = 0, height = 0;
        const Bytes expected = test::PeerRgb(source, &width, &height);
        ASSERT_EQ(image.imageHeader->cx, static_cast<std::uint32_t>(width));
        ASSERT_EQ(image.imageHeader->cy, static_cast<std::uint32_t>(height));
        EXPECT_EQ(test::DisplayRgb(), expected);
        // netpbm's decode of the PCX itself (ImageMagick misreads 1-bit files).
        const auto decoded = dir_.File(std::string(c.name) + " decoded.ppm");
        ASSERT_EQ(test::Run("pcxtoppm '" + pcx.string() + "' > '" + decoded.string() + "' 2>/dev/null"), 0);
        EXPECT_EQ(test::DisplayRgb(), test::PeerRgb(decoded, &width, &height));
        if (c.bits == 8) {
            EXPECT_EQ(test::DisplayRgb(), test::PeerRgb(pcx, &width, &height));
        }
    }
}

// ---- Hand-made files ----------------------------------------------------------

TEST_F(PcxReaderTest, EightBitImageTakesThePaletteBehindTheData)
{
    PcxFields f;
    f.xMin = 10, f.xMax = 19, f.yMax = 1, f.bytesPerLine = 12;  // width 10, two spare bytes a line
    const Bytes data = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE, 0xEE, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 1, 1};
    ASSERT_EQ(ReadPcx(Write("eight.pcx", Concat({Header(f), Literal(data), GreyPalette()}))), 0);
    const BITMAPINFOHEADER2& h = *image.imageHeader;
    EXPECT_EQ(h.cx, 10u);
    EXPECT_EQ(h.cy, 2u);
    EXPECT_EQ(h.cBitCount, 8);
    EXPECT_EQ(h.cbImage, 24u);
    EXPECT_EQ(h.cclrUsed, 256u);
    EXPECT_EQ(image.imageInfo->header, h);
    ASSERT_EQ(image.imageInfo->colors.size(), 256u);
    EXPECT_EQ(image.imageInfo->colors[200], (RGB2{7, 55, 200, 0}));
    EXPECT_EQ(Bytes(Row(0), Row(0) + 10), Bytes(data.begin(), data.begin() + 10));
    EXPECT_EQ(Bytes(Row(1), Row(1) + 10), Bytes(data.begin() + 12, data.begin() + 22));
    EXPECT_EQ(image.formatName, "PCX");
}

TEST_F(PcxReaderTest, RunsCrossLinesAndCountZeroWritesNothing)
{
    PcxFields f;
    f.xMax = 3, f.yMax = 2, f.bytesPerLine = 4;
    const Bytes data = {
        0xC6, 5,     // six 5s: all of line 0 and the start of line 1
        0xC0, 99,    // count 0: the 99 is consumed, nothing written
        7, 8,        // end of line 1
        0xC4, 0xC2,  // line 2: four bytes of 0xC2, a value only a run can carry
    };
    ASSERT_EQ(ReadPcx(Write("runs.pcx", Concat({Header(f), data, GreyPalette()}))), 0);
    EXPECT_EQ(Bytes(Row(0), Row(0) + 4), (Bytes{5, 5, 5, 5}));
    EXPECT_EQ(Bytes(Row(1), Row(1) + 4), (Bytes{5, 5, 7, 8}));
    EXPECT_EQ(Bytes(Row(2), Row(2) + 4), (Bytes{0xC2, 0xC2, 0xC2, 0xC2}));
}

TEST_F(PcxReaderTest, OneBitImagesUseTheProgramsTable)
{
    PcxFields f;
    f.bitsPerPixel = 1, f.xMax = 9, f.yMax = 0, f.bytesPerLine = 2;
    // File bits 1010 0000 11: a file bit 1 is stored clear (white).
    ASSERT_EQ(ReadPcx(Write("mono.pcx", Concat({Header(f), Literal({0xA0, 0xC0})}))), 0);
    EXPECT_EQ(image.imageHeader->cBitCount, 1);
    EXPECT_EQ(image.imageHeader->cclrUsed, 2u);
    ASSERT_EQ(image.imageInfo->colors.size(), 2u);
    EXPECT_EQ(image.imageInfo->colors[0], (RGB2{255, 255, 255, 0}));
    EXPECT_EQ(image.imageInfo->colors[1], (RGB2{0, 0, 0, 0}));
    EXPECT_EQ(Row(0)[0], 0x5F);
    EXPECT_EQ(Row(0)[1] & 0xC0, 0x00);
    EXPECT_EQ(Row(0)[1] & 0x3F, 0x3F);  // past the width the preset set bits stay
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
        f.bytesPerLine = static_cast<unsigned>(c.data.size()) / static_cast<unsigned>(c.planes);
        ASSERT_EQ(ReadPcx(Write("four.pcx", Concat({Header(f), Literal(c.data)}))), 0);
        EXPECT_EQ(image.imageHeader->cBitCount, 4);
        EXPECT_EQ(image.imageHeader->cclrUsed, c.colors);
        ASSERT_EQ(image.imageInfo->colors.size(), c.colors);
        EXPECT_EQ(image.imageInfo->colors[c.colors - 1],
                  (RGB2{static_cast<std::uint8_t>(16 * (c.colors - 1) + 2),
                        static_cast<std::uint8_t>(16 * (c.colors - 1) + 1),
                        static_cast<std::uint8_t>(16 * (c.colors - 1)), 0}));
        EXPECT_EQ(Bytes(Row(0), Row(0) + 4), c.expected);
    }
}

TEST_F(PcxReaderTest, UnpackersFollowTheBitOrder)
{
    std::uint8_t indices[16];
    const std::uint8_t line[] = {0xB4, 0x00};
    PcxUnpackIndices(indices, line, 1, 2);
    EXPECT_EQ(Bytes(indices, indices + 4), (Bytes{2, 3, 1, 0}));
    PcxUnpackIndices(indices, line, 1, 1);
    EXPECT_EQ(Bytes(indices, indices + 8), (Bytes{1, 0, 1, 1, 0, 1, 0, 0}));
    const std::uint8_t planes[] = {0x80, 0x01, 0x80, 0x02};  // two planes of two bytes
    PcxPlanesToIndices(indices, planes, 2, 2);
    EXPECT_EQ(indices[0], 3);
    EXPECT_EQ(indices[15], 1);
    EXPECT_EQ(indices[14], 2);
    EXPECT_EQ(indices[1], 0);
}

TEST_F(PcxReaderTest, VersionIsNotTested)
{
    PcxFields f;
    f.version = 77, f.bitsPerPixel = 4, f.xMax = 1, f.bytesPerLine = 1;
    EXPECT_EQ(ReadPcx(Write("version.pcx", Concat({Header(f), {0x12}}))), 0);
}

// ---- Refusals ----------------------------------------------------------------

TEST_F(PcxReaderTest, RefusedFilesFailWithoutAnImage)
{
    PcxFields eight;
    eight.xMax = 3, eight.yMax = 1, eight.bytesPerLine = 4;
    const Bytes eightData = Literal({1, 2, 3, 4, 5, 6, 7, 8});
    auto with = [](PcxFields f, auto change) {
        change(f);
        return f;
    };
    Bytes notPcx = Concat({Header(eight), eightData, GreyPalette()});
    notPcx[0] = 11;
    Bytes badSignature = Concat({Header(eight), eightData, GreyPalette()});
    badSignature[128 + eightData.size()] = 13;
    const Bytes fullFile = Concat({Header(eight), eightData, GreyPalette()});

    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"manufacturer 11", notPcx},
        {"encoding 0", Concat({Header(with(eight, [](PcxFields& f) { f.encoding = 0; })), eightData, GreyPalette()})},
        {"1 bit, 5 planes", Concat({Header(with(eight, [](PcxFields& f) { f.bitsPerPixel = 1, f.planes = 5; })),
                                    Bytes(100, 0)})},
        {"8 bits, 3 planes", Concat({Header(with(eight, [](PcxFields& f) { f.planes = 3; })), Bytes(100, 0)})},
        {"4 bits, 2 planes",
         Concat({Header(with(eight, [](PcxFields& f) { f.bitsPerPixel = 4, f.planes = 2; })), Bytes(100, 0)})},
        {"3 bits", Concat({Header(with(eight, [](PcxFields& f) { f.bitsPerPixel = 3; })), Bytes(100, 0)})},
        {"24 bits", Concat({Header(with(eight, [](PcxFields& f) { f.bitsPerPixel = 24; })), Bytes(100, 0)})},
        {"0 planes", Concat({Header(with(eight, [](PcxFields& f) { f.bitsPerPixel = 1, f.planes = 0; })),
                             Bytes(100, 0)})},
        {"Xmax below Xmin", Concat({Header(with(eight, [](PcxFields& f) { f.xMin = 5, f.xMax = 4; })), eightData,
                                    GreyPalette()})},
        {"Ymax below Ymin", Concat({Header(with(eight, [](PcxFields& f) { f.yMin = 2, f.yMax = 1; })), eightData,
                                    GreyPalette()})},
        {"line too short for the width",
         Concat({Header(with(eight, [](PcxFields& f) { f.bytesPerLine = 3; })), Bytes(100, 0), GreyPalette()})},
        {"4-bit line too short", Concat({Header(with(eight, [](PcxFields& f) {
                                             f.bitsPerPixel = 4, f.xMax = 8, f.bytesPerLine = 4;
                                         })),
                                         Bytes(100, 0)})},
        {"run past the end", Concat({Header(eight), Literal({1, 2, 3, 4, 5, 6}), {0xC3, 9}, GreyPalette()})},
        {"bad colour map signature", badSignature},
        {"ends inside the data", Bytes(fullFile.begin(), fullFile.begin() + 128 + 5)},
        {"ends inside the palette", Bytes(fullFile.begin(), fullFile.end() - 1)},
        {"ends before the palette", Bytes(fullFile.begin(), fullFile.begin() + 128 + 8)},
        {"ends inside the header", Bytes(fullFile.begin(), fullFile.begin() + 64)},
        // Hostile sizes: refused before the decoded buffer or the rows exist.
        {"65536 x 65536", Concat({Header(with(eight, [](PcxFields& f) {
                                      f.xMax = 65535, f.yMax = 65535, f.bytesPerLine = 65535;
                                  })),
                                  Bytes(100, 0xFF)})},
        {"16 MB of runs from a tiny file", Concat({Header(with(eight, [](PcxFields& f) {
                                                       f.xMax = 4095, f.yMax = 4095, f.bytesPerLine = 4096;
                                                   })),
                                                   Bytes(100, 0xFF)})},
        {"long lines of 1 pixel", Concat({Header(with(eight, [](PcxFields& f) {
                                              f.bitsPerPixel = 1, f.planes = 4, f.xMax = 0, f.yMax = 65535,
                                              f.bytesPerLine = 65535;
                                          })),
                                          Bytes(100, 0xFF)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ResetProgramState();
        EXPECT_EQ(ReadPcx(Write("refused.pcx", c.file)), -1);
        EXPECT_FALSE(image.imageHeader);
        EXPECT_FALSE(image.imageInfo);
        EXPECT_FALSE(image.imageBits);
    }
    EXPECT_EQ(ReadPcx(dir_.File("missing.pcx").string()), -1);
    // The same file in one piece loads.
    EXPECT_EQ(ReadPcx(Write("whole.pcx", fullFile)), 0);
}

TEST_F(PcxReaderTest, InfoReportsTheFormat)
{
    PcxFields f;
    f.bitsPerPixel = 1, f.planes = 4, f.xMax = 6, f.yMax = 2, f.bytesPerLine = 1;
    const std::string path = Write("info.pcx", Concat({Header(f), Bytes(12, 0x55)}));
    std::string out;
    ASSERT_EQ(test::Run(std::string(LUMY_CONVERT_PATH) + " --info '" + path + "'", &out), 0);
    EXPECT_NE(out.find("format: PCX"), std::string::npos) << out;
    EXPECT_NE(out.find("width: 7"), std::string::npos) << out;
    EXPECT_NE(out.find("height: 3"), std::string::npos) << out;
    EXPECT_NE(out.find("bits: 4"), std::string::npos) << out;
}

}  // namespace
