// AVIF: files made by avifenc against avifdec's decode (turned and mirrored
// by ImageMagick where the file says so), hostile files refused with
// libavif's reason, and our files read back exactly (lossless) or closely
// by avifdec, ImageMagick and the reader.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "export/writers.h"
#include "formats/detect_format.h"
#include "formats/format_table.h"
#include "import/decoders.h"
#include "import/signatures.h"
#include "tests/codec_oracles.h"
#include "tests/iso_bmff_fixtures.h"
#include "tests/png_jpeg_support.h"
#include "tests/test_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using codec::MeanDifference;
using isobmff_test::ExpectOracleDecode;
using isobmff_test::FindBox;
using isobmff_test::ImageMagickRgb;
using isobmff_test::SetBoxField;
using pngjpeg::MaxDifference;
using pngjpeg::PictureRgb;
using pngjpeg::Substitute;

// Each test gets its own TempDir. The sources, the encoded files and the tools' decodes all live
// in that folder, and command lines reach it through the %D placeholder.
class AvifTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every case shells out to the encoder and decoder, so without them the test is skipped
        // rather than failed.
        if (!isobmff_test::HaveTools({"avifenc", "avifdec"}))
            GTEST_SKIP() << "avifenc, avifdec or ImageMagick is not installed";
    }

    // The source pictures of the cases, 37 x 23 so that 4:2:0 has odd edges.
    std::string MakeSources()
    {
        // The fixed seed makes plasma draw the same pixels on every run, so the encodes and the
        // expected decodes can be repeated.
        const std::string im = test::ImageMagick();
        const std::string plasma = im + " -seed 5 -size 37x23 plasma:fractal ";
        // The same plasma is drawn, and a 37 x 23 gradient is laid over it as its opacity. This
        // gives an alpha channel that changes across the picture instead of a flat one.
        const std::string alpha = plasma + "\\( -size 37x23 gradient: \\) -alpha off -compose copy_opacity -composite ";
        test::Run(plasma + "-depth 8 " + test::Quoted(dir_.File("rgb8.png").string()));
        // The 16-bit copies feed the 10- and 12-bit encodes, so that the extra bits come from the
        // source rather than being padded from 8.
        test::Run(plasma + "-depth 16 " + test::Quoted(dir_.File("rgb16.png").string()));
        test::Run(alpha + "-depth 8 " + test::Quoted(dir_.File("rgba8.png").string()));
        test::Run(alpha + "-depth 16 " + test::Quoted(dir_.File("rgba16.png").string()));
        return dir_.path().string();
    }

    // Runs avifenc at speed 10 with the given arguments, after %D is replaced by the folder. The
    // file is written under the given name in the same folder, and stdout is thrown away. A
    // failing exit status is only an EXPECT, so callers assert on the bytes that come back.
    Bytes Encode(const std::string& arguments, const std::string& name)
    {
        const auto path = dir_.File(name);
        const std::string command = "avifenc -s 10 " + Substitute(arguments, "%D", dir_.path().string()) + " " +
                                    test::Quoted(path.string()) + " >/dev/null";
        EXPECT_EQ(test::Run(command), 0) << command;
        return test::ReadFile(path);
    }

    test::TempDir dir_;
};

struct ReadCase {
    const char* name;
    const char* arguments;  // avifenc's, %D the folder of the sources
    const char* turn;       // ImageMagick's operators for irot and imir on avifdec's decode
    // This is the depth DecodeAvif must report. It is 24 for colour at every coded depth, 10 and
    // 12 bits included, and 8 for 4:0:0, even when alpha is present.
    std::uint32_t bitCount;
};

