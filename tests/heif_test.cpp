// HEIF: files made by heif-enc, and by libheif's own encoder where heif-enc
// has no option (turned, mirrored, monochrome), against heif-convert's decode
// (ImageMagick 6's own HEIC coder neither turns nor composites as libheif
// does, so it only converts heif-convert's PNG); hostile files refused with libheif's reason; detection
// by brand and by the primary item's coding.
#include <gtest/gtest.h>
#include <libheif/heif.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "formats/detect_format.h"
#include "import/decoders.h"
#include "import/signatures.h"
#include "tests/iso_bmff_fixtures.h"
#include "tests/png_jpeg_support.h"
#include "tests/test_support.h"

// x265, which libheif's encoder runs for the fixtures made here, keeps a few
// blocks to the end of the process; LeakSanitizer reads this list when the
// sanitizer build runs the tests.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libx265\n";
}

namespace {

using Bytes = std::vector<std::uint8_t>;
using isobmff_test::ExpectOracleDecode;
using isobmff_test::FindBox;
using isobmff_test::ImageMagickRgb;
using isobmff_test::SetBoxField;
using pngjpeg::MaxDifference;
using pngjpeg::PictureRgb;
using pngjpeg::Substitute;

// A picture coded by libheif's HEVC encoder: colour or monochrome, with the
// orientation written as irot and imir. False when libheif cannot.
bool EncodeWithLibheif(const Bytes& rgb, int width, int height, bool monochrome, heif_orientation orientation,
                       const std::string& path)
{
    heif_encoder* encoder = nullptr;
    heif_context* context = heif_context_alloc();
    bool ok = heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok;
    heif_image* image = nullptr;
    if (ok) {
        heif_encoder_set_lossy_quality(encoder, 90);
        ok = heif_image_create(width, height, monochrome ? heif_colorspace_monochrome : heif_colorspace_RGB,
                               monochrome ? heif_chroma_monochrome : heif_chroma_interleaved_RGB, &image)
                 .code == heif_error_Ok;
    }
    const heif_channel channel = monochrome ? heif_channel_Y : heif_channel_interleaved;
    ok = ok && heif_image_add_plane(image, channel, width, height, 8).code == heif_error_Ok;
    if (ok) {
        int stride = 0;
        std::uint8_t* plane = heif_image_get_plane(image, channel, &stride);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* in = rgb.data() + 3 * (std::size_t{static_cast<unsigned>(y)} * width + x);
                if (monochrome)
                    plane[y * stride + x] = in[1];
                else
                    std::memcpy(plane + y * stride + 3 * x, in, 3);
            }
        heif_encoding_options* options = heif_encoding_options_alloc();
        options->image_orientation = orientation;
        ok = heif_context_encode_image(context, image, encoder, options, nullptr).code == heif_error_Ok &&
             heif_context_write_to_file(context, path.c_str()).code == heif_error_Ok;
        heif_encoding_options_free(options);
    }
    if (image)
        heif_image_release(image);
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(context);
    return ok;
}

class HeifTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!isobmff_test::HaveTools({"heif-enc", "heif-convert", "avifenc"}))
            GTEST_SKIP() << "heif-enc, heif-convert, avifenc or ImageMagick is not installed";
        std::string encoders;
        test::Run("heif-enc --list-encoders", &encoders);
        if (encoders.find("HEIC encoders:\n-") == std::string::npos)
            GTEST_SKIP() << "libheif has no HEVC encoder here";
        const std::string plasma = test::ImageMagick() + " -seed 5 -size 37x23 plasma:fractal ";
        const std::string alpha = plasma + "\\( -size 37x23 gradient: \\) -alpha off -compose copy_opacity -composite ";
        test::Run(plasma + "-depth 8 " + test::Quoted(dir_.File("rgb8.png").string()));
        test::Run(plasma + "-depth 16 " + test::Quoted(dir_.File("rgb16.png").string()));
        test::Run(alpha + "-depth 8 " + test::Quoted(dir_.File("rgba8.png").string()));
        test::Run(test::ImageMagick() + " -seed 5 -size 256x128 plasma:fractal -depth 8 " +
                  test::Quoted(dir_.File("wide.png").string()));
    }

    // The file's bytes after a command (%D the folder, %O the file) made it.
    Bytes Make(const std::string& command, const std::string& name)
    {
        const auto path = dir_.File(name);
        std::string line = Substitute(command, "%D", dir_.path().string());
        line = Substitute(line, "%O", test::Quoted(path.string())) + " >/dev/null";
        EXPECT_EQ(test::Run(line), 0) << line;
        return test::ReadFile(path);
    }

    test::TempDir dir_;
};

