// WebP: files made by cwebp and img2webp read against dwebp's decode (alpha
// composited over white), through the decoder and through lumy-convert;
// damaged and hostile files refused; our files read back by dwebp and
// ImageMagick, lossless ones pixel for pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "export/writers.h"
#include "image/endian.h"
#include "image/image_limits.h"
#include "import/decoders.h"
#include "tests/codec_oracles.h"
#include "tests/png_jpeg_support.h"
#include "tests/test_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using pngjpeg::PictureRgb;

// The lumy-convert program used by the command-line checks; the build supplies its path through
// the macro.
const std::string kConvert = LUMY_CONVERT_PATH;

// Each test gets its own fixture, so each test has a fresh temporary directory holding the three
// 41 × 27 PNG sources made in SetUp.
class WebPTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP inside SetUp also stops the test body, so no test below runs without all five
        // tools.
        if (!test::HaveImageMagick() || !pngjpeg::HaveTool("cwebp") || !pngjpeg::HaveTool("dwebp") ||
            !pngjpeg::HaveTool("img2webp") || !pngjpeg::HaveTool("webpmux"))
            GTEST_SKIP() << "ImageMagick or libwebp's tools are not installed";
        // Opaque and transparent sources, and a second frame for the animations.
        Make("%IM -seed 3 -size 41x27 plasma:fractal -depth 8 %OUT", "opaque.png");
        // The same seed as opaque.png gives the same colours; the gradient's grey becomes the
        // alpha channel, so opacity varies across the picture. The second frame uses another seed
        // so the two frames differ.
        Make("%IM -seed 3 -size 41x27 plasma:fractal \\( -size 41x27 gradient: \\) -alpha off "
             "-compose copy_opacity -composite -depth 8 %OUT",
             "alpha.png");
        Make("%IM -seed 5 -size 41x27 plasma:fractal -depth 8 %OUT", "second.png");
    }

    // ASSERT_EQ in a void helper only leaves Make: a failed command fails the test, but the caller
    // carries on. The tool's error output is thrown away.
    void Make(const std::string& command, const std::string& out)
    {
        const std::string line = codec::Command(command, "", File(out));
        ASSERT_EQ(test::Run(line + " 2>/dev/null"), 0) << line;
    }
    std::string File(const std::string& name) const { return dir_.File(name).string(); }

    // dwebp's decode of a still file, over white.
    Bytes DwebpRgb(const std::string& file, int* width, int* height)
    {
        // The PAM is written beside the input, e.g. "x.webp.pam". EXPECT rather than ASSERT means
        // a dwebp failure is recorded, but the PAM is still read.
        const std::string pam = file + ".pam";
        EXPECT_EQ(test::Run("dwebp -quiet -pam " + test::Quoted(file) + " -o " + test::Quoted(pam)), 0);
        return codec::PamRgbOverWhite(pam, width, height);
    }

    test::TempDir dir_;
};

struct ReadCase {
    const char* name;
    // %OUT is filled by codec::Command; %D is replaced afterwards with the test directory's path.
    const char* command;  // makes %OUT from the sources in the test's directory (%D)
    bool animated;        // the oracle decodes the first frame, taken out by webpmux
};