TEST_F(AvifTest, MainVariantsMatchAvifdec)
{
    MakeSources();
    // avifenc's --irot n turns the picture n quarter turns anticlockwise, so 1 is undone in the
    // comparison by -rotate -90. --imir 0 maps to -flip and 1 to -flop. When both are set, the
    // turn comes before the mirror, in the same order as the operators.
    const ReadCase cases[] = {
        {"8-bit 4:2:0", "-y 420 %D/rgb8.png", "", 24},
        {"8-bit 4:4:4", "-y 444 %D/rgb8.png", "", 24},
        {"10-bit 4:2:0", "-y 420 -d 10 %D/rgb16.png", "", 24},
        {"10-bit 4:4:4", "-y 444 -d 10 %D/rgb16.png", "", 24},
        {"12-bit 4:2:2", "-y 422 -d 12 %D/rgb16.png", "", 24},
        {"limited range", "-y 420 -r limited %D/rgb8.png", "", 24},
        {"monochrome 8-bit", "-y 400 %D/rgb8.png", "", 8},
        {"monochrome 10-bit", "-y 400 -d 10 %D/rgb16.png", "", 8},
        {"lossless", "-l %D/rgb8.png", "", 24},
        {"alpha 8-bit", "%D/rgba8.png", "", 24},
        {"alpha 10-bit", "-d 10 %D/rgba16.png", "", 24},
        {"monochrome with alpha", "-y 400 %D/rgba8.png", "", 8},
        {"a quarter turn", "--irot 1 %D/rgb8.png", "-rotate -90", 24},
        {"half a turn", "--irot 2 %D/rgb8.png", "-rotate 180", 24},
        {"three quarters", "--irot 3 %D/rgb8.png", "-rotate 90", 24},
        {"mirrored top to bottom", "--imir 0 %D/rgb8.png", "-flip", 24},
        {"mirrored left to right", "--imir 1 %D/rgb8.png", "-flop", 24},
        {"turned then mirrored", "--irot 1 --imir 0 %D/rgb8.png", "-rotate -90 -flip", 24},
        {"turned then mirrored across", "--irot 3 --imir 1 %D/rgb8.png", "-rotate 90 -flop", 24},
        {"sequence", "--fps 5 %D/rgb8.png %D/rgba8.png", "", 24},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The file name is the case name with its spaces replaced, so "8-bit 4:2:0" becomes
        // "8-bit-4:2:0.avif".
        const std::string name = Substitute(c.name, " ", "-") + ".avif";
        const Bytes file = Encode(c.arguments, name);
        ASSERT_FALSE(file.empty());
        // Detection must recognise every variant from its bytes, the two-frame sequence included.
        EXPECT_EQ(DetectFormatFromBytes(file), FORMAT_AVIF);

        const DecodeResult result = DecodeAvif(file);
        ASSERT_TRUE(result.ok()) << result.reason;
        EXPECT_EQ(result.formatName, "AVIF");
        EXPECT_EQ(result.picture.bitCount(), c.bitCount);

        // avifdec writes the coded pixels (16-bit PNG above 8 bits) and ignores irot and imir.
        ExpectOracleDecode(result.picture, "avifdec", dir_.File(name), c.turn);
    }
}

// avifenc's -g 2x2 splits the 256 x 128 picture into four 128 x 64 tiles. Finding a grid box shows
// the file really is tiled, so the reader has to join the tiles rather than return only the first
// one.
TEST_F(AvifTest, AGridIsReadWhole)
{
    test::Run(test::ImageMagick() + " -seed 5 -size 256x128 plasma:fractal -depth 8 " +
              test::Quoted(dir_.File("wide.png").string()));
    const Bytes file = Encode("-g 2x2 %D/wide.png", "grid.avif");
    ASSERT_NE(FindBox(file, "grid"), std::string::npos);
    const DecodeResult result = DecodeAvif(file);
    ASSERT_TRUE(result.ok()) << result.reason;
    ASSERT_EQ(test::Run("avifdec " + test::Quoted(dir_.File("grid.avif").string()) + " " +
                        test::Quoted(dir_.File("grid.png").string()) + " >/dev/null"),
              0);
    int width = 0;
    int height = 0;
    // ImageMagick reads avifdec's PNG and reports its size. The size must be the whole 256 x 128
    // grid, not one tile, before the pixels are compared.
    const Bytes expected = ImageMagickRgb(dir_.File("grid.png"), "", &width, &height);
    EXPECT_EQ(width, 256);
    EXPECT_EQ(height, 128);
    // The joined picture may differ from avifdec by at most 1 per sample. This allows for rounding
    // in the YUV to RGB step while still catching a tile placed wrongly.
    EXPECT_LE(MaxDifference(PictureRgb(result.picture), expected), 1);
}

