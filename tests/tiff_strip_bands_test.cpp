// Pictures large enough that their strips or tiles are read in bands on
// several threads, each on a libtiff handle of its own: every compression
// gives back exactly the pixels written, page 2 of a file its own pixels,
// and a damaged strip names the same line it does when read in one pass.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "image/work_pool.h"
#include "import/decoders.h"
#include "tests/test_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct BandCase {
    const char* name;
    std::uint16_t compression = COMPRESSION_LZW;
    std::uint16_t spp = 3;            // 1 grey, 2 grey with unassociated alpha, 3 RGB
    std::uint32_t rowsPerStrip = 16;  // the whole height: one strip, which libtiff may cut up
    std::uint32_t tile = 0;           // tiles of tile x tile pixels instead of strips
    bool separatePlanes = false;
    bool predictor = false;
};

// Wide enough that each picture is large enough to share.
constexpr std::uint32_t kHeight = 1100;
std::uint32_t WidthFor(std::uint16_t spp)
{
    return spp == 3 ? 1300 : 3900;
}

// Sample s of pixel (x, y) on page `page`: smooth areas for the codecs to
// find runs in, and noise so that LZW fills its table and starts again.
std::uint8_t Sample(std::uint32_t x, std::uint32_t y, unsigned s, unsigned page)
{
    std::uint32_t noise = (x * 73856093u) ^ (y * 19349663u) ^ (s * 83492791u) ^ (page * 2654435761u);
    noise ^= noise >> 13;
    noise *= 0x5bd1e995u;
    noise ^= noise >> 15;
    if ((y / 64 + x / 128) % 3 == 0)
        return static_cast<std::uint8_t>(noise);
    return static_cast<std::uint8_t>((x / 4 + y / 3 + 40 * s + 90 * page) & 0xFF);
}

// Writes one page of the case into an open file.
void WritePage(TIFF* tif, const BandCase& c, unsigned page)
{
    const std::uint32_t width = WidthFor(c.spp);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, c.spp);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, c.spp == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, c.separatePlanes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, c.compression);
    if (c.predictor)
        TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    if (c.spp == 2) {
        const std::uint16_t kind = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &kind);
    }
    const unsigned planes = c.separatePlanes ? c.spp : 1;
    const unsigned perPixel = c.separatePlanes ? 1 : c.spp;
    if (c.tile) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, c.tile);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, c.tile);
        Bytes tile(std::size_t{c.tile} * c.tile * perPixel);
        for (unsigned plane = 0; plane < planes; ++plane)
            for (std::uint32_t ty = 0; ty < kHeight; ty += c.tile)
                for (std::uint32_t tx = 0; tx < width; tx += c.tile) {
                    for (std::uint32_t y = 0; y < c.tile; ++y)
                        for (std::uint32_t x = 0; x < c.tile; ++x)
                            for (unsigned s = 0; s < perPixel; ++s)
                                tile[(y * c.tile + x) * perPixel + s] =
                                    Sample(tx + x, ty + y, c.separatePlanes ? plane : s, page);
                    ASSERT_GE(TIFFWriteTile(tif, tile.data(), tx, ty, 0, static_cast<std::uint16_t>(plane)), 0);
                }
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, c.rowsPerStrip);
        Bytes row(std::size_t{width} * perPixel);
        for (unsigned plane = 0; plane < planes; ++plane)
            for (std::uint32_t y = 0; y < kHeight; ++y) {
                for (std::uint32_t x = 0; x < width; ++x)
                    for (unsigned s = 0; s < perPixel; ++s)
                        row[x * perPixel + s] = Sample(x, y, c.separatePlanes ? plane : s, page);
                ASSERT_GE(TIFFWriteScanline(tif, row.data(), y, static_cast<std::uint16_t>(plane)), 0);
            }
    }
    ASSERT_TRUE(TIFFWriteDirectory(tif));
}

Bytes WriteCase(const test::TempDir& dir, const BandCase& c, unsigned pages)
{
    const auto path = dir.File("bands.tif");
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    EXPECT_NE(tif, nullptr);
    if (!tif)
        return {};
    for (unsigned page = 0; page < pages; ++page)
        WritePage(tif, c, page);
    TIFFClose(tif);
    return test::ReadFile(path);
}

// The first pixel of the decoded picture that differs from what was written, or "" when none does.
std::string FirstDifference(const Picture& picture, const BandCase& c, unsigned page)
{
    const std::uint32_t width = WidthFor(c.spp);
    if (picture.header.cx != width || picture.header.cy != kHeight)
        return "size differs";
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        const std::uint8_t* row = picture.Row(kHeight - 1 - y);
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t expected[3];
            std::uint8_t got[3];
            unsigned n = 1;
            if (c.spp == 3) {
                n = 3;
                for (unsigned s = 0; s < 3; ++s) {
                    expected[s] = Sample(x, y, s, page);
                    got[s] = row[3 * std::size_t{x} + 2 - s];  // stored blue, green, red
                }
            } else if (c.spp == 2) {
                // Grey over white with its alpha, rounded.
                const unsigned grey = Sample(x, y, 0, page);
                const unsigned alpha = Sample(x, y, 1, page);
                expected[0] = static_cast<std::uint8_t>((alpha * grey + (255 - alpha) * 255 + 127) / 255);
                got[0] = row[x];
            } else {
                expected[0] = Sample(x, y, 0, page);
                got[0] = row[x];
            }
            for (unsigned s = 0; s < n; ++s)
                if (got[s] != expected[s])
                    return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") sample " + std::to_string(s) +
                           ": " + std::to_string(got[s]) + " instead of " + std::to_string(expected[s]);
        }
    }
    return "";
}