struct ReadCase {
    const char* name;
    const char* command;  // %D the folder of the sources, %O the file; empty: libheif's encoder
    heif_orientation orientation;
    bool monochrome;
    FormatCode detected;
    std::uint32_t bitCount;
};

TEST_F(HeifTest, MainVariantsMatchHeifConvert)
{
    int width = 0;
    int height = 0;
    const Bytes source = test::PeerRgb(dir_.File("rgb8.png"), &width, &height);
    ASSERT_EQ(source.size(), std::size_t{3} * 37 * 23);
    const ReadCase cases[] = {
        {"8-bit", "heif-enc -q 60 -o %O %D/rgb8.png", heif_orientation_normal, false, FORMAT_HEIF, 24},
        {"10-bit", "heif-enc -q 60 -b 10 -o %O %D/rgb16.png", heif_orientation_normal, false, FORMAT_HEIF, 24},
        {"alpha", "heif-enc -q 60 -o %O %D/rgba8.png", heif_orientation_normal, false, FORMAT_HEIF, 24},
        {"lossless 4:4:4", "heif-enc -L -p chroma=444 -o %O %D/rgb8.png", heif_orientation_normal, false, FORMAT_HEIF,
         24},
        {"mirrored", "", heif_orientation_flip_horizontally, false, FORMAT_HEIF, 24},
        {"half a turn", "", heif_orientation_rotate_180, false, FORMAT_HEIF, 24},
        {"flipped", "", heif_orientation_flip_vertically, false, FORMAT_HEIF, 24},
        {"turned and mirrored", "", heif_orientation_rotate_90_cw_then_flip_horizontally, false, FORMAT_HEIF, 24},
        {"a quarter turn clockwise", "", heif_orientation_rotate_90_cw, false, FORMAT_HEIF, 24},
        {"turned and flipped", "", heif_orientation_rotate_90_cw_then_flip_vertically, false, FORMAT_HEIF, 24},
        {"a quarter turn anticlockwise", "", heif_orientation_rotate_270_cw, false, FORMAT_HEIF, 24},
        {"monochrome", "", heif_orientation_normal, true, FORMAT_HEIF, 8},
        // No tool here writes an HEVC grid: libheif composes an AV1 grid the same way.
        {"grid of AV1 tiles", "avifenc -s 10 -g 2x2 %D/wide.png %O", heif_orientation_normal, false, FORMAT_AVIF, 24},
        {"AV1 monochrome", "avifenc -s 10 -y 400 %D/rgb8.png %O", heif_orientation_normal, false, FORMAT_AVIF, 8},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = Substitute(c.name, " ", "-") + ".heic";
        Bytes file;
        if (c.command[0])
            file = Make(c.command, name);
        else {
            ASSERT_TRUE(
                EncodeWithLibheif(source, width, height, c.monochrome, c.orientation, dir_.File(name).string()));
            file = test::ReadFile(dir_.File(name));
        }
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(DetectFormatFromBytes(file), c.detected);
        if (c.orientation != heif_orientation_normal) {
            EXPECT_TRUE(FindBox(file, "irot") != std::string::npos || FindBox(file, "imir") != std::string::npos);
        }

        const DecodeResult result = DecodeHeif(file);
        ASSERT_TRUE(result.ok()) << result.reason;
        EXPECT_EQ(result.formatName, "HEIF");
        EXPECT_EQ(result.picture.bitCount(), c.bitCount);

        // heif-convert turns and mirrors as the file says, and writes 16-bit PNG above 8 bits.
        ExpectOracleDecode(result.picture, "heif-convert", dir_.File(name), "");
    }
}