TEST_F(AvifTest, HostileFilesAreRefusedWithAReason)
{
    MakeSources();
    const Bytes still = Encode("-y 420 %D/rgb8.png", "still.avif");
    // The two-frame sequence carries the sample tables (stsz, stts) that the later cases tamper
    // with. The still image has none.
    const Bytes sequence = Encode("--fps 5 %D/rgb8.png %D/rgba8.png", "sequence.avis");
    ASSERT_FALSE(still.empty());
    ASSERT_FALSE(sequence.empty());

    struct Hostile {
        const char* name;
        Bytes file;
    };
    std::vector<Hostile> cases;
    // The file is cut at four lengths, running from a cut inside the first boxes to one byte short
    // of the whole file.
    for (std::size_t keep : {std::size_t{12}, std::size_t{40}, still.size() / 2, still.size() - 1})
        cases.push_back({"truncated", Bytes(still.begin(), still.begin() + static_cast<std::ptrdiff_t>(keep))});
    // ispe: version and flags, then width and height.
    for (std::uint32_t side : {100000u, 0xFFFFFFFFu, 0u}) {
        Bytes giant = still;
        ASSERT_TRUE(SetBoxField(&giant, "ispe", 4, side));
        ASSERT_TRUE(SetBoxField(&giant, "ispe", 8, side));
        cases.push_back({"giant declared size", giant});
    }
    {
        Bytes bad = still;
        const std::size_t meta = FindBox(bad, "meta");
        ASSERT_NE(meta, std::string::npos);
        // Overwriting the size field at the box start declares about 4 GB for meta, which is far
        // past the end of the file.
        PutU32Be(bad.data() + meta, 0xFFFFFFF0u);  // the meta box's own size
        cases.push_back({"box larger than the file", bad});
    }
    {
        Bytes bad = still;
        const std::size_t av1c = FindBox(bad, "av1C");
        ASSERT_NE(av1c, std::string::npos);
        // FindBox returns the start of the box header, so av1c + 8 is the first payload byte. Four
        // payload bytes are set to 0xFF. The bound on bad.size() keeps the writes inside a file
        // that ends early.
        for (std::size_t i = av1c + 8; i < av1c + 12 && i < bad.size(); ++i)
            bad[i] = 0xFF;
        cases.push_back({"bad av1C", bad});
    }
    {
        Bytes bad = still;
        const std::size_t mdat = FindBox(bad, "mdat");
        ASSERT_NE(mdat, std::string::npos);
        // Each byte after the mdat header becomes its own index times 37, kept to 8 bits, so index
        // 10 gives 370 mod 256 = 114. The boxes still parse, and the AV1 decode itself has to
        // fail.
        for (std::size_t i = mdat + 8; i < bad.size(); ++i)
            bad[i] = static_cast<std::uint8_t>(i * 37);
        cases.push_back({"scrambled AV1 data", bad});
    }
    // stsz: version and flags, sample size, sample count.
    for (std::uint32_t size : {0u, 100u}) {
        Bytes giant = sequence;
        ASSERT_TRUE(SetBoxField(&giant, "stsz", 4, size));
        ASSERT_TRUE(SetBoxField(&giant, "stsz", 8, 0xFFFFFFF0u));
        cases.push_back({"sequence with a giant frame count (stsz)", giant});
    }
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodeResult result = DecodeAvif(c.file);
        EXPECT_FALSE(result.ok());
        EXPECT_FALSE(result.reason.empty());
    }

    // stts (version and flags, entry count, then the first entry's sample
    // count and duration) only times the frames stsz counts: a giant count
    // there leaves the first frame as it was.
    Bytes timed = sequence;
    // Offset 8 in stts is the sample count of the first entry. Decoding both files must give the
    // same first frame, byte for byte.
    ASSERT_TRUE(SetBoxField(&timed, "stts", 8, 0xFFFFFFF0u));
    const DecodeResult first = DecodeAvif(sequence);
    const DecodeResult stillFirst = DecodeAvif(timed);
    ASSERT_TRUE(first.ok()) << first.reason;
    ASSERT_TRUE(stillFirst.ok()) << stillFirst.reason;
    EXPECT_EQ(PictureRgb(stillFirst.picture), PictureRgb(first.picture));
}

