/*
 * Tests the TIFF reader in two ways. Files written by ImageMagick's convert and tiffcp are loaded
 * as the viewer loads them and compared pixel by pixel with the peer's own decode. Small files
 * written here through libtiff, or built byte by byte, cover cases peers do not produce.
 * TiffFixture adds Load, which writes a TiffSpec through WriteTiff and loads it the viewer's way;
 * checks then read the record's bit depth, colour table and bottom-first rows. Refusal and damage
 * tests call ReadTiff and DecodeTiff directly and expect -1, or a failed result, with no picture
 * left behind.
 */
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/image_record.h"
#include "app/readers.h"
#include "import/decoders.h"
#include "tests/test_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class TiffReader : public ::testing::Test {
protected:
    // Resetting both before and after keeps a picture from one test out of the next, even across
    // suites in the same process.
    void SetUp() override { test::ResetProgramState(); }
    void TearDown() override { test::ResetProgramState(); }
    // Each test gets its own directory, removed when the fixture is destroyed.
    test::TempDir dir;
};

// Largest difference between two decodes; 256 when their sizes differ.
int MaxDifference(const Bytes& a, const Bytes& b)
{
    // An empty pair counts as different too, so an empty DisplayRgb (an unsupported depth) or a
    // failed peer dump can never pass.
    if (a.size() != b.size() || a.empty())
        return 256;
    int most = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        most = std::max(most, std::abs(int{a[i]} - int{b[i]}));
    return most;
}

// ---- Files written by peers, pixels compared with the peer's decode ----

std::string tiffcp()
{
    // The trailing space lets callers append options directly.
    return "tiffcp ";
}

// One peer-written case: the shell command, the depth the reader must choose, and the largest
// per-byte difference allowed.
struct PeerCase {
    const char* name;
    std::string command;  // %s the source file, %o the TIFF to write
    int depth;
    int tolerance = 0;  // odd sample widths: peers round where the reader truncates
};

std::string Fill(std::string command, const std::string& in, const std::string& out)
{
    // Only the first %s and %o are replaced, each wrapped in single quotes. The tiffcp commands
    // put %s after a shell #, so the source name lands in a comment and tiffcp reads its own
    // input.
    command.replace(command.find("%s"), 2, "'" + in + "'");
    command.replace(command.find("%o"), 2, "'" + out + "'");
    return command;
}

