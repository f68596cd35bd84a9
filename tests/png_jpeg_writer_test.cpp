// PNG and JPEG writers: pictures of every writable depth written and read
// back by Pillow and ImageMagick and by the program's own decoders, the
// depth and colour type chosen, quality, failures, and lumy-convert's options.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "export/writers.h"
#include "image/picture.h"
#include "import/decoders.h"
#include "tests/codec_oracles.h"
#include "tests/png_jpeg_support.h"
#include "tests/test_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using pngjpeg::PictureRgb;

using codec::MakePattern;
using codec::Table;

// Each test gets its own fresh dir_, and every file below is made in it through dir_.File;
// FailuresLeaveNothingBehind depends on the directory starting empty.
class PngJpegWriterTest : public ::testing::Test {
protected:
    test::TempDir dir_;
};

// One kind of picture given to the writers, with the IHDR colour type and bit depth the PNG writer
// must choose for it; the JPEG test walks the same list.
struct WriteCase {
    const char* name;
    std::uint32_t bitCount;
    Table table;
    int pngColourType;  // in the IHDR
    int pngDepth;
};

// The table decides the PNG colour type: a palette gives type 3 and a grey ramp type 0, both at
// the picture's own depth, while 24-bit pictures become type 2 at 8 bits per channel. The 1-bit
// white-and-black table is written as a palette, not as grey.
const WriteCase kWriteCases[] = {
    {"1-bit white and black", 1, Table::WhiteBlack, 3, 1},
    {"1-bit grey ramp", 1, Table::GreyRamp, 0, 1},
    {"4-bit palette", 4, Table::Palette, 3, 4},
    {"4-bit grey ramp", 4, Table::GreyRamp, 0, 4},
    {"8-bit palette", 8, Table::Palette, 3, 8},
    {"8-bit grey ramp", 8, Table::GreyRamp, 0, 8},
    {"24-bit", 24, Table::Palette, 2, 8},
};

TEST_F(PngJpegWriterTest, PngKeepsTheDepthAndPeersReadTheSamePixels)
{
    const std::string python = pngjpeg::PillowPython();
    if (python.empty() || !test::HaveImageMagick())
        GTEST_SKIP() << "Pillow or ImageMagick is not installed";
    for (const WriteCase& c : kWriteCases) {
        SCOPED_TRACE(c.name);
        // Width 19 leaves a partial last byte in every row at 1 bit (19 bits) and at 4 bits (9.5
        // bytes), so the row packing is exercised as well as the header.
        const Picture picture = MakePattern(19, 7, c.bitCount, c.table);
        const auto path = dir_.File("out.png");
        ASSERT_EQ(WritePng(picture.View(), path.string()), kSaveOk);
        const Bytes file = test::ReadFile(path);
        // A PNG opens with the 8-byte signature and the IHDR's 4-byte length and 4-byte type, so
        // IHDR data starts at offset 16: width 16 to 19, height 20 to 23, bit depth 24, colour
        // type 25, and its 13 bytes end at 28, so 29 bytes are needed.
        ASSERT_GT(file.size(), 29u);
        EXPECT_EQ(file[24], c.pngDepth);
        EXPECT_EQ(file[25], c.pngColourType);

        // The expected pixels are the written picture's own RGB bytes, and Pillow, ImageMagick and
        // the program's decoder must all give exactly these, so the PNG has to be lossless at
        // every depth.
        const Bytes want = PictureRgb(picture);
        int width = 0;
        int height = 0;
        EXPECT_EQ(pngjpeg::PillowRgb(python, path, &width, &height), want);
        EXPECT_EQ(width, 19);
        EXPECT_EQ(height, 7);
        EXPECT_EQ(pngjpeg::PeerRgbOverWhite(path, &width, &height), want);

        // The program's own reader gives the depth back (grey PNG other than
        // 1-bit comes back as the 8-bit ramp).
        const DecodeResult back = DecodePng(file);
        ASSERT_TRUE(back.ok()) << back.reason;
        EXPECT_EQ(PictureRgb(back.picture), want);
        // Only the 4-bit grey ramp (colour type 0, bitCount 4) comes back at another depth, 8;
        // 1-bit and 8-bit grey, the palettes and 24-bit return at the depth they were written.
        const std::uint32_t depthBack = c.pngColourType == 0 && c.bitCount == 4 ? 8 : c.bitCount;
        EXPECT_EQ(back.picture.bitCount(), depthBack);
    }
}

