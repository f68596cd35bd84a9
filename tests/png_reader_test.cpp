// PNG reader: files of every colour type and depth written by ImageMagick and
// Pillow against ImageMagick's decode (composited over white), and damaged
// or hostile files refused with libpng's reason.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/image_record.h"
#include "import/decoders.h"
#include "import/file_bytes.h"
#include "app/readers.h"
#include "tests/png_jpeg_support.h"
#include "tests/test_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using pngjpeg::PictureRgb;

// A fresh temporary directory per test holds the generated and damaged files.
class PngReaderTest : public ::testing::Test {
protected:
    test::TempDir dir_;
};

// The colour type, depth and interlace method in a PNG's IHDR.
struct Ihdr {
    // The -1 defaults are what ReadIhdr returns for a file too short to hold an IHDR; they match
    // no expected case, so the assertions on them fail instead of reading past the end.
    int colourType = -1;
    int depth = -1;
    int interlace = -1;
};

// Reads fixed offsets after the signature and the IHDR's length and type: bit depth at 24, colour
// type at 25, interlace at 28, skipping compression and filter at 26 and 27. It does not check
// that the first chunk is IHDR; the braces list colour type first to match the field order.
Ihdr ReadIhdr(const Bytes& file)
{
    if (file.size() < 29)
        return {};
    return {file[25], file[24], file[28]};
}

// One generated file: the shell command that makes it, the IHDR it must have, and the bitCount the
// decoder must give it.
struct PeerCase {
    const char* name;
    std::string command;  // %IM ImageMagick, %PY Pillow's Python, %OUT the file
    int colourType;
    int depth;
    int interlace;
    std::uint32_t bitCount;  // of the decoded picture
};

// Pillow from a one-line script: %SRC is an RGB gradient 37 x 23 with a few odd pixels.
constexpr const char* kPillowSource =
    "from PIL import Image; s = Image.new('RGB', (37, 23)); "
    "s.putdata([((x * 7) % 256, (y * 11) % 256, (x * y * 3) % 256) for y in range(23) for x in range(37)]); ";