TEST_F(WebPTest, MainVariantsMatchDwebp)
{
    const ReadCase cases[] = {
        {"lossy", "cwebp -quiet -q 80 %D/opaque.png -o %OUT", false},
        {"lossless", "cwebp -quiet -lossless %D/opaque.png -o %OUT", false},
        {"lossy with alpha", "cwebp -quiet -q 80 %D/alpha.png -o %OUT", false},
        {"lossless with alpha", "cwebp -quiet -lossless -exact %D/alpha.png -o %OUT", false},
        {"animated lossy", "img2webp -lossy -q 70 %D/opaque.png %D/second.png -o %OUT", true},
        {"animated lossless with alpha", "img2webp -lossless %D/alpha.png %D/second.png -o %OUT", true},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Spaces become dashes, so "lossy with alpha" is written to "lossy-with-alpha.webp".
        const std::string file = File(pngjpeg::Substitute(c.name, " ", "-") + ".webp");
        const std::string command =
            pngjpeg::Substitute(codec::Command(c.command, "", file), "%D", dir_.path().string());
        ASSERT_EQ(test::Run(command + " >/dev/null 2>&1"), 0) << command;

        std::string still = file;
        if (c.animated) {
            // dwebp is given only the extracted first frame, e.g.
            // "animated-lossy.webp.frame1.webp". Our decoder still reads the whole animation, so
            // the test checks that it returns the first frame.
            still = file + ".frame1.webp";
            ASSERT_EQ(test::Run("webpmux -get frame 1 " + test::Quoted(file) + " -o " + test::Quoted(still) +
                                " >/dev/null 2>&1"),
                      0);
        }
        int width = 0;
        int height = 0;
        const Bytes want = DwebpRgb(still, &width, &height);
        // The size is asserted first, so a wrong size stops this case before buffers of different
        // lengths are compared.
        ASSERT_EQ(width, 41);
        ASSERT_EQ(height, 27);

        const DecodeResult result = DecodeWebP(test::ReadFile(file));
        ASSERT_TRUE(result.ok()) << result.reason;
        EXPECT_EQ(result.formatName, "WebP");
        // Even the alpha variants must come out at 24 bits.
        EXPECT_EQ(result.picture.bitCount(), 24u);
        ASSERT_EQ(result.picture.width(), 41u);
        ASSERT_EQ(result.picture.height(), 27u);
        // A difference of 0 demands an exact match with dwebp, the lossy variants included.
        EXPECT_EQ(pngjpeg::MaxDifference(PictureRgb(result.picture), want), 0);

        // The same through detection and lumy-convert: --info, then a Windows bitmap.
        std::string info;
        EXPECT_EQ(test::Run(kConvert + " --info " + test::Quoted(file), &info), 0);
        // The whole --info text must match exactly; a 24-bit picture reports 0 colours.
        EXPECT_EQ(info, "format: WebP\nwidth: 41\nheight: 27\nplanes: 1\nbits: 24\ncolors: 0\n");
        const std::string bmp = file + ".bmp";
        ASSERT_EQ(test::Run(kConvert + " " + test::Quoted(file) + " " + test::Quoted(bmp)), 0);
        const DecodeResult converted = DecodeWindowsBmp(test::ReadFile(bmp));
        ASSERT_TRUE(converted.ok()) << converted.reason;
        // The bitmap written by lumy-convert is read back with our own BMP decoder and must equal
        // dwebp's pixels exactly.
        EXPECT_EQ(PictureRgb(converted.picture), want);
    }
}

// The offset of the first top-level chunk of the type, or 0.
std::size_t FindChunk(const Bytes& file, const char* type)
{
    // Scanning starts after the 12-byte RIFF header, so offset 0 can mean "not found". Each chunk
    // has an 8-byte header, a four-letter type and a little-endian size, and odd sizes are padded
    // by one byte. For example, a chunk at 12 with size 5 puts the next one at 12 + 8 + 5 + 1 =
    // 26. The search does not look inside ANMF frames.
    for (std::size_t at = 12; at + 8 <= file.size();) {
        // Exactly four characters of type are compared, so the caller must pass a four-character
        // name such as "VP8 ".
        if (std::equal(type, type + 4, file.begin() + static_cast<std::ptrdiff_t>(at)))
            return at;
        // The size is held in 64 bits, so adding a huge declared size to the offset cannot wrap;
        // the loop condition then simply ends the scan.
        const std::uint64_t size = GetU32Le(file.data() + at + 4);
        at += 8 + size + size % 2;
    }
    return 0;
}

void SetRiffSize(Bytes* file)
{
    // The RIFF size counts every byte after the first eight. After bytes are appended, this keeps
    // the header in agreement with the file's length. The file must hold at least 8 bytes.
    PutU32Le(file->data() + 4, static_cast<std::uint32_t>(file->size() - 8));
}

