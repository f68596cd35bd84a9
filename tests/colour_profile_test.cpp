// Embedded colour profiles converted to sRGB on load, against Pillow's
// ImageCms (the same lcms2) at perceptual intent. The profiles are made with
// lcms2 here; the CMYK one is Ghostscript's (libgs-common). Pillow writes
// the files with the profile embedded and converts them itself.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "export/writers.h"
#include "formats/load_picture.h"
#include "import/colour_profile.h"
#include "import/decoders.h"
#include "tests/png_jpeg_support.h"
#include "tests/test_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

const char* const kCmykProfile = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

// Writes a picture of the mode (RGB, L or CMYK) in the format with the
// profile embedded (none when the profile argument is "-"), and Pillow's
// conversion of that file to sRGB (perceptual intent, 0) as raw RGB.
const char* const kFixtureScript = R"(
import io, sys
from PIL import Image, ImageCms
profile, mode, out, oracle = sys.argv[1:5]
w, h = 61, 37
im = Image.new(mode, (w, h))
px = im.load()
for y in range(h):
    for x in range(w):
        v = (x * 255 // (w - 1), y * 255 // (h - 1), (x * y * 7) % 256, (x + 3 * y) % 256)
        px[x, y] = v[0] if mode == 'L' else v[:len(mode)]
icc = open(profile, 'rb').read() if profile != '-' else None
options = {'icc_profile': icc} if icc else {}
if out.endswith('.jpg'):
    options['quality'] = 95
if out.endswith('.webp'):
    options['lossless'] = True
im.save(out, **options)
saved = Image.open(out)
try:
    source = ImageCms.ImageCmsProfile(io.BytesIO(saved.info['icc_profile']))
    saved = ImageCms.profileToProfile(saved, source, ImageCms.createProfile('sRGB'),
                                      renderingIntent=0, outputMode='RGB')
except (KeyError, OSError, ImageCms.PyCMSError):
    pass  # no profile, or one ImageCms cannot use either: the pixels as they are
open(oracle, 'wb').write(saved.convert('RGB').tobytes())
)";

// An lcms2 profile saved to a file; false when lcms2 could not make it.
bool SaveProfile(cmsHPROFILE profile, const std::filesystem::path& file)
{
    const bool saved = profile && cmsSaveProfileToFile(profile, file.c_str());
    if (profile)
        cmsCloseProfile(profile);
    return saved;
}

cmsHPROFILE RgbProfile(cmsCIExyY white, cmsCIExyYTRIPLE primaries, cmsToneCurve* curve)
{
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    return profile;
}

cmsToneCurve* SrgbCurve()
{
    const cmsFloat64Number parameters[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    return cmsBuildParametricToneCurve(nullptr, 4, parameters);
}

// The wide-gamut spaces of cameras and screens, and a grey of gamma 1.8.
bool MakeProfiles(const test::TempDir& dir)
{
    const cmsCIExyY d65{0.3127, 0.3290, 1.0};
    const cmsCIExyY d50{0.3457, 0.3585, 1.0};
    cmsToneCurve* grey = cmsBuildGamma(nullptr, 1.8);
    cmsHPROFILE greyProfile = cmsCreateGrayProfile(&d50, grey);
    cmsFreeToneCurve(grey);
    return SaveProfile(RgbProfile(d65, {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}},
                                  cmsBuildGamma(nullptr, 563.0 / 256.0)),
                       dir.File("adobe-rgb.icc")) &&
           SaveProfile(RgbProfile(d65, {{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}}, SrgbCurve()),
                       dir.File("display-p3.icc")) &&
           SaveProfile(RgbProfile(d50, {{0.7347, 0.2653, 1}, {0.1596, 0.8404, 1}, {0.0366, 0.0001, 1}},
                                  cmsBuildGamma(nullptr, 1.8)),
                       dir.File("prophoto.icc")) &&
           SaveProfile(cmsCreate_sRGBProfile(), dir.File("srgb.icc")) &&
           SaveProfile(greyProfile, dir.File("grey-1.8.icc"));
}

class ColourProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        python_ = pngjpeg::PillowPython();
        if (python_.empty())
            GTEST_SKIP() << "Pillow is not installed";
        test::WriteFile(dir_.File("fixture.py"), Bytes(kFixtureScript, kFixtureScript + std::strlen(kFixtureScript)));
        ASSERT_TRUE(MakeProfiles(dir_));
    }

    // Makes the file and returns Pillow's sRGB pixels of it.
    Bytes Make(const std::string& profile, const std::string& mode, const std::string& name)
    {
        const std::string profilePath = profile == "-" ? "-" : profile.front() == '/' ? profile : File(profile);
        const std::string oracle = File(name + ".oracle");
        EXPECT_EQ(test::Run(python_ + " " + test::Quoted(File("fixture.py")) + " " + test::Quoted(profilePath) + " " +
                            mode + " " + test::Quoted(File(name)) + " " + test::Quoted(oracle)),
                  0)
            << name;
        return test::ReadFile(oracle);
    }

    std::string File(const std::string& name) const { return dir_.File(name).string(); }

    std::string python_;
    test::TempDir dir_;
};

struct ConvertedCase {
    const char* profile;
    const char* mode;
    const char* file;
};

// Each file's pixels as loaded against Pillow's conversion: within 2.
TEST_F(ColourProfileTest, ConvertsLikeImageCms)
{
    const ConvertedCase cases[] = {
        {"adobe-rgb.icc", "RGB", "adobe.jpg"},    {"adobe-rgb.icc", "RGB", "adobe.png"},
        {"adobe-rgb.icc", "RGB", "adobe.webp"},   {"display-p3.icc", "RGB", "p3.jpg"},
        {"display-p3.icc", "RGB", "p3.png"},      {"display-p3.icc", "RGB", "p3.webp"},
        {"prophoto.icc", "RGB", "prophoto.jpg"},  {"prophoto.icc", "RGB", "prophoto.png"},
        {"prophoto.icc", "RGB", "prophoto.webp"}, {"grey-1.8.icc", "L", "grey.jpg"},
        {"grey-1.8.icc", "L", "grey.png"},        {"adobe-rgb.icc", "RGB", "adobe.tif"},
        {"grey-1.8.icc", "L", "grey.tif"},
    };
    for (const ConvertedCase& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes want = Make(c.profile, c.mode, c.file);
        const DecodeResult loaded = LoadPicture(File(c.file));
        ASSERT_TRUE(loaded.ok()) << loaded.reason;
        EXPECT_TRUE(loaded.warnings.empty());
        EXPECT_LE(pngjpeg::MaxDifference(pngjpeg::PictureRgb(loaded.picture), want), 2);
        // The profile made a difference the comparison could see.
        const Bytes plain = Make("-", c.mode, std::string("plain-") + c.file);
        EXPECT_GT(pngjpeg::MaxDifference(plain, want), 4);
        if (std::string(c.mode) == "L") {
            ASSERT_EQ(loaded.picture.bitCount(), 8u);
            for (unsigned i = 0; i < 256; ++i)
                ASSERT_EQ(loaded.picture.colors[i], (RGB2{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0}));
        }
    }
}