TEST_F(PngJpegWriterTest, JpegIsColourOrGreyAndPeersReadClosePixels)
{
    const std::string python = pngjpeg::PillowPython();
    if (python.empty() || !pngjpeg::HaveTool("cjpeg"))
        GTEST_SKIP() << "Pillow or cjpeg is not installed";
    for (const WriteCase& c : kWriteCases) {
        SCOPED_TRACE(c.name);
        // 64 x 48 is also written into the PNM header below, so the two sizes must change
        // together.
        const Picture picture = MakePattern(64, 48, c.bitCount, c.table);
        const auto path = dir_.File("out.jpg");
        ASSERT_EQ(WriteJpeg(picture.View(), path.string(), 100), kSaveOk);
        std::string mode;
        test::Run(python + " -c \"from PIL import Image; print(Image.open('" + path.string() + "').mode)\"", &mode);
        // Only the 8-bit grey ramp is expected as a one-channel JPEG (Pillow's mode L); the 1-bit
        // and 4-bit grey ramps and every palette are written as three-channel colour.
        const bool grey = c.bitCount == 8 && c.table == Table::GreyRamp;
        EXPECT_EQ(mode, grey ? "L\n" : "RGB\n");

        int width = 0;
        int height = 0;
        const Bytes peer = pngjpeg::PillowRgb(python, path, &width, &height);
        ASSERT_EQ(width, 64);
        ASSERT_EQ(height, 48);
        // Lossy, and palette stripes lose much to the halved chroma: the
        // reference is cjpeg's file of the same pixels at the same quality
        // (both take the library's defaults), decoded by the same peer.
        const Bytes want = PictureRgb(picture);
        const auto pnm = dir_.File(grey ? "same.pgm" : "same.ppm");
        Bytes pnmBytes;
        const std::string header = std::string(grey ? "P5" : "P6") + "\n64 48\n255\n";
        pnmBytes.assign(header.begin(), header.end());
        // Colour takes every byte of the RGB triples; grey steps by 3 and keeps one byte per
        // pixel, so 64 x 48 pixels give 9216 RGB bytes and a 3072-byte P5 body.
        for (std::size_t i = 0; i < want.size(); i += grey ? 3 : 1)
            pnmBytes.push_back(want[i]);
        test::WriteFile(pnm, pnmBytes);
        const auto reference = dir_.File("reference.jpg");
        // cjpeg must exit with 0; its file is decoded by the same Pillow, and both decodes must be
        // equal byte for byte, which ties the writer's output to cjpeg's at quality 100 rather
        // than to the source pixels.
        ASSERT_EQ(test::Run("cjpeg -quality 100 -outfile '" + reference.string() + "' '" + pnm.string() + "'"), 0);
        EXPECT_EQ(peer, pngjpeg::PillowRgb(python, reference, &width, &height));
        // Only the 24-bit case is also held to the source: the mean absolute difference per byte
        // must stay under 2.0. The uint8_t values are promoted to int before subtracting, so a
        // negative difference reaches std::abs intact.
        if (c.bitCount == 24) {
            double total = 0;
            for (std::size_t i = 0; i < want.size(); ++i)
                total += std::abs(peer[i] - want[i]);
            EXPECT_LT(total / static_cast<double>(want.size()), 2.0);
        }
        // The program's own decoder must agree exactly with Pillow on the writer's file, and
        // report 8 bits for grey and 24 for colour.
        const DecodeResult back = DecodeJpeg(test::ReadFile(path));
        ASSERT_TRUE(back.ok()) << back.reason;
        EXPECT_EQ(back.picture.bitCount(), grey ? 8u : 24u);
        EXPECT_EQ(PictureRgb(back.picture), peer);
    }
}

// Needs no peer tools: only file sizes are compared, so on this 120 x 90 pattern each lower
// quality must give a strictly smaller file, and quality 0 must be accepted rather than refused.
TEST_F(PngJpegWriterTest, JpegQualityChangesTheFile)
{
    const Picture picture = MakePattern(120, 90, 24, Table::Palette);
    const auto low = dir_.File("low.jpg");
    const auto high = dir_.File("high.jpg");
    const auto clamped = dir_.File("clamped.jpg");
    ASSERT_EQ(WriteJpeg(picture.View(), low.string(), 10), kSaveOk);
    ASSERT_EQ(WriteJpeg(picture.View(), high.string(), 95), kSaveOk);
    ASSERT_EQ(WriteJpeg(picture.View(), clamped.string(), 0), kSaveOk);  // taken as 1
    EXPECT_LT(std::filesystem::file_size(low), std::filesystem::file_size(high));
    EXPECT_LT(std::filesystem::file_size(clamped), std::filesystem::file_size(low));
}