TEST_F(HeifTest, HostileFilesAreRefusedWithAReason)
{
    const Bytes still = Make("heif-enc -q 60 -o %O %D/rgb8.png", "still.heic");
    ASSERT_FALSE(still.empty());
    struct Hostile {
        const char* name;
        Bytes file;
    };
    std::vector<Hostile> cases;
    for (std::size_t keep : {std::size_t{12}, std::size_t{40}, still.size() / 2, still.size() - 1})
        cases.push_back({"truncated", Bytes(still.begin(), still.begin() + static_cast<std::ptrdiff_t>(keep))});
    // ispe: version and flags, then width and height.
    // heif-enc writes a grid of one padded tile: every ispe (the grid's and the tile's) is changed.
    for (std::uint32_t side : {20000u, 100000u, 0xFFFFFFFFu, 0u}) {
        Bytes giant = still;
        for (std::size_t at = FindBox(giant, "ispe"); at != std::string::npos; at = FindBox(giant, "ispe", at + 8)) {
            PutU32Be(giant.data() + at + 12, side);
            PutU32Be(giant.data() + at + 16, side);
        }
        cases.push_back({"giant declared size", giant});
    }
    {
        // heif-enc keeps the grid's data in idat: version, flags, rows and
        // columns less one, then a 16-bit canvas width and height. libheif
        // allocates the canvas at that size whatever the ispe boxes say.
        Bytes giant = still;
        const std::size_t data = FindBox(giant, "idat");
        ASSERT_NE(data, std::string::npos);
        PutU16Be(giant.data() + data + 12, 30000);
        PutU16Be(giant.data() + data + 14, 30000);
        cases.push_back({"grid canvas far larger than its ispe", giant});
    }
    {
        Bytes bad = still;
        const std::size_t meta = FindBox(bad, "meta");
        ASSERT_NE(meta, std::string::npos);
        PutU32Be(bad.data() + meta, 0xFFFFFFF0u);
        cases.push_back({"box larger than the file", bad});
    }
    {
        Bytes bad = still;
        ASSERT_TRUE(SetBoxField(&bad, "iinf", 4, 0x7FFFFFFFu));  // version 0: a 16-bit count, then the first entry
        cases.push_back({"item count past the box", bad});
    }
    {
        Bytes bad = still;
        const std::size_t mdat = FindBox(bad, "mdat");
        ASSERT_NE(mdat, std::string::npos);
        for (std::size_t i = mdat + 8; i < bad.size(); ++i)
            bad[i] = static_cast<std::uint8_t>(i * 37);
        cases.push_back({"scrambled HEVC data", bad});
    }
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodeResult result = DecodeHeif(c.file);
        if (result.ok()) {
            // libheif fills damaged HEVC data as it can; what it gives is whole.
            EXPECT_STREQ(c.name, "scrambled HEVC data");
            EXPECT_EQ(result.picture.width(), 37u);
            continue;
        }
        EXPECT_FALSE(result.reason.empty());
    }
}

// An ftyp box of the brands.
Bytes FileType(const char* major, std::vector<const char*> compatible)
{
    Bytes box(8, 0);
    PutU32Be(box.data(), static_cast<std::uint32_t>(16 + 4 * compatible.size()));
    std::memcpy(box.data() + 4, "ftyp", 4);
    box.insert(box.end(), major, major + 4);
    box.insert(box.end(), 4, 0);
    for (const char* brand : compatible)
        box.insert(box.end(), brand, brand + 4);
    return box;
}

// The file with its ftyp box replaced by another of the same size (the
// item locations are offsets in the file), padded with iso8 brands.
Bytes WithFileType(const Bytes& file, const Bytes& fileType)
{
    Bytes changed = fileType;
    const std::uint32_t size = GetU32Be(file.data());
    while (changed.size() < size)
        changed.insert(changed.end(), {'i', 's', 'o', '8'});
    EXPECT_EQ(changed.size(), size);
    PutU32Be(changed.data(), size);
    changed.insert(changed.end(), file.begin() + GetU32Be(file.data()), file.end());
    return changed;
}