TEST_F(WebPTest, DamagedAndHostileFilesAreRefused)
{
    Make("cwebp -quiet -q 80 " + File("opaque.png") + " -o %OUT", "lossy.webp");
    Make("cwebp -quiet -lossless " + File("opaque.png") + " -o %OUT", "lossless.webp");
    Make("img2webp -lossless " + File("alpha.png") + " " + File("second.png") + " -o %OUT", "anim.webp");
    const Bytes lossy = test::ReadFile(File("lossy.webp"));
    const Bytes lossless = test::ReadFile(File("lossless.webp"));
    const Bytes anim = test::ReadFile(File("anim.webp"));
    // These asserts fix the layout that the hand-picked offsets in the cases rely on: each file
    // starts with the expected chunk right after the RIFF header.
    ASSERT_GT(lossy.size(), 100u);
    ASSERT_EQ(FindChunk(lossy, "VP8 "), 12u);
    ASSERT_EQ(FindChunk(lossless, "VP8L"), 12u);
    ASSERT_EQ(FindChunk(anim, "VP8X"), 12u);
    const std::size_t frame = FindChunk(anim, "ANMF");
    ASSERT_NE(frame, 0u);

    // Both helpers take the file by value, so every case is a changed copy and the three originals
    // stay intact. changed does no bounds check, so its offsets must lie inside the file.
    auto cut = [](Bytes file, std::size_t size) {
        file.resize(size);
        return file;
    };
    // VP8X canvas width and height less one, 24 bits each: 20000 x 20000.
    const std::initializer_list<std::uint8_t> kCanvas20000 = {0x1F, 0x4E, 0x00, 0x1F, 0x4E, 0x00};
    auto changed = [](Bytes file, std::size_t at, std::initializer_list<std::uint8_t> values) {
        std::copy(values.begin(), values.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
        return file;
    };
    struct Hostile {
        const char* name;
        Bytes file;
    };
    const Hostile cases[] = {
        {"RIFF header only", cut(lossy, 12)},
        {"lossy cut in its frame header", cut(lossy, 26)},
        {"lossy cut in half", cut(lossy, lossy.size() / 2)},
        {"lossy without its last byte", cut(lossy, lossy.size() - 1)},
        {"lossless cut in half", cut(lossless, lossless.size() / 2)},
        {"lossless without its last byte", cut(lossless, lossless.size() - 1)},
        {"animation cut in its first frame", cut(anim, frame + 40)},
        // Bad chunks: the VP8 start code, the VP8L signature byte, chunk sizes past the end.
        {"VP8 start code damaged", changed(lossy, 23, {0x9D, 0x01, 0x2B})},
        {"VP8L signature damaged", changed(lossless, 20, {0x2E})},
        {"VP8 chunk longer than the file", changed(lossy, 16, {0xF0, 0xFF, 0xFF, 0x7F})},
        {"frame chunk longer than the file", changed(anim, frame + 4, {0xF0, 0xFF, 0xFF, 0x7F})},
        // A giant declared size: the canvas of 2^24 x 2^24 pixels.
        {"animation canvas beyond libwebp's area", changed(anim, 24, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"animation canvas beyond our limit", changed(anim, 24, kCanvas20000)},
        {"giant still canvas", changed(changed(anim, 20, {0x10}), 24, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
    };
    for (const Hostile& c : cases) {
        const DecodeResult result = DecodeWebP(c.file);
        // Every damaged file must fail, give a non-empty reason and yield no picture.
        EXPECT_FALSE(result.ok()) << c.name;
        EXPECT_FALSE(result.reason.empty()) << c.name;
        EXPECT_FALSE(result.picture) << c.name;
    }
    // 20000 x 20000 at 24 bits is more than 1 GiB: refused before libwebp sets up its canvas.
    EXPECT_EQ(DecodeWebP(changed(anim, 24, kCanvas20000)).reason, "image too large");
    // Half a lossy file must be reported as truncated rather than with some other reason.
    EXPECT_EQ(DecodeWebP(cut(lossy, lossy.size() / 2)).reason, "file is truncated");

    // The size limit is checked from the header, before anything is decoded.
    const std::uint64_t limit = ImageByteLimit();
    // The limit is global, so it is lowered only for these two checks and restored afterwards;
    // otherwise later tests would see it. At 1000 bytes, a 41 × 27 picture at 24 bits needs 41 ×
    // 27 × 3 = 3321 bytes, so both files are refused from their headers.
    SetImageByteLimit(1000);
    EXPECT_EQ(DecodeWebP(lossless).reason, "image too large");
    EXPECT_EQ(DecodeWebP(anim).reason, "image too large");
    SetImageByteLimit(limit);
}

TEST_F(WebPTest, AnAnimationOfManyFramesGivesItsFirstQuickly)
{
    Make("%IM -size 4x4 xc:red %OUT", "red.png");
    Make("%IM -size 4x4 xc:blue %OUT", "blue.png");
    Make("img2webp -lossless " + File("red.png") + " " + File("blue.png") + " -o %OUT", "two.webp");
    Bytes file = test::ReadFile(File("two.webp"));
    const std::size_t first = FindChunk(file, "ANMF");
    ASSERT_NE(first, 0u);
    // The second frame starts right after the first: its offset plus the 8-byte header plus its
    // declared size.
    const std::size_t second = first + 8 + GetU32Le(file.data() + first + 4);
    // 100000 more copies of the second frame (a few megabytes).
    const Bytes frame(file.begin() + static_cast<std::ptrdiff_t>(second),
                      file.begin() + static_cast<std::ptrdiff_t>(second + 8 + GetU32Le(file.data() + second + 4)));
    // The copies are appended at the end, after any other chunks the file may have.
    for (int i = 0; i < 100000; ++i)
        file.insert(file.end(), frame.begin(), frame.end());
    // Without this, the RIFF size would still describe the two-frame file.
    SetRiffSize(&file);
    const DecodeResult result = DecodeWebP(file);
    ASSERT_TRUE(result.ok()) << result.reason;
    Bytes red;
    // A 4 × 4 red frame is 16 pixels of 255, 0, 0. Only the first frame may be returned, whatever
    // follows.
    for (int i = 0; i < 16; ++i)
        red.insert(red.end(), {255, 0, 0});
    EXPECT_EQ(PictureRgb(result.picture), red);
}

struct WriteCase {
    const char* name;
    std::uint32_t bitCount;
    codec::Table table;
};

// Every bit depth the writer takes is covered, with both a grey ramp and a palette at 8 bits.
constexpr WriteCase kWriteCases[] = {
    {"1-bit", 1, codec::Table::WhiteBlack},         {"4-bit palette", 4, codec::Table::Palette},
    {"8-bit grey ramp", 8, codec::Table::GreyRamp}, {"8-bit palette", 8, codec::Table::Palette},
    {"24-bit", 24, codec::Table::Palette},
};

TEST_F(WebPTest, LosslessSavesArePixelExactForTheToolsAndForUs)
{
    for (const WriteCase& c : kWriteCases) {
        SCOPED_TRACE(c.name);
        const Picture picture = codec::MakePattern(45, 31, c.bitCount, c.table);
        const std::string file = File(pngjpeg::Substitute(c.name, " ", "-") + ".webp");
        // Quality 90 with the lossless flag set.
        ASSERT_EQ(WriteWebP(picture.View(), file, 90, true), kSaveOk);
        const Bytes bytes = test::ReadFile(file);
        ASSERT_GE(bytes.size(), 16u);
        EXPECT_EQ(FindChunk(bytes, "VP8L"), 12u);  // the simple lossless form

        const Bytes want = PictureRgb(picture);
        int width = 0;
        int height = 0;
        // dwebp, ImageMagick and our decoder must each reproduce the source exactly; width and
        // height are only out-parameters here.
        EXPECT_EQ(DwebpRgb(file, &width, &height), want);
        EXPECT_EQ(pngjpeg::PeerRgbOverWhite(file, &width, &height), want);
        const DecodeResult back = DecodeWebP(bytes);
        ASSERT_TRUE(back.ok()) << back.reason;
        EXPECT_EQ(PictureRgb(back.picture), want);
    }
}

TEST_F(WebPTest, LossySavesAreCloseAndFollowTheQuality)
{
    for (const WriteCase& c : kWriteCases) {
        SCOPED_TRACE(c.name);
        const Picture picture = codec::MakePattern(45, 31, c.bitCount, c.table);
        const std::string file = File(pngjpeg::Substitute(c.name, " ", "-") + ".webp");
        // The same quality, with the lossless flag cleared, gives the VP8 form.
        ASSERT_EQ(WriteWebP(picture.View(), file, 90, false), kSaveOk);
        const Bytes bytes = test::ReadFile(file);
        EXPECT_EQ(FindChunk(bytes, "VP8 "), 12u);

        int width = 0;
        int height = 0;
        const Bytes tool = DwebpRgb(file, &width, &height);
        EXPECT_EQ(width, 45);
        EXPECT_EQ(height, 31);
        const DecodeResult back = DecodeWebP(bytes);
        ASSERT_TRUE(back.ok()) << back.reason;
        // Our decoder must match dwebp exactly even for lossy data. The source is compared only
        // within a mean tolerance.
        EXPECT_EQ(PictureRgb(back.picture), tool);
        // Only the smooth picture is compared with its source: lossy WebP
        // halves the colour resolution, which single-pixel colour stripes do not survive.
        if (c.bitCount == 24) {
            EXPECT_LT(codec::MeanDifference(tool, PictureRgb(picture)), 3.0);
        }
        // ImageMagick's decode may differ slightly from dwebp's, but it must stay within a mean of
        // 1.
        EXPECT_LT(codec::MeanDifference(pngjpeg::PeerRgbOverWhite(file, &width, &height), tool), 1.0);
    }
    const Picture photo = codec::MakePattern(64, 64, 24, codec::Table::Palette);
    ASSERT_EQ(WriteWebP(photo.View(), File("low.webp"), 10, false), kSaveOk);
    ASSERT_EQ(WriteWebP(photo.View(), File("high.webp"), 100, false), kSaveOk);
    // The same picture must give a smaller file at quality 10 than at quality 100.
    EXPECT_LT(std::filesystem::file_size(File("low.webp")), std::filesystem::file_size(File("high.webp")));
}

TEST_F(WebPTest, WhatCannotBeWrittenLeavesNoFile)
{
    // 16384 is one pixel beyond WebP's largest dimension of 16383. The failed save must leave no
    // file behind.
    const Picture wide = codec::MakePattern(16384, 1, 24, codec::Table::Palette);
    EXPECT_EQ(WriteWebP(wide.View(), File("wide.webp"), 90, false), kSaveBadImageOrWrite);
    EXPECT_FALSE(std::filesystem::exists(File("wide.webp")));
    const Picture small = codec::MakePattern(3, 3, 24, codec::Table::Palette);
    // A directory that does not exist gives the create error, not the write error.
    EXPECT_EQ(WriteWebP(small.View(), File("missing/a.webp"), 90, false), kSaveCannotCreate);
    EXPECT_EQ(WriteWebP(PictureView{}, File("empty.webp"), 90, false), kSaveBadImageOrWrite);
    EXPECT_FALSE(std::filesystem::exists(File("empty.webp")));
}

TEST_F(WebPTest, ConvertWritesWebPByNameExtensionAndLossless)
{
    // ImageMagick's built-in rose, as an uncompressed truecolor BMP, is the reference read back by
    // ImageMagick.
    Make("%IM rose: -type truecolor -compress none BMP3:%OUT", "rose.bmp");
    int width = 0;
    int height = 0;
    const Bytes original = pngjpeg::PeerRgbOverWhite(File("rose.bmp"), &width, &height);
    const std::string in = test::Quoted(File("rose.bmp"));
    ASSERT_EQ(test::Run(kConvert + " " + in + " " + test::Quoted(File("a.webp"))), 0);
    ASSERT_EQ(test::Run(kConvert + " -f webp " + in + " " + test::Quoted(File("b.img"))), 0);
    ASSERT_EQ(test::Run(kConvert + " --lossless " + in + " " + test::Quoted(File("c.webp"))), 0);
    ASSERT_EQ(test::Run(kConvert + " --quality 20 " + in + " " + test::Quoted(File("d.webp"))), 0);
    // A .webp name and -f webp with another extension must produce identical bytes.
    EXPECT_EQ(test::ReadFile(File("a.webp")), test::ReadFile(File("b.img")));  // quality 90 either way
    EXPECT_EQ(FindChunk(test::ReadFile(File("a.webp")), "VP8 "), 12u);
    EXPECT_EQ(FindChunk(test::ReadFile(File("c.webp")), "VP8L"), 12u);
    // The lossless file must reproduce the BMP's pixels exactly.
    EXPECT_EQ(DwebpRgb(File("c.webp"), &width, &height), original);
    // Quality 20 must give a smaller file than the default quality used for a.webp.
    EXPECT_LT(std::filesystem::file_size(File("d.webp")), std::filesystem::file_size(File("a.webp")));
}

}  // namespace