TEST_F(PngJpegWriterTest, FailuresLeaveNothingBehind)
{
    const Picture picture = MakePattern(8, 8, 24, Table::Palette);
    // The parent directory does not exist, so both writers must fail at creating the file.
    const auto missing = dir_.File("no-such-dir") / "out.png";
    EXPECT_EQ(WritePng(picture.View(), missing.string()), kSaveCannotCreate);
    EXPECT_EQ(WriteJpeg(picture.View(), missing.string(), 90), kSaveCannotCreate);

    Picture deep;
    ASSERT_TRUE(MakePicture(4, 4, 32, 0, &deep));
    // 32 bits is a depth neither writer takes; both must refuse it with kSaveBadImageOrWrite.
    EXPECT_EQ(WritePng(deep.View(), dir_.File("deep.png").string()), kSaveBadImageOrWrite);
    EXPECT_EQ(WriteJpeg(deep.View(), dir_.File("deep.jpg").string(), 90), kSaveBadImageOrWrite);

    Picture wide;
    // 65501 pixels is one more than libjpeg's largest dimension, 65500, so only the JPEG writer is
    // tried with it.
    ASSERT_TRUE(MakePicture(65501, 1, 1, 2, &wide));
    EXPECT_EQ(WriteJpeg(wide.View(), dir_.File("wide.jpg").string(), 90), kSaveBadImageOrWrite);
    // The deep and wide writes target dir_ itself, which exists, so an empty directory shows that
    // no failed write left a file, empty or partial, behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 0);
}

TEST_F(PngJpegWriterTest, ConvertWritesPngAndJpegWithQuality)
{
    if (!test::HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    // A 40 x 30 truecolour BMP3 made by ImageMagick is the source of every conversion below.
    const auto source = dir_.File("source.bmp");
    ASSERT_EQ(
        test::Run(test::ImageMagick() + " -size 40x30 plasma:fractal -type truecolor BMP3:'" + source.string() + "'"),
        0);
    const std::string convert = std::string(LUMY_CONVERT_PATH) + " ";
    const auto png = dir_.File("a.png");
    const auto jpg = dir_.File("a.jpg");
    const auto jpeg = dir_.File("a.jpeg");
    const auto low = dir_.File("low.jpg");
    const auto forced = dir_.File("forced.out");
    // The output format follows the extension (.png, .jpg, .jpeg); -f png sets it for the .out
    // name, which --info confirms below.
    EXPECT_EQ(test::Run(convert + "'" + source.string() + "' '" + png.string() + "'"), 0);
    EXPECT_EQ(test::Run(convert + "'" + source.string() + "' '" + jpg.string() + "'"), 0);
    EXPECT_EQ(test::Run(convert + "'" + source.string() + "' '" + jpeg.string() + "'"), 0);
    EXPECT_EQ(test::Run(convert + "--quality 5 '" + source.string() + "' '" + low.string() + "'"), 0);
    EXPECT_EQ(test::Run(convert + "-f png '" + source.string() + "' '" + forced.string() + "'"), 0);
    std::string info;
    test::Run(convert + "--info '" + png.string() + "'", &info);
    EXPECT_NE(info.find("format: PNG\n"), std::string::npos) << info;
    test::Run(convert + "--info '" + jpeg.string() + "'", &info);
    EXPECT_NE(info.find("format: JPEG\n"), std::string::npos) << info;
    test::Run(convert + "--info '" + forced.string() + "'", &info);
    EXPECT_NE(info.find("format: PNG\n"), std::string::npos) << info;
    // The default quality is 90: the same bytes as quality 90 asked for.
    const auto ninety = dir_.File("ninety.jpg");
    EXPECT_EQ(test::Run(convert + "--quality 90 -f jpeg '" + source.string() + "' '" + ninety.string() + "'"), 0);
    EXPECT_EQ(test::ReadFile(ninety), test::ReadFile(jpg));
    // Quality 5 must give a smaller file than the default.
    EXPECT_LT(std::filesystem::file_size(low), std::filesystem::file_size(jpg));
    int width = 0;
    int height = 0;
    // PNG is lossless, so ImageMagick's decode of the converted PNG over white must equal its
    // decode of the source BMP.
    EXPECT_EQ(pngjpeg::PeerRgbOverWhite(png, &width, &height), test::PeerRgb(source, &width, &height));

    // Out of range on both sides (0 and 101), not a number, a number with trailing text, and
    // empty: each must end the converter with exit status 64, with its error text discarded.
    for (const char* bad : {"0", "101", "x", "50x", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(
            test::Run(convert + "--quality '" + bad + "' '" + source.string() + "' '" + low.string() + "' 2>/dev/null"),
            64);
    }
    // --quality as the last argument has no value, which also gives status 64.
    EXPECT_EQ(test::Run(convert + "'" + source.string() + "' --quality 2>/dev/null"), 64);
}

}  // namespace
