// JPEG XL: files made by cjxl (and by libjxl, for the orientation) read
// against djxl's decode (alpha composited over white), through the decoder
// and through lumy-convert; damaged and hostile files refused; our files read
// back by djxl, lossless ones pixel for pixel. (ImageMagick 6 has no JPEG XL
// delegate: djxl is the only peer reader.)
#include <gtest/gtest.h>
#include <jxl/encode.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "export/writers.h"
#include "image/image_limits.h"
#include "import/decoders.h"
#include "tests/codec_oracles.h"
#include "tests/png_jpeg_support.h"
#include "tests/test_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using pngjpeg::PictureRgb;

const std::string kConvert = LUMY_CONVERT_PATH;

// SetUp skips the test when a tool is missing and builds the 41 × 27 sources in a temporary
// directory of its own for each test.
class JxlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::HaveImageMagick() || !pngjpeg::HaveTool("cjxl") || !pngjpeg::HaveTool("djxl"))
            GTEST_SKIP() << "ImageMagick or libjxl's tools are not installed";
        // Stripped of ImageMagick's gAMA and cHRM, which cjxl would keep as a gamma 2.2 colour
        // space: these files are sRGB, and loading them converts nothing.
        Make("%IM -seed 3 -size 41x27 plasma:fractal -strip -depth 8 %OUT", "opaque.png");
        // The gradient is copied into the opacity, giving an alpha ramp from top to bottom.
        Make("%IM -seed 3 -size 41x27 plasma:fractal \\( -size 41x27 gradient: \\) -alpha off "
             "-compose copy_opacity -composite -strip -depth 8 %OUT",
             "alpha.png");
        Make("%IM -seed 3 -size 41x27 plasma:fractal -colorspace gray -strip -depth 8 %OUT", "grey.png");
        Make("%IM -seed 3 -size 41x27 plasma:fractal -strip -depth 16 %OUT", "deep.png");
        // Frames of no duration are layers of the next one to libjxl: each is shown for 0.1 s.
        Make("%IM -delay 10 -seed 3 -size 41x27 plasma:fractal -colors 8 \\( -seed 5 -size 41x27 plasma:fractal "
             "-colors 8 \\) %OUT",
             "anim.gif");
    }

    // An ASSERT inside this helper returns only from Make, so the calling test goes on running
    // after a failed command.
    void Make(const std::string& command, const std::string& out)
    {
        const std::string line = codec::Command(command, "", File(out));
        ASSERT_EQ(test::Run(line + " >/dev/null 2>&1"), 0) << line;
    }
    std::string File(const std::string& name) const { return dir_.File(name).string(); }

    // djxl's decode (to PNG, 8 or 16 bits), over white.
    Bytes DjxlRgb(const std::string& file, int* width, int* height)
    {
        const std::string png = file + ".djxl.png";
        EXPECT_EQ(test::Run("djxl " + test::Quoted(file) + " " + test::Quoted(png) + " >/dev/null 2>&1"), 0);
        // djxl writes a PNG beside the file; PeerRgbOverWhite composites any alpha over white so
        // it can be compared with our RGB.
        return pngjpeg::PeerRgbOverWhite(png, width, height);
    }

    test::TempDir dir_;
};