TEST_F(TiffReader, PeerFilesLoadWithThePeersPixels)
{
    if (!test::HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    const std::string im = test::ImageMagick();
    const auto source = dir.File("source.ppm");
    // A fixed seed gives the same plasma pixels each run. The navy band appended below makes the
    // picture 37 x 33.
    ASSERT_EQ(test::Run(im + " -seed 5 -size 37x23 plasma:fractal -size 37x10 xc:navy -append -depth 8 '" +
                        source.string() + "'"),
              0);
    // tiffcp works on a TIFF, so its cases start from a plain RGB file.
    const auto rgb = dir.File("rgb.tif");
    ASSERT_EQ(test::Run(im + " '" + source.string() + "' -compress none '" + rgb.string() + "'"), 0);
    const auto palette = dir.File("palette.tif");
    ASSERT_EQ(test::Run(im + " '" + source.string() + "' -colors 16 -type palette '" + palette.string() + "'"), 0);
    const auto grey3 = dir.File("grey3.tif");
    ASSERT_EQ(test::Run(im + " '" + source.string() + "' -colorspace gray -depth 3 '" + grey3.string() + "'"), 0);
    const std::string tiffcp = "tiffcp ";

    // The depth column is 24 for colour, 8 for grey and palettes, and 1 for bilevel. Tolerance 1
    // appears where 2^bits - 1 does not divide 255: at 4 bits each level is exactly 17 apart,
    // while at 7 bits 255/127 is not whole, so peer rounding and reader truncation can differ by
    // one.
    const std::vector<PeerCase> cases = {
        {"RGB uncompressed", im + " %s -compress none %o", 24},
        {"RGB LZW", im + " %s -compress lzw %o", 24},
        {"RGB Deflate", im + " %s -compress zip %o", 24},
        {"RGB PackBits", im + " %s -compress rle %o", 24},
        {"RGBA", im + " %s -alpha set %o", 24},
        {"RGB separate planes", im + " %s -interlace plane %o", 24},
        {"grey 8 bits", im + " %s -colorspace gray -depth 8 %o", 8},
        {"grey 7 bits", im + " %s -colorspace gray -depth 7 %o", 8, 1},
        {"grey 6 bits", im + " %s -colorspace gray -depth 6 %o", 8, 1},
        {"grey 5 bits", im + " %s -colorspace gray -depth 5 %o", 8, 1},
        {"grey 4 bits", im + " %s -colorspace gray -depth 4 %o", 8},
        {"grey 3 bits", im + " %s -colorspace gray -depth 3 %o", 8, 1},
        {"grey 2 bits", im + " %s -colorspace gray -depth 2 %o", 8},
        {"bilevel min-is-black", im + " %s -colorspace gray -depth 1 %o", 1},
        {"bilevel min-is-white", im + " %s -colorspace gray -depth 1 -define tiff:photometric=min-is-white %o", 1},
        {"bilevel fax G4", im + " %s -monochrome -compress group4 %o", 1},
        {"grey min-is-white", im + " %s -colorspace gray -depth 8 -define tiff:photometric=min-is-white %o", 8},
        {"palette 4 bits", im + " %s -colors 16 -type palette %o", 8},
        {"palette 8 bits", im + " %s -colors 200 -type palette -compress lzw %o", 8},
        {"tiled RGB", tiffcp + "-t -w 16 -l 16 " + rgb.string() + " %o # %s", 24},
        {"tiled RGB separate planes", tiffcp + "-p separate -t -w 16 -l 32 -c zip " + rgb.string() + " %o # %s", 24},
        {"tiled palette", tiffcp + "-t -w 32 -l 16 -c lzw " + palette.string() + " %o # %s", 8},
        {"tiled 3-bit grey", tiffcp + "-t -w 16 -l 16 " + grey3.string() + " %o # %s", 8, 1},
        {"strips of 5 rows, LZW", tiffcp + "-r 5 -c lzw " + rgb.string() + " %o # %s", 24},
        {"separate planes, LZW strips", tiffcp + "-p separate -r 7 -c lzw " + rgb.string() + " %o # %s", 24},
        {"big-endian", tiffcp + "-B " + rgb.string() + " %o # %s", 24},
    };
    for (const PeerCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir.File("peer.tif");
        // Every case reuses peer.tif. Removing it first stops a peer that fails silently from
        // leaving the previous case's file to be tested.
        std::filesystem::remove(file);
        // A peer failure is recorded and the case skipped, so the remaining cases still run.
        if (test::Run(Fill(c.command, source.string(), file.string()) + " 2>/dev/null") != 0 ||
            !std::filesystem::exists(file)) {
            ADD_FAILURE() << "peer could not write the file";
            continue;
        }
        // ASSERT stops the whole test on the first load failure, since the checks after it would
        // read an empty record.
        ASSERT_TRUE(test::LoadLikeViewer(file.string()));
        EXPECT_EQ(Record().formatName(), "TIFF");
        EXPECT_EQ(Record().picture().header.cBitCount, c.depth);
        int width = 0;
        int height = 0;
        const Bytes peer = test::PeerRgb(file, &width, &height);
        EXPECT_EQ(Record().picture().header.cx, static_cast<std::uint32_t>(width));
        EXPECT_EQ(Record().picture().header.cy, static_cast<std::uint32_t>(height));
        EXPECT_LE(MaxDifference(test::DisplayRgb(), peer), c.tolerance);

        std::string info;
        // The tool at LUMY_CONVERT_PATH must also report the format and the same depth in its
        // --info output.
        test::Run(std::string(LUMY_CONVERT_PATH) + " --info '" + file.string() + "'", &info);
        EXPECT_NE(info.find("format: TIFF"), std::string::npos) << info;
        EXPECT_NE(info.find("bits: " + std::to_string(c.depth)), std::string::npos) << info;
    }
}

// ---- Files written here through libtiff, for what peers do not write ----

struct TiffSpec {
    // The defaults describe a 1 x 1, 8-bit, one-sample grey image.
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    std::uint16_t bps = 8;
    std::uint16_t spp = 1;
    int photometric = PHOTOMETRIC_MINISBLACK;  // -1: no tag
    bool colorMap = false;                     // a map of 2^bps entries: red i*257 scaled, green 65535 - that
    Bytes rows;                                // packed scan lines, top first; separate planes one after the other
    int extraSample = -1;                      // EXTRASAMPLE_ASSOCALPHA or _UNASSALPHA for the last sample
    bool separatePlanes = false;
};

void WriteTiff(const std::filesystem::path& path, const TiffSpec& s)
{
    // An ASSERT in a void helper only returns from WriteTiff. The test goes on, and the following
    // load then fails.
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, s.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, s.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, s.bps);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, s.spp);
    if (s.photometric >= 0)
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, static_cast<std::uint16_t>(s.photometric));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, s.separatePlanes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    // Rows per strip equal to the height give one strip per plane, which is the layout the loop
    // below writes.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, s.height);
    if (s.extraSample >= 0) {
        const auto kind = static_cast<std::uint16_t>(s.extraSample);
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &kind);
    }
    std::vector<std::uint16_t> red;
    std::vector<std::uint16_t> green;
    std::vector<std::uint16_t> blue;
    if (s.colorMap) {
        // With bps 4, n is 16, and entry 1 is red 4369, green 61166, blue 65535. Odd entries get
        // full blue and even ones none.
        const std::size_t n = std::size_t{1} << s.bps;
        for (std::size_t i = 0; i < n; ++i) {
            red.push_back(static_cast<std::uint16_t>(i * 65535 / (n - 1)));
            green.push_back(static_cast<std::uint16_t>(65535 - red.back()));
            blue.push_back(static_cast<std::uint16_t>(i % 2 ? 65535 : 0));
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    Bytes rows = s.rows;
    // One strip for the whole image, or one per plane.
    const std::size_t strips = s.separatePlanes ? s.spp : 1;
    // Rows are split evenly between the strips, so with separate planes the bytes must hold whole
    // planes of equal size.
    const std::size_t stripBytes = rows.size() / strips;
    for (std::size_t strip = 0; strip < strips; ++strip)
        ASSERT_GE(TIFFWriteEncodedStrip(tif, static_cast<std::uint32_t>(strip), rows.data() + strip * stripBytes,
                                        static_cast<tmsize_t>(stripBytes)),
                  0);
    // TIFFClose writes out the directory; the file is incomplete before it.
    TIFFClose(tif);
}

class TiffFixture : public TiffReader {
protected:
    bool Load(const TiffSpec& spec)
    {
        const auto file = dir.File("fixture.tif");
        WriteTiff(file, spec);
        return test::LoadLikeViewer(file.string());
    }
};

TEST_F(TiffFixture, BilevelImagesBecomeOneBitWithSetBitsBlack)
{
    // Row 1010 0000 then 0101 0000 of a 4 x 2 image; the file's bits past
    // the fourth pixel (set in the second file) stay clear in the picture.
    for (const std::uint8_t padding : {0x00, 0x0F}) {
        for (int photometric : {PHOTOMETRIC_MINISWHITE, PHOTOMETRIC_MINISBLACK}) {
            SCOPED_TRACE(testing::Message() << photometric << ", padding " << int{padding});
            ASSERT_TRUE(
                Load({.width = 4,
                      .height = 2,
                      .bps = 1,
                      .photometric = photometric,
                      .rows = {static_cast<std::uint8_t>(0xA0 | padding), static_cast<std::uint8_t>(0x50 | padding)}}));
            // Whatever the photometric, the table is white then black, so a set bit always means
            // black.
            EXPECT_EQ(Record().picture().header.cBitCount, 1);
            ASSERT_EQ(Record().picture().colors.size(), 2u);
            EXPECT_EQ(Record().picture().colors[0], (RGB2{255, 255, 255, 0}));
            EXPECT_EQ(Record().picture().colors[1], (RGB2{0, 0, 0, 0}));
            // Memory row 0 is the bottom file row.
            const std::uint8_t top = Record().picture().bits.data()[4];
            const std::uint8_t bottom = Record().picture().bits.data()[0];
            // With min-is-white the file's set bits are already black and are copied as they are.
            // With min-is-black they are inverted, so 0xA0 becomes 0x5F, and masking to four
            // pixels leaves 0x50. Either way the padding bits are cleared.
            if (photometric == PHOTOMETRIC_MINISWHITE) {
                EXPECT_EQ(top, 0xA0);
                EXPECT_EQ(bottom, 0x50);
            } else {
                EXPECT_EQ(top, 0x50);
                EXPECT_EQ(bottom, 0xA0);
            }
        }
    }
}

TEST_F(TiffFixture, OneBitPaletteBecomesEightBitWithItsTwoColours)
{
    // The top three bits of 0x40 are 010, giving indices 0, 1, 0. The map has 2 entries because
    // bps is 1.
    ASSERT_TRUE(Load({.width = 3, .bps = 1, .photometric = PHOTOMETRIC_PALETTE, .colorMap = true, .rows = {0x40}}));
    EXPECT_EQ(Record().picture().header.cBitCount, 8);
    // Entry 0: red 0, green 255, blue 0; entry 1: red 255, green 0, blue 255.
    EXPECT_EQ(test::DisplayRgb(), (Bytes{0, 255, 0, 255, 0, 255, 0, 255, 0}));
}

TEST_F(TiffFixture, SamplesAcrossByteBoundariesAreWidened)
{
    // 3-bit grey: samples 0..7 packed as 000 001 010 011 100 101 110 111.
    ASSERT_TRUE(Load({.width = 8, .bps = 3, .rows = {0x05, 0x39, 0x77}}));
    EXPECT_EQ(Record().picture().header.cBitCount, 8);
    const std::uint8_t* row = Record().picture().bits.data();
    // Widening truncates: sample 3 becomes 3·255/7 = 109.
    for (unsigned s = 0; s < 8; ++s)
        EXPECT_EQ(row[s], s * 255 / 7) << s;
    // 5-bit RGB: one pixel 31, 0, 16 packed as 11111 00000 10000 and a pad bit.
    ASSERT_TRUE(Load({.width = 1, .bps = 5, .spp = 3, .photometric = PHOTOMETRIC_RGB, .rows = {0xF8, 0x20}}));
    EXPECT_EQ(Record().picture().header.cBitCount, 24);
    // Memory order is blue, green, red: blue 16 widens to 16·255/31 = 131, green stays 0 and red
    // 31 becomes 255.
    EXPECT_EQ(Bytes(Record().picture().bits.data(), Record().picture().bits.data() + 3),
              (Bytes{16 * 255 / 31, 0, 255}));
}

TEST_F(TiffFixture, DeepPalettesLookEachIndexUp)
{
    for (std::uint16_t bps : {9, 10}) {
        SCOPED_TRACE(bps);
        // Indices 0, 1 and the last, packed most significant bits first.
        const unsigned last = (1u << bps) - 1;
        // The three indices fill 3·bps bits. They are then shifted so the first bit sits at the
        // top of the first byte: at bps 9, 27 bits need 4 bytes and a shift of 5.
        std::uint64_t bits = (std::uint64_t{0} << (2 * bps)) | (std::uint64_t{1} << bps) | last;
        const unsigned total = 3 * bps;
        const unsigned bytes = (total + 7) / 8;
        bits <<= bytes * 8 - total;
        Bytes row;
        for (unsigned i = bytes; i-- > 0;)
            row.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        ASSERT_TRUE(Load({.width = 3, .bps = bps, .photometric = PHOTOMETRIC_PALETTE, .colorMap = true, .rows = row}));
        EXPECT_EQ(Record().picture().header.cBitCount, 24);
        // Entry 1 of the map: red 65535 / last, green the rest, blue full.
        const unsigned red = 65535u / last;
        const auto red1 = static_cast<std::uint8_t>(red * 255u / 65535u);
        const auto green1 = static_cast<std::uint8_t>((65535u - red) * 255u / 65535u);
        EXPECT_EQ(test::DisplayRgb(), (Bytes{0, 255, 0, red1, green1, 255, 255, 0, 255}));
    }
}

TEST_F(TiffFixture, PaletteColoursAreScaledAndTheRestBlack)
{
    // 4-bit palette: two pixels in one byte, the high nibble first.
    ASSERT_TRUE(Load({.width = 2, .bps = 4, .photometric = PHOTOMETRIC_PALETTE, .colorMap = true, .rows = {0x0F}}));
    EXPECT_EQ(Record().picture().header.cBitCount, 8);
    const auto& colors = Record().picture().colors;
    // The table is padded to 256 entries, and the zero entries past 15 come out black.
    ASSERT_EQ(colors.size(), 256u);
    EXPECT_EQ(colors[15], (RGB2{255, 0, 255, 0}));
    EXPECT_EQ(colors[1], (RGB2{255, 238, 17, 0}));  // red 4369 and green 61166 scaled down
    for (unsigned i = 16; i < 256; ++i)
        EXPECT_EQ(colors[i], RGB2{}) << i;
    EXPECT_EQ(Bytes(Record().picture().bits.data(), Record().picture().bits.data() + 2), (Bytes{0, 15}));
}

TEST_F(TiffFixture, RefusedFiles)
{
    struct Case {
        const char* name;
        TiffSpec spec;
    };
    // Each case releases the image before reading, so an empty picture afterwards shows the failed
    // read left nothing.
    const std::vector<Case> cases = {
        {"grey and alpha", {.bps = 8, .spp = 2, .rows = {1, 2}}},
        {"12-bit palette", {.bps = 12, .photometric = PHOTOMETRIC_PALETTE, .colorMap = true, .rows = {1, 2}}},
        {"transparency mask", {.bps = 1, .photometric = PHOTOMETRIC_MASK, .rows = {0x80}}},
        {"depth photometric", {.bps = 8, .photometric = 32768, .rows = {1}}},
        {"RGB of one sample", {.bps = 8, .spp = 1, .photometric = PHOTOMETRIC_RGB, .rows = {1}}},
        // (libtiff itself reads an 8-bit palette image without a map as grey.)
        {"palette without a colour map", {.bps = 4, .photometric = PHOTOMETRIC_PALETTE, .rows = {1}}},
        {"sizes the file cannot hold", {.width = 30000, .height = 30000, .rows = {1, 2, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir.File("refused.tif");
        WriteTiff(file, c.spec);
        ReleaseImage();
        EXPECT_EQ(ReadTiff(file.string()), -1);
        EXPECT_FALSE(Record().picture().bits);
    }
    ReleaseImage();
    // A path with no file behind it also gives -1.
    EXPECT_EQ(ReadTiff(dir.File("missing.tif").string()), -1);
}

// What the row unpacker leaves to libtiff's RGBA interface, and 16-bit samples.
TEST_F(TiffFixture, SixteenBitAndOtherColourModelsLoad)
{
    // 16-bit grey 0x0000, 0x8080 and 0xFFFF, stored in the machine's order: v·255/65535, rounded.
    Bytes grey16(6);
    const std::uint16_t levels[3] = {0, 0x8080, 0xFFFF};
    std::memcpy(grey16.data(), levels, sizeof levels);
    ASSERT_TRUE(Load({.width = 3, .bps = 16, .rows = grey16}));
    EXPECT_EQ(Record().picture().header.cBitCount, 8);
    // 0x8080 is 128·257, so it scales to exactly 128.
    EXPECT_EQ(Bytes(Record().picture().bits.data(), Record().picture().bits.data() + 3), (Bytes{0, 128, 255}));

    // CMYK: cyan 255 on no black is red 0, green and blue 255.
    ASSERT_TRUE(Load({.bps = 8, .spp = 4, .photometric = PHOTOMETRIC_SEPARATED, .rows = {255, 0, 0, 0}}));
    EXPECT_EQ(Record().picture().header.cBitCount, 24);
    EXPECT_EQ(test::DisplayRgb(), (Bytes{0, 255, 255}));

    // CIELab: L* full is a light colour; libtiff's display model decides which.
    ASSERT_TRUE(Load({.bps = 8, .spp = 3, .photometric = PHOTOMETRIC_CIELAB, .rows = {255, 0, 0}}));
    EXPECT_EQ(Record().picture().header.cBitCount, 24);
    const Bytes lab = test::DisplayRgb();
    ASSERT_EQ(lab.size(), 3u);
    // Only red is checked, since libtiff's Lab conversion decides the exact colour.
    EXPECT_GE(lab[0], 200);
}

// Grey with alpha at 16 bits goes over white as at 8 bits: the same picture
// with every sample times 257 loads as the 8-bit one (libtiff's RGBA
// interface would drop the alpha of 16-bit grey and show transparent black).
TEST_F(TiffFixture, SixteenBitGreyWithAlphaIsCompositedOverWhite)
{
    // Grey, alpha: clear black, opaque black, half-covered black, half-covered
    // light grey, opaque light grey, clear white.
    const std::vector<std::pair<std::uint8_t, std::uint8_t>> pixels = {{0, 0},     {0, 255},   {0, 128},
                                                                       {200, 128}, {200, 255}, {255, 0}};
    struct Case {
        const char* name;
        int extraSample;
        bool separatePlanes;
        Bytes expected;
    };
    // Straight alpha: (a·g + (255 - a)·255) / 255, rounded. Premultiplied
    // (grey already times alpha): g + 255 - a, at most 255.
    const std::vector<Case> cases = {
        {"unassociated", EXTRASAMPLE_UNASSALPHA, false, {255, 0, 127, 227, 200, 255}},
        {"unassociated, separate planes", EXTRASAMPLE_UNASSALPHA, true, {255, 0, 127, 227, 200, 255}},
        {"associated", EXTRASAMPLE_ASSOCALPHA, false, {255, 0, 127, 255, 200, 255}},
    };
    const auto width = static_cast<std::uint32_t>(pixels.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes narrow;
        Bytes wide;
        // With separate planes, every grey value comes first and then every alpha. The 8-bit and
        // 16-bit copies are built side by side from the same pixels.
        for (int plane = 0; plane < (c.separatePlanes ? 2 : 1); ++plane) {
            for (const auto& [grey, alpha] : pixels) {
                for (int sample = 0; sample < 2; ++sample) {
                    if (c.separatePlanes && sample != plane)
                        continue;
                    const std::uint8_t value = sample == 0 ? grey : alpha;
                    narrow.push_back(value);
                    // Times 257 maps a byte onto 16 bits exactly, so v·257·255/65535 gives v back,
                    // and both loads should match.
                    const std::uint16_t wideValue = static_cast<std::uint16_t>(value * 257);
                    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&wideValue);
                    wide.insert(wide.end(), bytes, bytes + 2);  // the machine's order, as libtiff writes it
                }
            }
        }
        ASSERT_TRUE(Load({.width = width,
                          .bps = 8,
                          .spp = 2,
                          .rows = narrow,
                          .extraSample = c.extraSample,
                          .separatePlanes = c.separatePlanes}));
        EXPECT_EQ(Record().picture().header.cBitCount, 8);
        const Bytes fromNarrow(Record().picture().bits.data(), Record().picture().bits.data() + width);
        ASSERT_TRUE(Load({.width = width,
                          .bps = 16,
                          .spp = 2,
                          .rows = wide,
                          .extraSample = c.extraSample,
                          .separatePlanes = c.separatePlanes}));
        EXPECT_EQ(Record().picture().header.cBitCount, 8);
        const Bytes fromWide(Record().picture().bits.data(), Record().picture().bits.data() + width);
        EXPECT_EQ(fromWide, c.expected);
        EXPECT_EQ(fromWide, fromNarrow);
        // A grey ramp: the stored levels are the shown ones.
        EXPECT_EQ(Record().picture().colors[227], (RGB2{227, 227, 227, 0}));
    }
}

TEST_F(TiffReader, PeerFilesBeyondGreyPaletteAndRgbLoadOverWhite)
{
    if (!test::HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    const std::string im = test::ImageMagick();
    const auto source = dir.File("source.png");
    ASSERT_EQ(test::Run(im + " -seed 5 -size 29x17 plasma:fractal -depth 8 '" + source.string() + "'"), 0);
    // Alpha ramps across each row with the column, from clear on the left toward opaque on the
    // right.
    const std::string translucent = " -alpha set -channel A -fx 'i/w' +channel";
    const auto rgb = dir.File("rgb.tif");
    ASSERT_EQ(test::Run(im + " '" + source.string() + "' -compress none '" + rgb.string() + "'"), 0);
    const std::vector<PeerCase> cases = {
        {"grey 16 bits", im + " %s -colorspace gray -depth 16 %o", 8, 1},
        {"RGB 16 bits", im + " %s -depth 16 %o", 24, 1},
        {"RGB 16 bits, separate planes", im + " %s -depth 16 -interlace plane %o", 24, 1},
        {"grey with alpha", im + " %s -colorspace gray" + translucent + " %o", 8, 1},
        {"grey 16 bits with alpha", im + " %s -colorspace gray -depth 16" + translucent + " %o", 8, 1},
        {"RGBA, unassociated", im + " %s" + translucent + " %o", 24, 1},
        {"RGBA, associated", im + " %s" + translucent + " -define tiff:alpha=associated %o", 24, 1},
        {"CMYK", im + " %s -colorspace cmyk %o", 24, 2},
        {"JPEG-compressed YCbCr", tiffcp() + "-c jpeg:r " + rgb.string() + " %o # %s", 24, 3},
    };
    for (const PeerCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir.File("peer.tif");
        std::filesystem::remove(file);
        if (test::Run(Fill(c.command, source.string(), file.string()) + " 2>/dev/null") != 0 ||
            !std::filesystem::exists(file)) {
            ADD_FAILURE() << "peer could not write the file";
            continue;
        }
        ASSERT_TRUE(test::LoadLikeViewer(file.string()));
        EXPECT_EQ(Record().formatName(), "TIFF");
        EXPECT_EQ(Record().picture().header.cBitCount, c.depth);
        std::string size;
        test::Run(im + " '" + file.string() + "' -format '%w %h' info:", &size);
        const auto raw = dir.File("peer.rgb");
        // Flattening onto white makes the peer's decode comparable with the reader's composite
        // over white.
        test::Run(im + " '" + file.string() + "' -background white -flatten -depth 8 rgb:'" + raw.string() + "'");
        // Size is compared as the raw info: text.
        EXPECT_EQ(size, "29 17");
        EXPECT_LE(MaxDifference(test::DisplayRgb(), test::ReadFile(raw)), c.tolerance);
    }
}

// A little-endian TIFF of 8-bit RGB (spp 3) or RGBA (spp 4, unassociated
// alpha) in PackBits strips of 8 rows, its directory right behind the header
// and the strips behind that, so that a cut file keeps its directory and loses
// only strips. Every row is packed as literal runs of up to 128 bytes.
Bytes PackBitsTiff(std::uint32_t width, std::uint32_t height, std::uint16_t spp)
{
    constexpr std::uint32_t kRowsPerStrip = 8;
    // Strips are 8 rows each, rounded up, so 64 rows make 8 strips.
    const std::uint32_t strips = (height + kRowsPerStrip - 1) / kRowsPerStrip;
    std::vector<Bytes> stripData(strips);
    for (std::uint32_t y = 0; y < height; ++y) {
        Bytes row;
        for (std::uint32_t x = 0; x < width; ++x)
            for (std::uint16_t c = 0; c < spp; ++c)
                row.push_back(static_cast<std::uint8_t>(c == 3 ? 128 + (x + y) % 128 : x * 4 + y * c + c * 50));
        Bytes& out = stripData[y / kRowsPerStrip];
        for (std::size_t at = 0; at < row.size(); at += 128) {
            const std::size_t n = std::min<std::size_t>(128, row.size() - at);
            // A PackBits literal run starts with n - 1, from 0 to 127, followed by its n bytes.
            out.push_back(static_cast<std::uint8_t>(n - 1));
            out.insert(out.end(), row.begin() + static_cast<long>(at), row.begin() + static_cast<long>(at + n));
        }
    }
    struct Entry {
        std::uint16_t tag, type;
        std::uint32_t count, value;
    };
    const std::uint16_t entryCount = spp == 4 ? 11 : 10;
    // The directory ends after the 8-byte header, a 2-byte count, 12 bytes per entry and a 4-byte
    // next offset. For RGB, with 10 entries, that is 134. The bits then sit at 134, the offsets at
    // 140, the counts at 172 and the data from 204.
    const std::uint32_t ifdEnd = 8 + 2 + 12u * entryCount + 4;
    const std::uint32_t bitsAt = ifdEnd;               // spp shorts of 8
    const std::uint32_t offsetsAt = bitsAt + 2 * spp;  // strip offsets
    const std::uint32_t countsAt = offsetsAt + 4 * strips;
    std::uint32_t dataAt = countsAt + 4 * strips;
    // These are the standard TIFF tags for width, length, bits, compression (32773 is PackBits),
    // photometric (2 is RGB), strip offsets, samples, rows per strip, strip byte counts and planar
    // config. Type 3 is SHORT and 4 is LONG, and tags must stay in ascending order, as they do
    // here with 338 appended last.
    std::vector<Entry> entries = {{256, 4, 1, width},
                                  {257, 4, 1, height},
                                  {258, 3, spp, bitsAt},
                                  {259, 3, 1, 32773},
                                  {262, 3, 1, 2},
                                  {273, 4, strips, offsetsAt},
                                  {277, 3, 1, spp},
                                  {278, 4, 1, kRowsPerStrip},
                                  {279, 4, strips, countsAt},
                                  {284, 3, 1, 1}};
    if (spp == 4)
        entries.push_back({338, 3, 1, EXTRASAMPLE_UNASSALPHA});
    Bytes file;
    auto u16 = [&file](std::uint32_t v) { file.insert(file.end(), {std::uint8_t(v), std::uint8_t(v >> 8)}); };
    auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    file = {'I', 'I', 42, 0};
    u32(8);
    u16(entryCount);
    for (const Entry& e : entries) {
        u16(e.tag);
        u16(e.type);
        u32(e.count);
        u32(e.value);  // a short value in the low bytes, as the byte order puts it first
    }
    // A next offset of 0 means this is the only directory.
    u32(0);
    for (std::uint16_t c = 0; c < spp; ++c)
        u16(8);
    for (const Bytes& strip : stripData) {
        u32(dataAt);
        dataAt += static_cast<std::uint32_t>(strip.size());
    }
    for (const Bytes& strip : stripData)
        u32(static_cast<std::uint32_t>(strip.size()));
    for (const Bytes& strip : stripData)
        file.insert(file.end(), strip.begin(), strip.end());
    return file;
}

// A file cut inside its strips is refused whichever path decodes it: the row
// unpacker (RGB) and libtiff's RGBA interface (RGBA) alike, not shown with
// rows of garbage where the strips are missing.
TEST_F(TiffFixture, CutFilesAreRefusedOnEveryPath)
{
    for (std::uint16_t spp : {3, 4}) {
        SCOPED_TRACE(spp == 4 ? "RGBA" : "RGB");
        const Bytes whole = PackBitsTiff(64, 64, spp);
        const DecodeResult good = DecodeTiff(whole);
        ASSERT_TRUE(good.ok()) << good.reason;
        EXPECT_EQ(good.picture.bitCount(), 24u);
        const auto cut = dir.File("cut.tif");
        // Keeping 5/8 of the bytes keeps the header, the directory and the early strips, and drops
        // the later strips.
        test::WriteFile(cut, Bytes(whole.begin(), whole.begin() + static_cast<long>(whole.size() * 5 / 8)));
        ReleaseImage();
        EXPECT_EQ(ReadTiff(cut.string()), -1);
        EXPECT_FALSE(Record().picture().bits);
        // DecodeTiff works from bytes in memory. It must fail too, and give a reason that is not
        // empty.
        const DecodeResult result = DecodeTiff(test::ReadFile(cut));
        EXPECT_FALSE(result.ok());
        EXPECT_NE(result.reason, "");
    }
}

TEST_F(TiffFixture, DamagedFilesFailWithoutHarm)
{
    if (!test::HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    const auto good = dir.File("good.tif");
    ASSERT_EQ(test::Run(test::ImageMagick() + " -size 64x64 plasma:fractal -compress lzw '" + good.string() + "'"), 0);
    const Bytes bytes = test::ReadFile(good);
    // Garbled strip data, a cut file and a cut directory.
    Bytes garbled = bytes;
    // Bytes from offset 8 up to half the file are scrambled, leaving the 8-byte header intact.
    for (std::size_t i = 8; i < garbled.size() / 2; ++i)
        garbled[i] = static_cast<std::uint8_t>(garbled[i] * 7 + 13);
    // The second file is cut to a third. The third keeps only 16 bytes.
    const std::vector<Bytes> damaged = {garbled, Bytes(bytes.begin(), bytes.begin() + bytes.size() / 3),
                                        Bytes(bytes.begin(), bytes.begin() + 16)};
    for (const Bytes& file : damaged) {
        const auto path = dir.File("damaged.tif");
        test::WriteFile(path, file);
        ReleaseImage();
        const int result = ReadTiff(path.string());
        // A garbled LZW stream may still decode to something; the reader must not fault either way.
        if (&file != &damaged[0]) {
            EXPECT_EQ(result, -1);
        }
        // Releasing again means a garbled file that did decode leaves nothing for the next case.
        ReleaseImage();
    }
}

}  // namespace