// The newer formats' tools keep a PNG's profile in a lossless file: JPEG XL
// as its colour space, AVIF in its colour box. Each loads as Pillow converts the PNG.
TEST_F(ColourProfileTest, LosslessCodecsKeepTheProfile)
{
    const Bytes want = Make("display-p3.icc", "RGB", "p3-source.png");
    const struct {
        const char* tool;
        const char* command;
        const char* file;
    } cases[] = {
        {"cjxl", "cjxl -d 0 %IN %OUT", "p3.jxl"},
        {"avifenc", "avifenc -l %IN %OUT", "p3.avif"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        if (!pngjpeg::HaveTool(c.tool))
            continue;
        const std::string command =
            pngjpeg::Substitute(pngjpeg::Substitute(c.command, "%IN", test::Quoted(File("p3-source.png"))), "%OUT",
                                test::Quoted(File(c.file)));
        ASSERT_EQ(test::Run(command + " >/dev/null 2>&1"), 0) << command;
        const DecodeResult loaded = LoadPicture(File(c.file));
        ASSERT_TRUE(loaded.ok()) << loaded.reason;
        EXPECT_TRUE(loaded.warnings.empty());
        EXPECT_LE(pngjpeg::MaxDifference(pngjpeg::PictureRgb(loaded.picture), want), 2);
    }
}

TEST_F(ColourProfileTest, CmykThroughItsProfile)
{
    if (!std::filesystem::exists(kCmykProfile))
        GTEST_SKIP() << "no CMYK profile: " << kCmykProfile << " comes with libgs-common";
    for (const char* file : {"cmyk.jpg", "cmyk.tif"}) {
        SCOPED_TRACE(file);
        const Bytes want = Make(kCmykProfile, "CMYK", file);
        const DecodeResult loaded = LoadPicture(File(file));
        ASSERT_TRUE(loaded.ok()) << loaded.reason;
        EXPECT_TRUE(loaded.warnings.empty());
        EXPECT_LE(pngjpeg::MaxDifference(pngjpeg::PictureRgb(loaded.picture), want), 2);
    }
}

// A file tagged with sRGB's own profile shows exactly as the untagged one does.
TEST_F(ColourProfileTest, SrgbTaggedFilesUnchanged)
{
    for (const char* extension : {".jpg", ".png", ".webp"}) {
        SCOPED_TRACE(extension);
        Make("srgb.icc", "RGB", std::string("tagged") + extension);
        Make("-", "RGB", std::string("untagged") + extension);
        const DecodeResult tagged = LoadPicture(File(std::string("tagged") + extension));
        const DecodeResult untagged = LoadPicture(File(std::string("untagged") + extension));
        ASSERT_TRUE(tagged.ok() && untagged.ok());
        EXPECT_EQ(pngjpeg::PictureRgb(tagged.picture), pngjpeg::PictureRgb(untagged.picture));
    }
}

// Profiles that cannot be used: the picture loads as if sRGB, with one warning.
TEST_F(ColourProfileTest, UnusableProfileIsIgnoredWithAWarning)
{
    Bytes broken = test::ReadFile(dir_.File("adobe-rgb.icc"));
    ASSERT_GT(broken.size(), 200u);
    std::fill(broken.begin() + 128, broken.end(), std::uint8_t{0xA5});  // the tag table and tags
    test::WriteFile(dir_.File("broken.icc"), broken);
    test::WriteFile(dir_.File("garbage.icc"), Bytes(300, 0x41));
    const struct {
        const char* profile;
        const char* mode;
        const char* file;
        const char* reason;
    } cases[] = {
        {"broken.icc", "RGB", "broken.jpg", "the profile cannot be read"},
        {"garbage.icc", "RGB", "garbage.jpg", "the profile cannot be read"},
        {"garbage.icc", "RGB", "garbage.webp", "the profile cannot be read"},
        {"adobe-rgb.icc", "L", "rgb-on-grey.jpg", "a profile for RGB on grey pixels"},
        {"grey-1.8.icc", "RGB", "grey-on-rgb.jpg", "a profile for grey on RGB pixels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Make(c.profile, c.mode, c.file);
        const std::string plainName = std::string("plain-") + c.file;
        const Bytes plain = Make("-", c.mode, plainName);
        const DecodeResult loaded = LoadPicture(File(c.file));
        ASSERT_TRUE(loaded.ok()) << loaded.reason;
        ASSERT_EQ(loaded.warnings.size(), 1u);
        EXPECT_EQ(loaded.warnings[0].rfind(std::string(kIgnoringProfile) + c.reason, 0), 0u) << loaded.warnings[0];
        EXPECT_EQ(pngjpeg::PictureRgb(loaded.picture), pngjpeg::PictureRgb(LoadPicture(File(plainName)).picture));

        // The converter says so in one line, and converts.
        std::string output;
        const int status = test::Run(std::string(LUMY_CONVERT_PATH) + " " + test::Quoted(File(c.file)) + " " +
                                         test::Quoted(File(std::string(c.file) + ".bmp")) + " 2>&1",
                                     &output);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(output, "lumy-convert: " + loaded.warnings[0] + "\n");
    }
}

// JPEG APP2 segments: "ICC_PROFILE", 0, number, count, then the part.
Bytes IccSegment(const Bytes& profile, std::size_t begin, std::size_t end, int number, int count)
{
    const std::size_t length = 2 + 14 + (end - begin);
    std::string head = "\xFF\xE2";
    head += static_cast<char>(length >> 8);
    head += static_cast<char>(length & 0xFF);
    head.append("ICC_PROFILE", 12);  // with its zero
    head += static_cast<char>(number);
    head += static_cast<char>(count);
    Bytes segment(head.begin(), head.end());
    segment.insert(segment.end(), profile.begin() + static_cast<std::ptrdiff_t>(begin),
                   profile.begin() + static_cast<std::ptrdiff_t>(end));
    return segment;
}

// A profile in several segments is joined by their numbers, whatever their
// order in the file; a missing or repeated segment leaves the profile out.
TEST_F(ColourProfileTest, JpegProfileInSegments)
{
    const Bytes want = Make("display-p3.icc", "RGB", "whole.jpg");
    Make("-", "RGB", "bare.jpg");
    const Bytes bare = test::ReadFile(dir_.File("bare.jpg"));
    const Bytes profile = test::ReadFile(dir_.File("display-p3.icc"));
    const std::size_t third = profile.size() / 3;
    const Bytes parts[3] = {IccSegment(profile, 0, third, 1, 3), IccSegment(profile, third, 2 * third, 2, 3),
                            IccSegment(profile, 2 * third, profile.size(), 3, 3)};
    const struct {
        const char* name;
        std::vector<int> order;
        bool converted;
    } cases[] = {
        {"in order", {0, 1, 2}, true},
        {"out of order", {2, 0, 1}, true},
        {"one missing", {0, 2}, false},
        {"one repeated", {0, 1, 1, 2}, false},
    };
    const Bytes unconverted = pngjpeg::PictureRgb(DecodeJpeg(bare).picture);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file(bare.begin(), bare.begin() + 2);  // SOI
        for (int part : c.order)
            file.insert(file.end(), parts[part].begin(), parts[part].end());
        file.insert(file.end(), bare.begin() + 2, bare.end());
        const DecodeResult loaded = DecodeJpeg(file);
        ASSERT_TRUE(loaded.ok()) << loaded.reason;
        const Bytes rgb = pngjpeg::PictureRgb(loaded.picture);
        if (c.converted) {
            EXPECT_TRUE(loaded.warnings.empty());
            EXPECT_LE(pngjpeg::MaxDifference(rgb, want), 2);
        } else {
            EXPECT_EQ(loaded.warnings.size(), 1u);
            EXPECT_EQ(rgb, unconverted);
        }
    }
}

// Levels to try on each channel: every one near black, where the curves
// are steepest, and a spread above.
std::vector<std::uint8_t> TestLevels()
{
    std::vector<std::uint8_t> levels;
    for (unsigned v = 0; v < 256; v += v < 24 ? 1 : 7)
        levels.push_back(static_cast<std::uint8_t>(v));
    levels.push_back(255);
    return levels;
}

// The quick conversion of profiles of three curves and a matrix against
// lcms2's own transform (perceptual intent, default flags, as ImageCms
// makes it) over a cube of colours, the steep linear curve among them.
TEST(MatrixShaperProfiles, MatchLcms2OverACubeOfColours)
{
    const std::vector<std::uint8_t> levels = TestLevels();
    const auto n = static_cast<std::uint32_t>(levels.size());
    const struct {
        const char* name;
        Chromaticities chromaticities;
        TransferCurve transfer;
    } cases[] = {
        {"Adobe RGB", {0.64, 0.33, 0.21, 0.71, 0.15, 0.06, 0.3127, 0.3290}, TransferCurve::Gamma22},
        {"Display P3", {0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.3127, 0.3290}, TransferCurve::Srgb},
        {"ProPhoto", {0.7347, 0.2653, 0.1596, 0.8404, 0.0366, 0.0001, 0.3457, 0.3585}, TransferCurve::Gamma28},
        {"BT.2020 linear", {0.708, 0.292, 0.170, 0.797, 0.131, 0.046, 0.3127, 0.3290}, TransferCurve::Linear},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes profile = MakeProfile(c.chromaticities, c.transfer, PixelColours::Colour);
        ASSERT_FALSE(profile.empty());
        Picture picture;
        ASSERT_TRUE(MakePicture(n * n, n, 24, 0, &picture));
        for (std::uint32_t y = 0; y < n; ++y)
            for (std::uint32_t x = 0; x < n * n; ++x) {
                std::uint8_t* pixel = picture.Row(y) + 3 * x;
                pixel[0] = levels[x % n];
                pixel[1] = levels[x / n];
                pixel[2] = levels[y];
            }
        Picture expected;
        ASSERT_TRUE(CopyPicture(picture.View(), &expected));
        cmsHPROFILE source = cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        cmsHTRANSFORM transform = cmsCreateTransform(source, TYPE_BGR_8, srgb, TYPE_BGR_8, INTENT_PERCEPTUAL, 0);
        ASSERT_NE(transform, nullptr);
        for (std::uint32_t y = 0; y < n; ++y)
            cmsDoTransform(transform, expected.Row(y), expected.Row(y), n * n);
        cmsDeleteTransform(transform);
        cmsCloseProfile(srgb);
        cmsCloseProfile(source);

        ASSERT_EQ(ConvertToSrgb(profile, PixelColours::Colour, &picture), "");
        EXPECT_LE(pngjpeg::MaxDifference(pngjpeg::PictureRgb(picture), pngjpeg::PictureRgb(expected)), 1);
    }
}

// A colour space stated by primaries and a curve (AVIF, HEIF) against the
// same space as an ICC profile made by lcms2.
TEST(DescribedColourSpace, ConvertsLikeItsProfile)
{
    Picture picture;
    ASSERT_TRUE(MakePicture(16, 16, 24, 0, &picture));
    for (std::uint32_t y = 0; y < 16; ++y)
        for (std::uint32_t x = 0; x < 16 * 3; ++x)
            picture.Row(y)[x] = static_cast<std::uint8_t>(x * 5 + y * 11);
    Picture expected;
    ASSERT_TRUE(CopyPicture(picture.View(), &expected));
    const Chromaticities p3{0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.3127, 0.3290};
    const Bytes profile = MakeProfile(p3, TransferCurve::Srgb, PixelColours::Colour);
    ASSERT_FALSE(profile.empty());
    ASSERT_EQ(ConvertToSrgb(profile, PixelColours::Colour, &expected), "");

    std::vector<std::string> warnings;
    ConvertDescribedToSrgb(p3, 13, PixelColours::Colour, &picture, &warnings);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(pngjpeg::PictureRgb(picture), pngjpeg::PictureRgb(expected));

    // sRGB's own primaries and curve: nothing to do. PQ: not supported.
    Picture untouched;
    ASSERT_TRUE(CopyPicture(picture.View(), &untouched));
    ConvertDescribedToSrgb(Chromaticities{}, 1, PixelColours::Colour, &untouched, &warnings);
    ConvertDescribedToSrgb(p3, 16, PixelColours::Colour, &untouched, &warnings);
    EXPECT_EQ(pngjpeg::PictureRgb(untouched), pngjpeg::PictureRgb(picture));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], std::string(kIgnoringProfile) + "transfer characteristics 16 not supported");
}

// Every PNG written says its pixels are sRGB, at perceptual intent.
TEST(PngWriterColour, WritesAnSrgbChunk)
{
    test::TempDir dir;
    Picture picture;
    ASSERT_TRUE(MakePicture(3, 2, 24, 0, &picture));
    const std::string path = dir.File("out.png").string();
    ASSERT_EQ(WritePicture(picture.View(), path, FORMAT_PNG), kSaveOk);
    const Bytes file = test::ReadFile(path);
    const Bytes chunk = {0, 0, 0, 1, 's', 'R', 'G', 'B', 0};
    EXPECT_NE(std::search(file.begin(), file.end(), chunk.begin(), chunk.end()), file.end());
}

}  // namespace