TEST(TiffStripBands, EveryLayoutReadsBackTheWrittenPixels)
{
    const std::vector<BandCase> cases = {
        {"LZW strips"},
        {"LZW strips with the horizontal predictor", COMPRESSION_LZW, 3, 16, 0, false, true},
        {"Deflate strips", COMPRESSION_ADOBE_DEFLATE, 3, 8},
        {"PackBits strips", COMPRESSION_PACKBITS, 3, 5},
        {"uncompressed strips", COMPRESSION_NONE, 3, 3},
        {"uncompressed, one strip", COMPRESSION_NONE, 3, kHeight},
        {"LZW strips of grey", COMPRESSION_LZW, 1, 24},
        {"LZW strips of grey with alpha in separate planes", COMPRESSION_LZW, 2, 32, 0, true},
        {"LZW strips in separate planes", COMPRESSION_LZW, 3, 16, 0, true},
        {"LZW tiles", COMPRESSION_LZW, 3, 0, 64},
        {"Deflate tiles in separate planes", COMPRESSION_ADOBE_DEFLATE, 3, 0, 128, true},
    };
    test::TempDir dir;
    for (const BandCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = WriteCase(dir, c, 1);
        ASSERT_FALSE(file.empty());
        const DecodeResult result = DecodeTiff(file);
        ASSERT_TRUE(result.ok()) << result.reason;
        ASSERT_TRUE(work::WouldShare(result.picture.rowSize() * result.picture.header.cy));
        EXPECT_EQ(FirstDifference(result.picture, c, 0), "");
    }
}

TEST(TiffStripBands, EachPageReadsItsOwnStrips)
{
    test::TempDir dir;
    const BandCase c{"LZW strips"};
    const Bytes file = WriteCase(dir, c, 3);
    for (unsigned page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        const DecodeResult result = DecodeTiffPage(file, page);
        ASSERT_TRUE(result.ok()) << result.reason;
        EXPECT_EQ(FirstDifference(result.picture, c, page), "");
    }
}

// A PackBits strip of one no-op byte holds none of its rows: the read fails
// on the strip's first row, whichever thread reaches it, and the first such
// strip of the file is the one named.
TEST(TiffStripBands, DamagedStripsNameTheirFirstLine)
{
    test::TempDir dir;
    const BandCase c{"PackBits strips", COMPRESSION_PACKBITS, 3, 10};
    const std::uint32_t width = WidthFor(c.spp);
    for (const std::vector<std::uint32_t>& damaged :
         std::vector<std::vector<std::uint32_t>>{{57}, {100, 3}, {0}, {(kHeight - 1) / c.rowsPerStrip}}) {
        const auto path = dir.File("damaged.tif");
        TIFF* tif = TIFFOpen(path.c_str(), "w");
        ASSERT_NE(tif, nullptr);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, c.rowsPerStrip);
        const std::uint32_t strips = (kHeight + c.rowsPerStrip - 1) / c.rowsPerStrip;
        Bytes strip(std::size_t{width} * 3 * c.rowsPerStrip);
        std::uint32_t first = strips;
        for (std::uint32_t s = 0; s < strips; ++s) {
            const bool bad = std::find(damaged.begin(), damaged.end(), s) != damaged.end();
            if (bad) {
                first = std::min(first, s);
                const std::uint8_t noOp = 0x80;
                ASSERT_GE(TIFFWriteRawStrip(tif, s, const_cast<std::uint8_t*>(&noOp), 1), 0);
                continue;
            }
            const std::uint32_t rows = std::min(c.rowsPerStrip, kHeight - s * c.rowsPerStrip);
            for (std::uint32_t i = 0; i < strip.size(); ++i)
                strip[i] = Sample(i / 3 % width, s * c.rowsPerStrip + i / 3 / width, i % 3, 0);
            ASSERT_GE(TIFFWriteEncodedStrip(tif, s, strip.data(), static_cast<tmsize_t>(std::size_t{width} * 3 * rows)),
                      0);
        }
        TIFFClose(tif);
        SCOPED_TRACE("first damaged strip " + std::to_string(first));
        const DecodeResult result = DecodeTiff(test::ReadFile(path));
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.reason.rfind("bad data read on line " + std::to_string(first * c.rowsPerStrip) + ": ", 0), 0u)
            << result.reason;
    }
}

}  // namespace