// A lossless JPEG XL of the 24-bit picture whose orientation field is set:
// cjxl has no option for it, libjxl's encoder has.
Bytes OrientedJxl(const Picture& picture, JxlOrientation orientation)
{
    const Bytes rgb = PictureRgb(picture);
    JxlEncoder* encoder = JxlEncoderCreate(nullptr);
    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = picture.width();
    info.ysize = picture.height();
    info.bits_per_sample = 8;
    // libjxl requires the original profile to be kept for a lossless frame.
    info.uses_original_profile = JXL_TRUE;
    info.orientation = orientation;
    JxlColorEncoding colour;
    JxlColorEncodingSetToSRGB(&colour, JXL_FALSE);
    JxlEncoderSetBasicInfo(encoder, &info);
    JxlEncoderSetColorEncoding(encoder, &colour);
    JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(encoder, nullptr);
    JxlEncoderSetFrameLossless(settings, JXL_TRUE);
    // Three 8-bit channels with an alignment of 0, meaning rows packed with no padding, match
    // PictureRgb's layout.
    const JxlPixelFormat format{3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    JxlEncoderAddImageFrame(settings, &format, rgb.data(), rgb.size());
    // Closing the input lets a single ProcessOutput call finish the whole codestream.
    JxlEncoderCloseInput(encoder);
    // There is only a single 64 KiB buffer: if the file does not fit, ProcessOutput does not
    // return success and an empty result is returned, which the test refuses.
    Bytes out(1 << 16);
    std::uint8_t* next = out.data();
    std::size_t available = out.size();
    const bool done = JxlEncoderProcessOutput(encoder, &next, &available) == JXL_ENC_SUCCESS;
    JxlEncoderDestroy(encoder);
    // `available` is what is left unused, so for example 65536 − 64000 = 1536 leaves 64000 written
    // bytes.
    out.resize(done ? out.size() - available : 0);
    return out;
}

struct ReadCase {
    const char* name;
    const char* command;  // makes %OUT from the sources in the test's directory (%D)
    std::uint32_t bitCount;
    // A 16-bit source is rounded to 8 bits by both readers, and their roundings may differ by 1.
    int tolerance;  // 0 where both decode the same samples; 1 where 16 bits are rounded to 8
};

TEST_F(JxlTest, MainVariantsMatchDjxl)
{
    // Grey files decode to 8 bits; the rest, alpha included after compositing, decode to 24.
    const ReadCase cases[] = {
        {"lossy", "cjxl -q 80 %D/opaque.png %OUT", 24, 0},
        {"lossless", "cjxl -d 0 %D/opaque.png %OUT", 24, 0},
        {"grey lossless", "cjxl -d 0 %D/grey.png %OUT", 8, 0},
        {"grey lossy", "cjxl -q 80 %D/grey.png %OUT", 8, 0},
        {"alpha lossy", "cjxl -q 80 %D/alpha.png %OUT", 24, 0},
        {"alpha lossless", "cjxl -d 0 %D/alpha.png %OUT", 24, 0},
        {"16-bit lossless", "cjxl -d 0 %D/deep.png %OUT", 24, 1},
        {"container", "cjxl -d 0 --container=1 %D/opaque.png %OUT", 24, 0},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = File(pngjpeg::Substitute(c.name, " ", "-") + ".jxl");
        // %D is replaced after codec::Command, so the command can name the fixture's sources.
        const std::string command =
            pngjpeg::Substitute(codec::Command(c.command, "", file), "%D", dir_.path().string());
        ASSERT_EQ(test::Run(command + " >/dev/null 2>&1"), 0) << command;
        int width = 0;
        int height = 0;
        const Bytes want = DjxlRgb(file, &width, &height);
        ASSERT_EQ(width, 41);
        ASSERT_EQ(height, 27);

        const DecodeResult result = DecodeJxl(test::ReadFile(file));
        ASSERT_TRUE(result.ok()) << result.reason;
        EXPECT_EQ(result.formatName, "JPEG XL");
        EXPECT_EQ(result.picture.bitCount(), c.bitCount);
        if (c.bitCount == 8) {
            // 8-bit results carry a grey ramp palette, whose entry 200 is 200, 200, 200.
            EXPECT_EQ(result.picture.colors[200], (RGB2{200, 200, 200, 0}));
        }
        EXPECT_LE(pngjpeg::MaxDifference(PictureRgb(result.picture), want), c.tolerance);

        // The same through detection and lumy-convert: --info, then a Windows bitmap.
        std::string info;
        EXPECT_EQ(test::Run(kConvert + " --info " + test::Quoted(file), &info), 0);
        // --info reports 256 colours for an 8-bit picture and 0 for a 24-bit one.
        EXPECT_EQ(info, "format: JPEG XL\nwidth: 41\nheight: 27\nplanes: 1\nbits: " + std::to_string(c.bitCount) +
                            "\ncolors: " + (c.bitCount == 8 ? "256" : "0") + "\n");
        const std::string bmp = file + ".bmp";
        ASSERT_EQ(test::Run(kConvert + " " + test::Quoted(file) + " " + test::Quoted(bmp)), 0);
        const DecodeResult converted = DecodeWindowsBmp(test::ReadFile(bmp));
        ASSERT_TRUE(converted.ok()) << converted.reason;
        // Converting to a bitmap must give exactly the decoder's own pixels.
        EXPECT_EQ(PictureRgb(converted.picture), PictureRgb(result.picture));
    }
}

TEST_F(JxlTest, OrientationIsApplied)
{
    // 7 × 4 is not square, so the turning orientations show up as a 4 × 7 size.
    const Picture picture = codec::MakePattern(7, 4, 24, codec::Table::Palette);
    const struct {
        JxlOrientation orientation;
        std::uint32_t cx;
        std::uint32_t cy;
    } cases[] = {
        {JXL_ORIENT_IDENTITY, 7, 4},  {JXL_ORIENT_FLIP_HORIZONTAL, 7, 4}, {JXL_ORIENT_ROTATE_180, 7, 4},
        {JXL_ORIENT_TRANSPOSE, 4, 7}, {JXL_ORIENT_ROTATE_90_CW, 4, 7},    {JXL_ORIENT_ROTATE_90_CCW, 4, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        const Bytes file = OrientedJxl(picture, c.orientation);
        ASSERT_FALSE(file.empty());
        const std::string path = File("oriented.jxl");
        test::WriteFile(path, file);
        int width = 0;
        int height = 0;
        const Bytes want = DjxlRgb(path, &width, &height);
        ASSERT_EQ(width, static_cast<int>(c.cx));
        ASSERT_EQ(height, static_cast<int>(c.cy));
        const DecodeResult result = DecodeJxl(file);
        ASSERT_TRUE(result.ok()) << result.reason;
        EXPECT_EQ(result.picture.width(), c.cx);
        EXPECT_EQ(result.picture.height(), c.cy);
        // The file is lossless, so djxl and our decoder must agree pixel for pixel.
        EXPECT_EQ(PictureRgb(result.picture), want);
    }
}

TEST_F(JxlTest, AnAnimationGivesItsFirstFrame)
{
    const std::string file = File("anim.jxl");
    ASSERT_EQ(test::Run("cjxl -d 0 " + test::Quoted(File("anim.gif")) + " " + test::Quoted(file) + " >/dev/null 2>&1"),
              0);
    // [0] selects the GIF's first frame as the expected picture.
    Make("%IM " + File("anim.gif") + "[0] -depth 8 %OUT", "first.png");
    int width = 0;
    int height = 0;
    const Bytes want = pngjpeg::PeerRgbOverWhite(File("first.png"), &width, &height);
    const DecodeResult result = DecodeJxl(test::ReadFile(file));
    ASSERT_TRUE(result.ok()) << result.reason;
    EXPECT_EQ(PictureRgb(result.picture), want);
    Make("%IM " + File("anim.gif") + "[1] -depth 8 %OUT", "second.png");
    // This guards against two identical frames, which would let a wrong frame pass.
    EXPECT_NE(pngjpeg::PeerRgbOverWhite(File("second.png"), &width, &height), want);  // the frames differ
}

// A codestream whose size header declares width x height (each up to 2^30),
// with default metadata and nothing after it.
Bytes SizeHeaderOnly(std::uint32_t width, std::uint32_t height)
{
    // Bits are packed from the low end: put adds the n low bits of value above the pending ones
    // and flushes each whole byte. Width and height must lie in 1 to 2^30. The fields come to 69
    // bits, so 5 are pending at the end, 3 bits of padding follow, and the file is 2 + 9 = 11
    // bytes.
    Bytes out = {0xFF, 0x0A};
    std::uint64_t bits = 0;
    int count = 0;
    auto put = [&](std::uint64_t value, int n) {
        bits |= value << count;
        count += n;
        while (count >= 8) {
            out.push_back(static_cast<std::uint8_t>(bits));
            bits >>= 8;
            count -= 8;
        }
    };
    put(0, 1);  // not small
    // Selector 3 chooses the 30-bit form of the dimension.
    put(3, 2);  // height - 1 in 30 bits
    put(height - 1, 30);
    put(0, 3);  // no aspect ratio: the width follows
    put(3, 2);
    put(width - 1, 30);
    put(1, 1);  // all metadata default
    put(0, 8 - count % 8);
    return out;
}

TEST_F(JxlTest, DamagedAndHostileFilesAreRefused)
{
    Make("cjxl -q 80 " + File("opaque.png") + " %OUT", "lossy.jxl");
    Make("cjxl -d 0 --container=1 " + File("opaque.png") + " %OUT", "box.jxl");
    Make("cjxl -d 0 " + File("anim.gif") + " %OUT", "anim.jxl");
    const Bytes lossy = test::ReadFile(File("lossy.jxl"));
    const Bytes box = test::ReadFile(File("box.jxl"));
    const Bytes anim = test::ReadFile(File("anim.jxl"));
    // The cuts below assume that half, and 6 bytes, fall inside a file larger than its header.
    ASSERT_GT(lossy.size(), 40u);
    auto cut = [](Bytes file, std::size_t size) {
        file.resize(size);
        return file;
    };
    // Every third byte from offset 12 on is changed, leaving the signature and start of the header
    // intact.
    auto flipped = [](Bytes file, std::size_t from) {
        for (std::size_t i = from; i < file.size(); i += 3)
            file[i] ^= 0x5A;
        return file;
    };
    // Offset 12 is just past the container's 12-byte signature box: the big-endian size of the
    // next box, which the case sets far beyond the file's end.
    auto changed = [](Bytes file, std::size_t at, std::initializer_list<std::uint8_t> values) {
        std::copy(values.begin(), values.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
        return file;
    };
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"signature only", cut(lossy, 2)},
        {"cut in the header", cut(lossy, 6)},
        {"cut in half", cut(lossy, lossy.size() / 2)},
        {"without its last byte", cut(lossy, lossy.size() - 1)},
        {"container cut in half", cut(box, box.size() / 2)},
        {"animation cut in its first frame", cut(anim, anim.size() / 4)},
        {"damaged data", flipped(lossy, 12)},
        {"container box longer than the file", changed(box, 12, {0x7F, 0xFF, 0xFF, 0xF0})},
        {"giant declared size", SizeHeaderOnly(1u << 30, 1u << 30)},
        {"size past our limit", SizeHeaderOnly(40000, 40000)},
    };
    for (const auto& c : cases) {
        const DecodeResult result = DecodeJxl(c.file);
        EXPECT_FALSE(result.ok()) << c.name;
        EXPECT_FALSE(result.reason.empty()) << c.name;
        EXPECT_FALSE(result.picture) << c.name;
    }
    // Each hostile case must also give its own specific reason, not only a failure.
    EXPECT_EQ(DecodeJxl(SizeHeaderOnly(40000, 40000)).reason, "image too large");
    EXPECT_EQ(DecodeJxl(cut(lossy, lossy.size() / 2)).reason, "file is truncated");
    EXPECT_EQ(DecodeJxl(flipped(lossy, 12)).reason, "damaged JPEG XL file");

    // The size limit is checked at the basic info, before anything is decoded.
    const std::uint64_t limit = ImageByteLimit();
    // 41 × 27 × 3 = 3321 bytes is over 1000, so even the small files are refused. The limit is
    // global and is restored afterwards.
    SetImageByteLimit(1000);
    EXPECT_EQ(DecodeJxl(lossy).reason, "image too large");
    EXPECT_EQ(DecodeJxl(anim).reason, "image too large");
    SetImageByteLimit(limit);
}

struct WriteCase {
    const char* name;
    std::uint32_t bitCount;
    codec::Table table;
    bool grey;  // written as a grey JPEG XL
};

// Only the grey ramp is marked grey: the 8-bit palette picture is written as colour.
constexpr WriteCase kWriteCases[] = {
    {"1-bit", 1, codec::Table::WhiteBlack, false},        {"4-bit palette", 4, codec::Table::Palette, false},
    {"8-bit grey ramp", 8, codec::Table::GreyRamp, true}, {"8-bit palette", 8, codec::Table::Palette, false},
    {"24-bit", 24, codec::Table::Palette, false},
};

TEST_F(JxlTest, SavesRoundTrip)
{
    for (const WriteCase& c : kWriteCases) {
        SCOPED_TRACE(c.name);
        const Picture picture = codec::MakePattern(45, 31, c.bitCount, c.table);
        const Bytes want = PictureRgb(picture);
        for (const bool lossless : {true, false}) {
            SCOPED_TRACE(lossless ? "lossless" : "lossy");
            const std::string file = File(pngjpeg::Substitute(c.name, " ", "-") + (lossless ? "-d0" : "") + ".jxl");
            ASSERT_EQ(WriteJxl(picture.View(), file, 90, lossless), kSaveOk);
            const Bytes bytes = test::ReadFile(file);
            ASSERT_GE(bytes.size(), 2u);
            // The bytes FF 0A at the start show a bare codestream, not a container.
            EXPECT_EQ(bytes[0], 0xFF);
            EXPECT_EQ(bytes[1], 0x0A);
            int width = 0;
            int height = 0;
            const Bytes tool = DjxlRgb(file, &width, &height);
            const DecodeResult back = DecodeJxl(bytes);
            ASSERT_TRUE(back.ok()) << back.reason;
            // 1-, 4- and 8-bit palette pictures come back as 24-bit; only the grey ramp stays
            // 8-bit.
            EXPECT_EQ(back.picture.bitCount(), c.grey ? 8u : 24u);
            if (lossless) {
                EXPECT_EQ(tool, want);
                EXPECT_EQ(PictureRgb(back.picture), want);
            } else {
                // For the same lossy file, our decoder and djxl must agree exactly.
                EXPECT_LE(pngjpeg::MaxDifference(PictureRgb(back.picture), tool), 0);
                // The closeness to the source is only checked for the 24-bit and grey cases.
                if (c.bitCount == 24 || c.grey) {
                    EXPECT_LT(codec::MeanDifference(tool, want), 3.0);
                }
            }
        }
    }
    const Picture photo = codec::MakePattern(64, 64, 24, codec::Table::Palette);
    ASSERT_EQ(WriteJxl(photo.View(), File("low.jxl"), 10, false), kSaveOk);
    ASSERT_EQ(WriteJxl(photo.View(), File("high.jxl"), 98, false), kSaveOk);
    EXPECT_LT(std::filesystem::file_size(File("low.jxl")), std::filesystem::file_size(File("high.jxl")));
    // A missing directory means the file cannot be created.
    EXPECT_EQ(WriteJxl(photo.View(), File("missing/a.jxl"), 90, false), kSaveCannotCreate);
    // An empty view is refused and leaves no file behind.
    EXPECT_EQ(WriteJxl(PictureView{}, File("empty.jxl"), 90, false), kSaveBadImageOrWrite);
    EXPECT_FALSE(std::filesystem::exists(File("empty.jxl")));
}

TEST_F(JxlTest, ConvertWritesJxlByNameExtensionAndLossless)
{
    Make("%IM rose: -type truecolor -compress none BMP3:%OUT", "rose.bmp");
    int width = 0;
    int height = 0;
    const Bytes original = pngjpeg::PeerRgbOverWhite(File("rose.bmp"), &width, &height);
    const std::string in = test::Quoted(File("rose.bmp"));
    ASSERT_EQ(test::Run(kConvert + " " + in + " " + test::Quoted(File("a.jxl"))), 0);
    // -f jxl selects the format despite the .img name; byte-identical output shows that both paths
    // encode the same way.
    ASSERT_EQ(test::Run(kConvert + " -f jxl " + in + " " + test::Quoted(File("b.img"))), 0);
    ASSERT_EQ(test::Run(kConvert + " --lossless " + in + " " + test::Quoted(File("c.jxl"))), 0);
    ASSERT_EQ(test::Run(kConvert + " --quality 20 " + in + " " + test::Quoted(File("d.jxl"))), 0);
    EXPECT_EQ(test::ReadFile(File("a.jxl")), test::ReadFile(File("b.img")));  // quality 90 either way
    // --lossless must reproduce the rose exactly, while the default encode does not.
    EXPECT_EQ(DjxlRgb(File("c.jxl"), &width, &height), original);
    EXPECT_NE(DjxlRgb(File("a.jxl"), &width, &height), original);
    // A lower quality must give a smaller file.
    EXPECT_LT(std::filesystem::file_size(File("d.jxl")), std::filesystem::file_size(File("a.jxl")));
}

}  // namespace