TEST_F(AvifTest, AGiantDeclaredSizeIsRefusedBeforeDecoding)
{
    MakeSources();
    Bytes giant = Encode("-y 420 %D/rgb8.png", "still.avif");
    // 20000 × 20000 at 24 bits is 1.2 GB: within libavif's own limits, past ours.
    ASSERT_TRUE(SetBoxField(&giant, "ispe", 4, 20000));
    ASSERT_TRUE(SetBoxField(&giant, "ispe", 8, 20000));
    const DecodeResult result = DecodeAvif(giant);
    EXPECT_FALSE(result.ok());
    // The earlier hostile cases only need some reason. Here the reason must say "too large", so
    // the refusal has to come from the reader's own size check.
    EXPECT_NE(result.reason.find("too large"), std::string::npos) << result.reason;
}

// Pictures the writer is given, made from a 24-bit source.
enum class Source { Colour, GreyRamp, Palette4, Bilevel, Tiny };

// Derives each kind of writer input from the 24-bit picture. Tiny is 1 x 1 and takes the top-left
// pixel. GreyRamp is 8-bit with a 256-entry grey table. Palette4 is 4-bit with 16 coloured
// entries. Bilevel is 1-bit.
Picture MakeSource(Source kind, const Picture& colour)
{
    Picture picture;
    const std::uint32_t w = kind == Source::Tiny ? 1 : colour.width();
    const std::uint32_t h = kind == Source::Tiny ? 1 : colour.height();
    const std::uint32_t bits = kind == Source::GreyRamp   ? 8
                               : kind == Source::Palette4 ? 4
                               : kind == Source::Bilevel  ? 1
                                                          : 24;
    // Indexed depths get a full table of 2^bits entries, for example 16 at 4 bits. 24 bits gets no
    // table.
    const std::size_t colours = bits == 24 ? 0 : std::size_t{1} << bits;
    EXPECT_TRUE(MakePicture(w, h, bits, colours, &picture));
    for (std::size_t i = 0; i < colours; ++i) {
        // level spreads the entries evenly from 0 to 255. At 16 entries, entry 1 is 17 and entry
        // 15 is 255. RGB2 is blue, green, red, so Palette4's entry 15 is blue 240, green 255, red
        // 0.
        const auto level = static_cast<std::uint8_t>(i * 255 / (colours - 1));
        picture.colors[i] = kind == Source::Palette4 ? RGB2{static_cast<std::uint8_t>(i * 16), level,
                                                            static_cast<std::uint8_t>(255 - level), 0}
                                                     : RGB2{level, level, level, 0};
    }
    // The bilevel table holds white in entry 0 and black in entry 1. Set bits, which mark grey
    // below 128, therefore come out black.
    if (kind == Source::Bilevel)
        picture.colors = {RGB2{255, 255, 255, 0}, RGB2{0, 0, 0, 0}};
    for (std::uint32_t y = 0; y < h; ++y) {
        const std::uint8_t* in = colour.TopRow(y);
        std::uint8_t* out = picture.TopRow(y);
        for (std::uint32_t x = 0; x < w; ++x) {
            // The grey value is the plain mean of the three bytes, so 30, 60 and 90 give 60.
            const unsigned grey = (in[3 * x] + in[3 * x + 1] + in[3 * x + 2]) / 3;
            switch (bits) {
            case 24:
                for (int c = 0; c < 3; ++c)
                    out[3 * x + c] = in[3 * x + c];
                break;
            case 8:
                out[x] = static_cast<std::uint8_t>(grey);
                break;
            case 4:
                // Two pixels share each byte, the even x in the high nibble. Both keep the top
                // four bits of grey, so the index is grey / 16: grey 200 picks entry 12.
                out[x / 2] |= static_cast<std::uint8_t>(x % 2 ? grey >> 4 : grey & 0xF0);
                break;
            default:
                // Pixels are packed most significant bit first, so x = 0 goes to bit 7 and x = 9
                // goes to bit 6 of byte 1.
                out[x / 8] |= static_cast<std::uint8_t>((grey < 128) << (7 - x % 8));
                break;
            }
        }
    }
    return picture;
}

struct WriteCase {
    const char* name;
    Source source;
    bool lossless;
    int quality;
    std::uint32_t readBackBits;  // 8 for a file of 4:0:0
    int tolerance;               // largest difference to the source, per sample
};