TEST_F(HeifTest, DetectionByBrandAndPrimaryItem)
{
    const Bytes heic = Make("heif-enc -q 60 -o %O %D/rgb8.png", "plain.heic");
    const Bytes avif = Make("avifenc -s 10 %D/rgb8.png %O", "plain.avif");
    ASSERT_GT(heic.size(), 40u);
    ASSERT_GT(avif.size(), 40u);
    Bytes metaCut = WithFileType(heic, FileType("mif1", {"miaf"}));
    metaCut.resize(FindBox(metaCut, "iinf") + 10);
    struct Case {
        const char* name;
        Bytes file;
        bool heif;
    };
    const Case cases[] = {
        {"heic major brand", WithFileType(heic, FileType("heic", {"mif1"})), true},
        {"heix compatible", WithFileType(heic, FileType("mif1", {"heix"})), true},
        // libheif itself wants mif1 among the compatible brands when no HEVC brand is there.
        {"hevc sequence brand", WithFileType(heic, FileType("msf1", {"hevc", "mif1"})), true},
        {"mif1 with an HEVC primary item", WithFileType(heic, FileType("mif1", {"mif1", "miaf"})), true},
        {"msf1 with an HEVC primary item", WithFileType(heic, FileType("msf1", {"mif1", "miaf"})), true},
        {"mif1 with an AV1 primary item", WithFileType(avif, FileType("mif1", {"miaf"})), false},
        {"mif1 cut before its items", metaCut, false},
        {"no ftyp", Bytes(heic.begin() + GetU32Be(heic.data()), heic.end()), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(signatures::IsHeif(c.file), c.heif);
        if (c.heif) {
            EXPECT_EQ(DetectFormatFromBytes(c.file), FORMAT_HEIF);
            EXPECT_TRUE(DecodeHeif(c.file).ok());
        }
    }
}

// Every cut of the head and every byte of its boxes changed: the box walk
// stays inside the bytes it is given (the sanitizer build checks it) and a
// cut file is claimed only once its items are there.
TEST_F(HeifTest, DetectionSurvivesCutsAndChangedBytes)
{
    const Bytes heic =
        WithFileType(Make("heif-enc -q 60 -o %O %D/rgb8.png", "plain.heic"), FileType("mif1", {"mif1", "miaf"}));
    ASSERT_TRUE(signatures::IsHeif(heic));
    const std::size_t itemsEnd = FindBox(heic, "iinf") + GetU32Be(heic.data() + FindBox(heic, "iinf"));
    const std::size_t pitmEnd = FindBox(heic, "pitm") + GetU32Be(heic.data() + FindBox(heic, "pitm"));
    const std::size_t needed = std::max(itemsEnd, pitmEnd);
    for (std::size_t size = 0; size <= std::min<std::size_t>(heic.size(), 1024); ++size) {
        const Bytes cut(heic.begin(), heic.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_EQ(signatures::IsHeif(cut), size >= needed) << size;
        signatures::IsAvif(cut);
    }
    for (std::size_t at = 0; at < std::min<std::size_t>(heic.size(), 512); ++at)
        for (std::uint8_t value : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{0x7F}, std::uint8_t{0xFF}}) {
            Bytes changed = heic;
            changed[at] = value;
            signatures::IsHeif(changed);
            signatures::IsAvif(changed);
        }
}

TEST_F(HeifTest, ConverterReadsHeif)
{
    Make("heif-enc -L -p chroma=444 -o %O %D/rgb8.png", "exact.heic");
    const std::string convert = LUMY_CONVERT_PATH;
    const auto heic = dir_.File("exact.heic").string();
    const auto bmp = dir_.File("exact.bmp").string();
    std::string info;
    ASSERT_EQ(test::Run(convert + " --info " + test::Quoted(heic), &info), 0);
    EXPECT_NE(info.find("HEIF"), std::string::npos) << info;
    ASSERT_EQ(test::Run(convert + " " + test::Quoted(heic) + " " + test::Quoted(bmp)), 0);
    ASSERT_EQ(test::Run("heif-convert " + test::Quoted(heic) + " " + test::Quoted(heic + ".png") + " >/dev/null"), 0);
    int width = 0;
    int height = 0;
    EXPECT_EQ(test::PeerRgb(bmp, &width, &height), test::PeerRgb(heic + ".png", &width, &height));
    // HEIF is read only.
    EXPECT_EQ(test::Run(convert + " -f heif " + test::Quoted(bmp) + " " + test::Quoted(heic + ".out") + " 2>/dev/null"),
              64);
}

}  // namespace