TEST_F(PngReaderTest, EveryColourTypeAndDepthMatchesThePeer)
{
    if (!test::HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    const std::string python = pngjpeg::PillowPython();
    if (python.empty())
        GTEST_SKIP() << "Pillow is not installed";
    // Plasma fills the colour channels; the alpha form copies a gradient into the opacity channel,
    // so those files hold alpha that varies across the picture and the compositing over white is
    // checked at many levels.
    const std::string plasma = "%IM -size 41x27 plasma:fractal ";
    const std::string alpha = "%IM -size 41x27 plasma:fractal \\( -size 41x27 gradient: \\) -alpha off "
                              "-compose copy_opacity -composite ";
    const std::string pillow = "%PY -c \"" + std::string(kPillowSource);
    // Expected bitCounts: these 1-, 2- and 4-bit palettes give a 4-bit picture and 8-bit palettes
    // an 8-bit one; grey stays 1-bit only at 1 bit, every other grey and grey-with-alpha gives 8;
    // RGB and RGBA give 24, interlaced or not.
    const PeerCase cases[] = {
        // Two colours that are not black and white: a 4-bit picture of them.
        {"palette 1-bit", (pillow + "s.quantize(2).save('%OUT', bits=1)\""), 3, 1, 0, 4},
        {"palette 2-bit", (pillow + "s.quantize(4).save('%OUT', bits=2)\""), 3, 2, 0, 4},
        {"palette 4-bit", (pillow + "s.quantize(16).save('%OUT', bits=4)\""), 3, 4, 0, 4},
        {"palette 8-bit", (pillow + "s.quantize(200).save('%OUT')\""), 3, 8, 0, 8},
        {"palette with transparency",
         (pillow + "p = s.quantize(100); p.save('%OUT', transparency=bytes(range(0, 250, 5)))\""), 3, 8, 0, 8},
        {"grey 1-bit",
         (plasma + "-colorspace gray -threshold 50% -define png:bit-depth=1 "
                   "-define png:color-type=0 %OUT"),
         0, 1, 0, 1},
        {"grey 2-bit", (plasma + "-colorspace gray -depth 2 -define png:bit-depth=2 -define png:color-type=0 %OUT"), 0,
         2, 0, 8},
        {"grey 4-bit", (plasma + "-colorspace gray -depth 4 -define png:bit-depth=4 -define png:color-type=0 %OUT"), 0,
         4, 0, 8},
        {"grey 8-bit", (plasma + "-colorspace gray -define png:color-type=0 -define png:bit-depth=8 %OUT"), 0, 8, 0, 8},
        {"grey 16-bit", (plasma + "-colorspace gray -depth 16 -define png:color-type=0 %OUT"), 0, 16, 0, 8},
        {"grey with transparency", (pillow + "s.convert('L').save('%OUT', transparency=96)\""), 0, 8, 0, 8},
        {"grey and alpha 8-bit", (alpha + "-colorspace gray -define png:color-type=4 -depth 8 %OUT"), 4, 8, 0, 8},
        {"grey and alpha 16-bit", (alpha + "-colorspace gray -define png:color-type=4 -depth 16 %OUT"), 4, 16, 0, 8},
        {"RGB 8-bit", (plasma + "-define png:color-type=2 -depth 8 %OUT"), 2, 8, 0, 24},
        {"RGB 16-bit", (plasma + "-define png:color-type=2 -depth 16 %OUT"), 2, 16, 0, 24},
        {"RGB with transparency", (pillow + "s.save('%OUT', transparency=(7, 11, 3))\""), 2, 8, 0, 24},
        {"RGBA 8-bit", (alpha + "-define png:color-type=6 -depth 8 %OUT"), 6, 8, 0, 24},
        {"RGBA 16-bit", (alpha + "-define png:color-type=6 -depth 16 %OUT"), 6, 16, 0, 24},
        {"RGB interlaced", (plasma + "-define png:color-type=2 -depth 8 -interlace PNG %OUT"), 2, 8, 1, 24},
        {"palette 4-bit interlaced", (plasma + "-colors 16 -define png:bit-depth=4 -interlace PNG PNG8:%OUT"), 3, 4, 1,
         4},
        {"grey 1-bit interlaced",
         (plasma + "-colorspace gray -threshold 50% -define png:bit-depth=1 "
                   "-define png:color-type=0 -interlace PNG %OUT"),
         0, 1, 1, 1},
        {"RGBA 16-bit interlaced", (alpha + "-define png:color-type=6 -depth 16 -interlace PNG %OUT"), 6, 16, 1, 24},
    };
    for (const PeerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes its own file named from the case, so "grey 1-bit" becomes
        // grey-1-bit.png.
        const auto path = dir_.File(pngjpeg::Substitute(c.name, " ", "-") + ".png");
        std::string command = pngjpeg::Substitute(c.command, "%IM", test::ImageMagick());
        command = pngjpeg::Substitute(command, "%PY", python);
        command = pngjpeg::Substitute(command, "%OUT", path.string());
        ASSERT_EQ(test::Run(command), 0) << command;
        const Bytes file = test::ReadFile(path);
        const Ihdr ihdr = ReadIhdr(file);
        // The IHDR is checked before decoding, so a case fails on the tool's output if ImageMagick
        // or Pillow did not write the intended colour type, depth or interlace.
        ASSERT_EQ(ihdr.colourType, c.colourType);
        ASSERT_EQ(ihdr.depth, c.depth);
        ASSERT_EQ(ihdr.interlace, c.interlace);

        const DecodeResult result = DecodePng(file);
        ASSERT_TRUE(result.ok()) << result.reason;
        EXPECT_EQ(result.formatName, "PNG");
        EXPECT_EQ(result.picture.bitCount(), c.bitCount);
        int width = 0;
        int height = 0;
        const Bytes want = pngjpeg::PeerRgbOverWhite(path, &width, &height);
        // The size comes from ImageMagick's decode and is checked first so the pixel buffers are
        // comparable; a MaxDifference of 0 means an exact match, 16-bit and alpha files included.
        ASSERT_EQ(result.picture.width(), static_cast<std::uint32_t>(width));
        ASSERT_EQ(result.picture.height(), static_cast<std::uint32_t>(height));
        EXPECT_EQ(pngjpeg::MaxDifference(PictureRgb(result.picture), want), 0);
    }
}

TEST_F(PngReaderTest, TablesAndRampsAsTheRecordHoldsThem)
{
    if (!test::HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    // 1-bit grey: entry 0 white, entry 1 black, a set bit is a black pixel.
    const auto bilevel = dir_.File("bilevel.png");
    // A 9 x 2 black picture with one white pixel at the top left, written as 1-bit grey.
    ASSERT_EQ(test::Run(test::ImageMagick() +
                        " -size 9x2 xc:black -fill white -draw 'point 0,0' "
                        "-define png:bit-depth=1 -define png:color-type=0 '" +
                        bilevel.string() + "'"),
              0);
    DecodeResult result = DecodePng(test::ReadFile(bilevel));
    ASSERT_TRUE(result.ok()) << result.reason;
    ASSERT_EQ(result.picture.colors.size(), 2u);
    EXPECT_EQ(result.picture.colors[0], (RGB2{255, 255, 255, 0}));
    EXPECT_EQ(result.picture.colors[1], (RGB2{0, 0, 0, 0}));
    // The first row byte holds pixels 0 to 7: white clear then seven black set, 0111 1111 = 0x7F.
    // Pixel 8, black, is the top bit of the next byte.
    EXPECT_EQ(result.picture.TopRow(0)[0], 0x7F);  // white first pixel, then black
    EXPECT_EQ(result.picture.TopRow(0)[1] & 0x80, 0x80);

    // Other grey: the 256-entry ramp, pixel values as the grey levels.
    const auto grey = dir_.File("grey4.png");
    // A 1 x 16 column from white down to black at 4 bits, one grey level per row.
    ASSERT_EQ(test::Run(test::ImageMagick() +
                        " -size 1x16 gradient:white-black -depth 4 "
                        "-define png:bit-depth=4 -define png:color-type=0 '" +
                        grey.string() + "'"),
              0);
    result = DecodePng(test::ReadFile(grey));
    ASSERT_TRUE(result.ok()) << result.reason;
    ASSERT_EQ(result.picture.colors.size(), 256u);
    // Entry i of the ramp is the grey (i, i, i), so pixel values read directly as grey levels.
    EXPECT_EQ(result.picture.colors[200], (RGB2{200, 200, 200, 0}));
    // 4-bit levels are scaled by 17: 15 × 17 = 255 at the top, 14 × 17 = 238 next, 0 at the
    // bottom.
    EXPECT_EQ(result.picture.TopRow(0)[0], 255);
    EXPECT_EQ(result.picture.TopRow(1)[0], 238);  // 4-bit 14 scaled to 8 bits
    EXPECT_EQ(result.picture.TopRow(15)[0], 0);
}

TEST_F(PngReaderTest, PaletteTransparencyIsCompositedIntoTheTable)
{
    const std::string python = pngjpeg::PillowPython();
    if (python.empty())
        GTEST_SKIP() << "Pillow is not installed";
    const auto path = dir_.File("trns.png");
    // Two colours at 1 bit, index 0 fully transparent and index 1 at alpha 128; putpalette gets 6
    // bytes plus 762 zeros, 768 in all.
    ASSERT_EQ(test::Run(python +
                        " -c \"from PIL import Image; p = Image.new('P', (4, 1)); "
                        "p.putpalette([200, 100, 0, 10, 20, 30] + [0] * 762); p.putdata([0, 1, 0, 1]); "
                        "p.save('" +
                        path.string() + "', bits=1, transparency=bytes([0, 128]))\""),
              0);
    const DecodeResult result = DecodePng(test::ReadFile(path));
    ASSERT_TRUE(result.ok()) << result.reason;
    // Pillow writes two colours at 1 bit; they are not black and white: 4 bits.
    ASSERT_EQ(result.picture.bitCount(), 4u);
    EXPECT_EQ(result.picture.colors[0], (RGB2{255, 255, 255, 0}));  // fully transparent: white
    // 128/255 of (10, 20, 30) over white, rounded.
    EXPECT_EQ(result.picture.colors[1], (RGB2{142, 137, 132, 0}));
}

// 1-bit palette files hold their two colours in either order, or two others.
// The picture is the record's 1-bit one (entry 0 white, entry 1 black, a set
// bit black) for black and white, else 4 bits of the two colours; the
// display, GIF, PCX and BMP writers read a set bit as black, and every output
// shows what Pillow shows of the file.
TEST_F(PngReaderTest, OneBitPalettesOfEitherOrderOrOtherColoursKeepTheirPixels)
{
    const std::string python = pngjpeg::PillowPython();
    if (python.empty())
        GTEST_SKIP() << "Pillow is not installed";
    const std::string convert = LUMY_CONVERT_PATH;
    struct Case {
        const char* name;
        const char* palette;
        std::uint32_t bitCount;
    };
    // Black-first and white-first both become the 1-bit form; navy and orange, not black and
    // white, become 4 bits.
    for (const Case c :
         {Case{"black first", "0, 0, 0, 255, 255, 255", 1}, Case{"white first", "255, 255, 255, 0, 0, 0", 1},
          Case{"navy and orange", "0, 0, 128, 255, 165, 0", 4}}) {
        SCOPED_TRACE(c.name);
        // The index (x·x + 3y) % 3 % 2 depends only on x, since 3y % 3 is 0: columns 0, 3, 6, 9
        // and 12 hold index 0, the rest index 1, the same in every row.
        const auto png = dir_.File("one-bit.png");
        // 13 x 5 (a partial last byte), a pattern of both indices.
        ASSERT_EQ(test::Run(python + " -c \"from PIL import Image; p = Image.new('P', (13, 5)); p.putpalette([" +
                            c.palette +
                            "]); p.putdata([(x * x + 3 * y) % 3 % 2 for y in range(5) for x in range(13)]); "
                            "p.save('" +
                            png.string() + "', bits=1)\""),
                  0);
        const Bytes file = test::ReadFile(png);
        ASSERT_EQ(ReadIhdr(file).colourType, 3);
        ASSERT_EQ(ReadIhdr(file).depth, 1);
        int width = 0;
        int height = 0;
        const Bytes want = pngjpeg::PillowRgb(python, png, &width, &height);
        // 13 × 5 × 3 = 195 RGB bytes; Pillow's decode must be complete before it serves as the
        // reference.
        ASSERT_EQ(want.size(), 13u * 5 * 3);

        const DecodeResult result = DecodePng(file);
        ASSERT_TRUE(result.ok()) << result.reason;
        EXPECT_EQ(result.picture.bitCount(), c.bitCount);
        EXPECT_EQ(PictureRgb(result.picture), want);
        if (c.bitCount == 1) {
            EXPECT_EQ(result.picture.colors[0], (RGB2{255, 255, 255, 0}));
            EXPECT_EQ(result.picture.colors[1], (RGB2{0, 0, 0, 0}));
            // Top left is index 0: black in the black-first file, a set bit.
            EXPECT_EQ(result.picture.TopRow(0)[0] >> 7, c.name == std::string("black first") ? 1 : 0);
        }
        // Each writer gets the decoded picture through the converter, and Pillow must see in its
        // output the same pixels as in the PNG.
        for (const char* format : {"gif", "pcx", "win-bmp"}) {
            SCOPED_TRACE(format);
            const auto out = dir_.File(std::string("out.") + format);
            ASSERT_EQ(test::Run(convert + " -f " + format + " '" + png.string() + "' '" + out.string() + "'"), 0);
            EXPECT_EQ(pngjpeg::PillowRgb(python, out, &width, &height), want);
        }
        // The viewer load works on shared program state, so it is reset before and again after,
        // keeping this case's image out of the next case and the next test.
        test::ResetProgramState();
        ASSERT_TRUE(test::LoadLikeViewer(png.string()));
        EXPECT_EQ(test::DisplayRgb(), want);
        test::ResetProgramState();
    }
}

// Most significant byte first, as PNG stores integers: 13 becomes 00 00 00 0D.
void PutBigEndian32(Bytes* out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out->push_back(static_cast<std::uint8_t>(value >> shift));
}

// A chunk with its length, type, data and CRC.
Bytes Chunk(const char* type, const Bytes& data)
{
    Bytes chunk;
    PutBigEndian32(&chunk, static_cast<std::uint32_t>(data.size()));
    for (int i = 0; i < 4; ++i)
        chunk.push_back(static_cast<std::uint8_t>(type[i]));
    chunk.insert(chunk.end(), data.begin(), data.end());
    // The CRC covers the four type bytes and then the data, not the length, chained through zlib's
    // crc32 starting from 0.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
    PutBigEndian32(&chunk, static_cast<std::uint32_t>(crc));
    return chunk;
}

// A PNG whose IHDR claims width x height at the depth and colour type, with
// a little compressed data that cannot fill it.
Bytes ClaimingPng(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t colourType)
{
    // IHDR data is 13 bytes: width, height, depth, colour type, then the compression, filter and
    // interlace methods, all 0.
    Bytes ihdr;
    PutBigEndian32(&ihdr, width);
    PutBigEndian32(&ihdr, height);
    for (std::uint8_t field : {depth, colourType, std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{0}})
        ihdr.push_back(field);
    // 64 zero bytes, compressed: valid zlib data, far shorter than the rows the header claims.
    Bytes raw(64, 0);
    Bytes packed(compressBound(raw.size()));
    uLongf packedSize = packed.size();
    compress(packed.data(), &packedSize, raw.data(), raw.size());
    packed.resize(packedSize);
    // The 8-byte PNG signature, then IHDR, one IDAT and an empty IEND, each with a correct CRC, so
    // only the claimed size is wrong.
    Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const Bytes& chunk : {Chunk("IHDR", ihdr), Chunk("IDAT", packed), Chunk("IEND", {})})
        file.insert(file.end(), chunk.begin(), chunk.end());
    return file;
}

// Five chars with the terminating NUL; the search uses the first four only.
constexpr char kIdat[] = "IDAT";

TEST_F(PngReaderTest, HostileFilesAreRefusedWithAReason)
{
    if (!test::HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    const auto good = dir_.File("good.png");
    ASSERT_EQ(
        test::Run(test::ImageMagick() + " -size 64x48 plasma:fractal -define png:color-type=2 '" + good.string() + "'"),
        0);
    const Bytes file = test::ReadFile(good);
    ASSERT_TRUE(DecodePng(file).ok());

    Bytes badIhdrCrc = file;
    // IHDR data ends at 28, so its CRC is bytes 29 to 32; inverting the first makes it mismatch.
    badIhdrCrc[29] ^= 0xFF;  // the IHDR's CRC
    Bytes badIdat = file;
    // Offset of the first "IDAT" type bytes; the chunk's length is in the four bytes before it and
    // its data begins four after.
    const auto idat = static_cast<std::size_t>(std::search(file.begin(), file.end(), kIdat, kIdat + 4) - file.begin());
    ASSERT_LT(idat + 100, file.size());
    // Flips bits in the compressed rows; which check notices first is not fixed, so this case
    // accepts any reason.
    badIdat[idat + 50] ^= 0x55;  // the compressed rows
    Bytes badIdatCrc = file;
    // The big-endian length read back from the four bytes before the type, the layout
    // PutBigEndian32 writes.
    const std::size_t idatLength = std::size_t{file[idat - 4]} << 24 | std::size_t{file[idat - 3]} << 16 |
                                   std::size_t{file[idat - 2]} << 8 | file[idat - 1];
    ASSERT_LT(idat + 8 + idatLength, file.size());
    // The CRC follows the 4 type bytes and the data, so idat + 4 + length is its first byte;
    // flipping its low bit makes the CRC check fail.
    badIdatCrc[idat + 4 + idatLength] ^= 0x01;
    // An empty reason accepts any message, since find of an empty string returns 0, never npos.
    const struct {
        const char* name;
        Bytes bytes;
        const char* reason;  // part of it; empty: any
    } cases[] = {
        {"cut in the header", Bytes(file.begin(), file.begin() + 20), "truncated"},
        {"cut in the image data", Bytes(file.begin(), file.begin() + static_cast<long>(file.size() / 2)), "truncated"},
        {"bad IHDR CRC", badIhdrCrc, "CRC"},
        {"damaged image data", badIdat, ""},
        {"bad IDAT CRC", badIdatCrc, "IDAT: CRC error"},
        {"2^31 x 2^31", ClaimingPng(0x80000000u, 0x80000000u, 8, 2), ""},
        {"2^31 - 1 square", ClaimingPng(0x7FFFFFFFu, 0x7FFFFFFFu, 8, 6), ""},
        {"within libpng's limits, beyond ours", ClaimingPng(900000, 900000, 16, 6), "image too large"},
        {"not a PNG at all", Bytes(100, 0x7E), "not a PNG"},
    };
    // 20 bytes end inside the IHDR, which needs 33 with its CRC; 2^31 exceeds PNG's width limit of
    // 2^31 − 1; the 2^31 − 1 square and the 900000 square at 16-bit RGBA (8 bytes a pixel) pass
    // the format but must still be refused; 0x7E bytes fail the signature.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodeResult result = DecodePng(c.bytes);
        EXPECT_FALSE(result.ok());
        EXPECT_FALSE(result.reason.empty());
        EXPECT_NE(result.reason.find(c.reason), std::string::npos) << result.reason;
        // A refused file gives an empty picture as well as a reason, so no partly decoded picture
        // is handed back.
        EXPECT_FALSE(result.picture);
    }
}

TEST_F(PngReaderTest, LoadImageFileInstallsThePicture)
{
    if (!test::HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    // Reset first so the record starts empty.
    test::ResetProgramState();
    const auto path = dir_.File("picture.png");
    ASSERT_EQ(
        test::Run(test::ImageMagick() + " -size 13x7 plasma:fractal -define png:color-type=2 '" + path.string() + "'"),
        0);
    ASSERT_TRUE(test::LoadLikeViewer(path.string()));
    // After the viewer-style load the record holds the PNG, and the display must match
    // ImageMagick's decode over white.
    EXPECT_EQ(Record().formatName(), "PNG");
    int width = 0;
    int height = 0;
    EXPECT_EQ(test::DisplayRgb(), pngjpeg::PeerRgbOverWhite(path, &width, &height));

    // A damaged one leaves nothing behind.
    test::ResetProgramState();
    Bytes cut = test::ReadFile(path);
    cut.resize(cut.size() / 2);
    test::WriteFile(path, cut);
    EXPECT_EQ(LoadImageFile(path.string()), -1);
    EXPECT_FALSE(Record().picture());
}

}  // namespace