TEST_F(AvifTest, SavedFilesReadBackInEveryDecoder)
{
    MakeSources();
    const DecodeResult colour = DecodePng(test::ReadFile(dir_.File("rgb8.png")));
    ASSERT_TRUE(colour.ok());
    // The lossless cases must come back with a difference of 0 after the palette is expanded to
    // RGB. Only the grey source comes back as 8 bits, while the palette and bilevel sources return
    // as 24. The lossy tolerances grow as quality drops, from 16 up to 96.
    const WriteCase cases[] = {
        {"colour lossless", Source::Colour, true, 90, 24, 0},    {"grey lossless", Source::GreyRamp, true, 90, 8, 0},
        {"palette lossless", Source::Palette4, true, 90, 24, 0}, {"bilevel lossless", Source::Bilevel, true, 90, 24, 0},
        {"one pixel lossless", Source::Tiny, true, 90, 24, 0},   {"colour at 90", Source::Colour, false, 90, 24, 64},
        {"grey at 90", Source::GreyRamp, false, 90, 8, 32},      {"palette at 50", Source::Palette4, false, 50, 24, 96},
        {"one pixel at 90", Source::Tiny, false, 90, 24, 16},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture source = MakeSource(c.source, colour.picture);
        // The source is compared as expanded RGB, so indexed sources are judged by their table
        // colours and not by their indices.
        const Bytes sourceRgb = PictureRgb(source);
        const auto path = dir_.File(Substitute(c.name, " ", "-") + ".avif");
        ASSERT_EQ(WriteAvif(source.View(), path.string(), c.quality, c.lossless), kSaveOk);

        const DecodeResult ours = DecodeAvif(test::ReadFile(path));
        ASSERT_TRUE(ours.ok()) << ours.reason;
        EXPECT_EQ(ours.picture.bitCount(), c.readBackBits);
        const Bytes oursRgb = PictureRgb(ours.picture);
        EXPECT_LE(MaxDifference(oursRgb, sourceRgb), c.tolerance);

        ASSERT_EQ(test::Run("avifdec " + test::Quoted(path.string()) + " " + test::Quoted(path.string() + ".png") +
                            " >/dev/null"),
                  0);
        int width = 0;
        int height = 0;
        // avifdec's PNG must equal our decode exactly. Our YUV to RGB conversion therefore has to
        // match libavif's, not merely come close to it.
        EXPECT_EQ(ImageMagickRgb(path.string() + ".png", "", &width, &height), oursRgb) << "avifdec";
        // ImageMagick reads AVIF through libheif, which (in 1.15) upsamples 4:2:0
        // chroma by nearest neighbour and takes the identity matrix for
        // BT.601: it reads avifenc's files with the same differences. It must
        // read the file, at its size, with colours close to ours.
        const Bytes magick = ImageMagickRgb(path, "", &width, &height);
        EXPECT_EQ(width, static_cast<int>(ours.picture.width())) << "ImageMagick";
        EXPECT_EQ(height, static_cast<int>(ours.picture.height())) << "ImageMagick";
        // A mean difference of at most 12 per sample leaves room for the way ImageMagick reads
        // these files, while still catching a wrong size, swapped channels or a broken decode.
        EXPECT_LE(MeanDifference(magick, oursRgb), 12.0) << "ImageMagick";
    }
}

TEST_F(AvifTest, LowerQualityMakesSmallerFiles)
{
    MakeSources();
    const DecodeResult colour = DecodePng(test::ReadFile(dir_.File("rgb8.png")));
    ASSERT_TRUE(colour.ok());
    // previous starts at 0, so the first file only has to be non-empty. Each later quality must
    // then give a strictly larger file than the one before.
    std::uintmax_t previous = 0;
    for (int quality : {20, 60, 95}) {
        const auto path = dir_.File("q" + std::to_string(quality) + ".avif");
        ASSERT_EQ(WriteAvif(colour.picture.View(), path.string(), quality, false), kSaveOk);
        EXPECT_GT(std::filesystem::file_size(path), previous) << quality;
        previous = std::filesystem::file_size(path);
    }
}

TEST_F(AvifTest, ConverterWritesAndReadsAvif)
{
    MakeSources();
    const std::string convert = LUMY_CONVERT_PATH;
    const auto png = dir_.File("rgb8.png").string();
    const auto byExtension = dir_.File("by-extension.avif").string();
    const auto byName = dir_.File("by-name.out").string();
    const auto bmp = dir_.File("back.bmp").string();
    // The lossless write names its format only through the .avif extension. The second write uses
    // -f avif with a .out name, so detection must find AVIF from the bytes alone.
    ASSERT_EQ(test::Run(convert + " --lossless " + test::Quoted(png) + " " + test::Quoted(byExtension)), 0);
    ASSERT_EQ(test::Run(convert + " -f avif --quality 40 " + test::Quoted(png) + " " + test::Quoted(byName)), 0);
    EXPECT_EQ(DetectFormatFromBytes(test::ReadFile(byName)), FORMAT_AVIF);
    std::string info;
    ASSERT_EQ(test::Run(convert + " --info " + test::Quoted(byExtension), &info), 0);
    EXPECT_NE(info.find("AVIF"), std::string::npos) << info;
    // Converting the lossless file back to a BMP must reproduce the source PNG's pixels exactly.
    ASSERT_EQ(test::Run(convert + " -f win-bmp " + test::Quoted(byExtension) + " " + test::Quoted(bmp)), 0);
    int width = 0;
    int height = 0;
    EXPECT_EQ(test::PeerRgb(bmp, &width, &height), test::PeerRgb(png, &width, &height));
    std::string refusal;
    const Bytes whole = test::ReadFile(byExtension);
    // Only the first 60 bytes are kept. The converter must exit with status 1 and print its
    // prefixed message, which the 2>&1 merges into the captured output.
    test::WriteFile(dir_.File("cut.avif"), Bytes(whole.begin(), whole.begin() + 60));
    EXPECT_EQ(test::Run(convert + " --info " + test::Quoted(dir_.File("cut.avif").string()) + " 2>&1", &refusal), 1);
    EXPECT_NE(refusal.find("lumy-convert: "), std::string::npos) << refusal;
}

TEST(AvifDetectionTest, BrandsDecide)
{
    // ftyp: size, "ftyp", major brand, minor version, compatible brands.
    const auto ftyp = [](const char* major, std::vector<const char*> compatible) {
        // The box size is 16 plus 4 per compatible brand, so two brands give 24. Every brand is
        // assumed to be four characters long.
        Bytes box(8, 0);
        PutU32Be(box.data(), static_cast<std::uint32_t>(16 + 4 * compatible.size()));
        std::memcpy(box.data() + 4, "ftyp", 4);
        box.insert(box.end(), major, major + 4);
        box.insert(box.end(), 4, 0);  // minor version
        for (const char* brand : compatible)
            box.insert(box.end(), brand, brand + 4);
        return box;
    };
    struct Case {
        const char* name;
        Bytes head;
        bool avif;
    };
    Bytes cutCompatible = ftyp("mif1", {"miaf", "avif"});
    // Removing 2 bytes leaves the declared size at 24 while only 22 bytes are present. The
    // trailing "avif" is therefore incomplete and must not count.
    cutCompatible.resize(cutCompatible.size() - 2);
    const Case cases[] = {
        {"major avif", ftyp("avif", {"mif1", "miaf"}), true},
        {"major avis", ftyp("avis", {"msf1", "miaf"}), true},
        {"compatible avif", ftyp("mif1", {"miaf", "avif"}), true},
        {"compatible brand past the head", cutCompatible, false},
        {"no AVIF brand", ftyp("mif1", {"miaf", "MA1B"}), false},
        {"brand outside the box",
         [&] {
             // The appended "avif" lies after a box that declares 20 bytes, so a brand found
             // outside the box's own size must not count.
             Bytes b = ftyp("mif1", {"miaf"});
             const Bytes next = {'a', 'v', 'i', 'f'};
             b.insert(b.end(), next.begin(), next.end());
             return b;
         }(),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(signatures::IsAvif(c.head), c.avif);
        // DetectFormatFromBytes is checked only for the positive cases.
        if (c.avif) {
            EXPECT_EQ(DetectFormatFromBytes(c.head), FORMAT_AVIF);
        }
    }
}

}  // namespace
