// JPEG reader: files from cjpeg, Pillow and ImageMagick against djpeg and
// Pillow (the same libjpeg-turbo with the same default settings, so the
// pixels must match exactly), the Exif orientation, CMYK and YCCK, and
// damaged or hostile files refused with the library's reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>

#include "app/image_record.h"
#include "import/decoders.h"
#include "image/image_limits.h"
#include "import/exif_orientation.h"
#include "import/jpeg_scan_work.h"
#include "app/readers.h"
#include "tests/png_jpeg_support.h"
#include "tests/test_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using pngjpeg::PictureRgb;

class JpegReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::HaveImageMagick())
            GTEST_SKIP() << "ImageMagick is not installed";
        if (!pngjpeg::HaveTool("cjpeg") || !pngjpeg::HaveTool("djpeg"))
            GTEST_SKIP() << "cjpeg and djpeg (libjpeg-turbo-progs) are not installed";
        source_ = dir_.File("source.ppm");
        ASSERT_EQ(test::Run(test::ImageMagick() + " -size 41x27 plasma:fractal -depth 8 '" + source_.string() + "'"),
                  0);
    }

    // cjpeg's file from the source picture with the options.
    Bytes Cjpeg(const std::string& options, const std::string& name)
    {
        const auto path = dir_.File(name);
        EXPECT_EQ(test::Run("cjpeg " + options + " -outfile '" + path.string() + "' '" + source_.string() + "'"), 0);
        return test::ReadFile(path);
    }

    // djpeg's decode of the bytes as RGB.
    Bytes Djpeg(const Bytes& jpeg, int* width, int* height)
    {
        const auto in = dir_.File("djpeg-in.jpg");
        const auto out = dir_.File("djpeg-out.pnm");
        test::WriteFile(in, jpeg);
        EXPECT_EQ(test::Run("djpeg -pnm -outfile '" + out.string() + "' '" + in.string() + "'"), 0);
        return test::PeerRgb(out, width, height);
    }

    test::TempDir dir_;
    std::filesystem::path source_;
};

void ExpectSamePixels(const DecodeResult& result, const Bytes& want, int width, int height, std::uint32_t bitCount)
{
    ASSERT_TRUE(result.ok()) << result.reason;
    EXPECT_EQ(result.formatName, "JPEG");
    EXPECT_EQ(result.picture.bitCount(), bitCount);
    ASSERT_EQ(result.picture.width(), static_cast<std::uint32_t>(width));
    ASSERT_EQ(result.picture.height(), static_cast<std::uint32_t>(height));
    EXPECT_EQ(pngjpeg::MaxDifference(PictureRgb(result.picture), want), 0);
}

TEST_F(JpegReaderTest, CjpegVariantsMatchDjpeg)
{
    const struct {
        const char* name;
        const char* options;
        std::uint32_t bitCount;
    } cases[] = {
        {"baseline 4:2:0", "-quality 85", 24},
        {"baseline 4:4:4", "-sample 1x1", 24},
        {"baseline 4:2:2", "-sample 2x1", 24},
        {"progressive", "-progressive", 24},
        {"restart markers every row", "-restart 1", 24},
        {"restart markers every block", "-restart 1B -sample 1x1", 24},
        {"progressive with restart markers", "-progressive -restart 2", 24},
        {"optimised Huffman tables", "-optimize", 24},
        {"arithmetic coding", "-arithmetic", 24},
        {"grey", "-grayscale", 8},
        {"grey progressive", "-grayscale -progressive", 8},
        {"RGB without colour transform", "-rgb", 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes jpeg = Cjpeg(c.options, "variant.jpg");
        int width = 0;
        int height = 0;
        const Bytes want = Djpeg(jpeg, &width, &height);
        ExpectSamePixels(DecodeJpeg(jpeg), want, width, height, c.bitCount);
    }
}

TEST_F(JpegReaderTest, GreyIsTheGreyRamp)
{
    const DecodeResult result = DecodeJpeg(Cjpeg("-grayscale", "grey.jpg"));
    ASSERT_TRUE(result.ok()) << result.reason;
    ASSERT_EQ(result.picture.colors.size(), 256u);
    for (unsigned i = 0; i < 256; ++i)
        ASSERT_EQ(result.picture.colors[i], (RGB2{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0}));
}

TEST_F(JpegReaderTest, PillowAndImageMagickFilesMatchDjpeg)
{
    const std::string python = pngjpeg::PillowPython();
    if (python.empty())
        GTEST_SKIP() << "Pillow is not installed";
    const auto pillow = dir_.File("pillow.jpg");
    const auto magick = dir_.File("magick.jpg");
    ASSERT_EQ(test::Run(python + " -c \"from PIL import Image; Image.open('" + source_.string() + "').save('" +
                        pillow.string() + "', quality=60, progressive=True)\""),
              0);
    ASSERT_EQ(test::Run(test::ImageMagick() + " '" + source_.string() + "' -quality 92 '" + magick.string() + "'"), 0);
    for (const auto& path : {pillow, magick}) {
        SCOPED_TRACE(path.filename().string());
        const Bytes jpeg = test::ReadFile(path);
        int width = 0;
        int height = 0;
        const Bytes want = Djpeg(jpeg, &width, &height);
        ExpectSamePixels(DecodeJpeg(jpeg), want, width, height, 24);
    }
}

// An APP1 segment holding an Exif block with the orientation tag, in either
// byte order, after another tag.
Bytes ExifSegment(int orientation, bool bigEndian)
{
    Bytes tiff;
    auto put16 = [&](unsigned v) {
        if (bigEndian)
            tiff.insert(tiff.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
        else
            tiff.insert(tiff.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
    };
    auto put32 = [&](std::uint32_t v) {
        if (bigEndian) {
            put16(v >> 16);
            put16(v & 0xFFFF);
        } else {
            put16(v & 0xFFFF);
            put16(v >> 16);
        }
    };
    const std::uint8_t order = bigEndian ? 'M' : 'I';
    tiff.insert(tiff.end(), {order, order});
    put16(42);
    put32(8);
    put16(2);       // entries
    put16(0x010F);  // Make, ASCII, 4 bytes in place
    put16(2);
    put32(4);
    tiff.insert(tiff.end(), {'a', 'b', 'c', 0});
    put16(0x0112);  // Orientation, SHORT, 1
    put16(3);
    put32(1);
    put16(static_cast<unsigned>(orientation));
    put16(0);
    put32(0);  // no next IFD
    Bytes segment;
    for (int byte : {0xFF, 0xE1, 0, 0, int{'E'}, int{'x'}, int{'i'}, int{'f'}, 0, 0})
        segment.push_back(static_cast<std::uint8_t>(byte));
    for (std::uint8_t byte : tiff)
        segment.push_back(byte);
    const std::size_t length = segment.size() - 2;
    segment[2] = static_cast<std::uint8_t>(length >> 8);
    segment[3] = static_cast<std::uint8_t>(length);
    return segment;
}

// The whole file is sized first and filled in order: no growing insert.
Bytes WithSegmentAfterSoi(const Bytes& jpeg, const Bytes& segment)
{
    constexpr std::size_t kSoiSize = 2;
    if (jpeg.size() < kSoiSize)
        return jpeg;
    Bytes out(jpeg.size() + segment.size());
    auto at = std::copy(jpeg.begin(), jpeg.begin() + kSoiSize, out.begin());
    at = std::copy(segment.begin(), segment.end(), at);
    std::copy(jpeg.begin() + kSoiSize, jpeg.end(), at);
    return out;
}

TEST_F(JpegReaderTest, ExifOrientationIsAppliedAsPillowDoes)
{
    const std::string python = pngjpeg::PillowPython();
    if (python.empty())
        GTEST_SKIP() << "Pillow is not installed";
    const Bytes colour = Cjpeg("-sample 1x1", "colour.jpg");
    const Bytes grey = Cjpeg("-grayscale", "grey.jpg");
    for (bool bigEndian : {false, true}) {
        for (int orientation = 1; orientation <= 8; ++orientation) {
            for (const Bytes* base : {&colour, &grey}) {
                SCOPED_TRACE(testing::Message() << "orientation " << orientation << (bigEndian ? " MM" : " II")
                                                << (base == &grey ? " grey" : " colour"));
                const Bytes jpeg = WithSegmentAfterSoi(*base, ExifSegment(orientation, bigEndian));
                const auto path = dir_.File("oriented.jpg");
                test::WriteFile(path, jpeg);
                int width = 0;
                int height = 0;
                const Bytes want = pngjpeg::PillowRgb(python, path, &width, &height, true);
                ExpectSamePixels(DecodeJpeg(jpeg), want, width, height, base == &grey ? 8 : 24);
                EXPECT_EQ(width, orientation >= 5 ? 27 : 41);
            }
        }
    }
}

// An XMP packet in an APP1 segment, as editors and cameras write it, often
// before the Exif one.
Bytes XmpSegment()
{
    const std::string packet = std::string("http://ns.adobe.com/xap/1.0/") + '\0' +
                               "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                               "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'/></x:xmpmeta>";
    const std::size_t length = packet.size() + 2;
    Bytes segment(2 + length);
    segment[0] = 0xFF;
    segment[1] = 0xE1;
    segment[2] = static_cast<std::uint8_t>(length >> 8);
    segment[3] = static_cast<std::uint8_t>(length);
    std::copy(packet.begin(), packet.end(), segment.begin() + 4);
    return segment;
}

TEST_F(JpegReaderTest, ExifOrientationIsFoundBehindAnXmpSegment)
{
    const Bytes colour = Cjpeg("-sample 1x1", "colour.jpg");
    for (int orientation : {3, 6, 8}) {
        SCOPED_TRACE(orientation);
        const Bytes exifOnly = WithSegmentAfterSoi(colour, ExifSegment(orientation, false));
        const DecodeResult want = DecodeJpeg(exifOnly);
        ASSERT_TRUE(want.ok()) << want.reason;
        EXPECT_EQ(want.picture.width(), orientation >= 5 ? 27u : 41u);
        // XMP first, then Exif; and Exif first, then XMP.
        for (const Bytes& jpeg :
             {WithSegmentAfterSoi(exifOnly, XmpSegment()),
              WithSegmentAfterSoi(WithSegmentAfterSoi(colour, XmpSegment()), ExifSegment(orientation, false))}) {
            const DecodeResult result = DecodeJpeg(jpeg);
            ASSERT_TRUE(result.ok()) << result.reason;
            ASSERT_EQ(result.picture.width(), want.picture.width());
            ASSERT_EQ(result.picture.height(), want.picture.height());
            EXPECT_EQ(PictureRgb(result.picture), PictureRgb(want.picture));
        }
    }
    // XMP alone leaves the picture as stored.
    const DecodeResult stored = DecodeJpeg(WithSegmentAfterSoi(colour, XmpSegment()));
    ASSERT_TRUE(stored.ok()) << stored.reason;
    EXPECT_EQ(PictureRgb(stored.picture), PictureRgb(DecodeJpeg(colour).picture));
}

TEST(ExifOrientation, DamagedBlocksMeanAsStored)
{
    const Bytes good = ExifSegment(6, false);
    const ByteSpan block(good.data() + 4, good.size() - 4);
    EXPECT_EQ(ExifOrientation(block), 6);
    for (std::size_t cut = 0; cut < block.size(); ++cut)
        EXPECT_EQ(ExifOrientation(block.first(cut)), cut >= 6 + 8 + 2 + 12 + 10 ? 6 : 1) << cut;
    Bytes outOfRange = good;
    outOfRange[4 + 6 + 8 + 2 + 12 + 8] = 9;
    EXPECT_EQ(ExifOrientation(ByteSpan(outOfRange.data() + 4, outOfRange.size() - 4)), 1);
    Bytes farIfd = good;
    farIfd[4 + 6 + 4] = 0xF0;  // IFD offset beyond the block
    EXPECT_EQ(ExifOrientation(ByteSpan(farIfd.data() + 4, farIfd.size() - 4)), 1);
}

// CMYK pixels compressed as YCCK (the library converts them) or as CMYK,
// stored inverted as Adobe's applications do.
Bytes CompressCmyk(const Bytes& cmyk, int width, int height, J_COLOR_SPACE space)
{
    jpeg_compress_struct compress{};
    jpeg_error_mgr errors{};
    compress.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compress);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&compress, &buffer, &size);
    compress.image_width = static_cast<JDIMENSION>(width);
    compress.image_height = static_cast<JDIMENSION>(height);
    compress.input_components = 4;
    compress.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&compress);
    jpeg_set_colorspace(&compress, space);
    jpeg_set_quality(&compress, 95, TRUE);
    jpeg_start_compress(&compress, TRUE);
    while (compress.next_scanline < compress.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(cmyk.data() + std::size_t{compress.next_scanline} * width * 4);
        jpeg_write_scanlines(&compress, &row, 1);
    }
    jpeg_finish_compress(&compress);
    jpeg_destroy_compress(&compress);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

TEST_F(JpegReaderTest, CmykAndYcckMatchPillow)
{
    const std::string python = pngjpeg::PillowPython();
    if (python.empty())
        GTEST_SKIP() << "Pillow is not installed";
    const int width = 23;
    const int height = 17;
    Bytes cmyk;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            cmyk.insert(cmyk.end(), {std::uint8_t(x * 11), std::uint8_t(y * 15), std::uint8_t((x + y) * 6),
                                     std::uint8_t(255 - x * y)});
    const auto magick = dir_.File("magick-cmyk.jpg");
    ASSERT_EQ(test::Run(test::ImageMagick() + " '" + source_.string() + "' -colorspace CMYK '" + magick.string() + "'"),
              0);
    const struct {
        const char* name;
        Bytes jpeg;
    } cases[] = {
        {"CMYK", CompressCmyk(cmyk, width, height, JCS_CMYK)},
        {"YCCK", CompressCmyk(cmyk, width, height, JCS_YCCK)},
        {"ImageMagick CMYK", test::ReadFile(magick)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir_.File("cmyk.jpg");
        test::WriteFile(path, c.jpeg);
        int peerWidth = 0;
        int peerHeight = 0;
        const Bytes want = pngjpeg::PillowRgb(python, path, &peerWidth, &peerHeight);
        const DecodeResult result = DecodeJpeg(c.jpeg);
        ASSERT_TRUE(result.ok()) << result.reason;
        EXPECT_EQ(result.picture.bitCount(), 24u);
        ASSERT_EQ(result.picture.width(), static_cast<std::uint32_t>(peerWidth));
        // Pillow turns CMYK into RGB with its own integer arithmetic; the
        // decoded CMYK samples are the same, the product may round the other way.
        EXPECT_LE(pngjpeg::MaxDifference(PictureRgb(result.picture), want), 1);
    }
}

// The frame header's height and width set to the values given.
Bytes WithFrameSize(Bytes jpeg, unsigned width, unsigned height)
{
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
            jpeg[i + 6] = static_cast<std::uint8_t>(height);
            jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
            jpeg[i + 8] = static_cast<std::uint8_t>(width);
            break;
        }
    }
    return jpeg;
}

TEST_F(JpegReaderTest, HostileFilesAreRefusedWithTheLibrarysReason)
{
    const Bytes baseline = Cjpeg("", "baseline.jpg");
    const Bytes progressive = Cjpeg("-progressive", "progressive.jpg");
    ASSERT_TRUE(DecodeJpeg(baseline).ok());
    Bytes garbage = baseline;
    for (std::size_t i = 200; i < garbage.size() - 2; ++i)
        garbage[i] = static_cast<std::uint8_t>(i * 37);
    const struct {
        const char* name;
        Bytes bytes;
        const char* reason;  // part of it; empty: any
    } cases[] = {
        {"cut in the header", Bytes(baseline.begin(), baseline.begin() + 100), ""},
        {"cut in the data", Bytes(baseline.begin(), baseline.begin() + static_cast<long>(baseline.size() / 2)),
         "Premature end"},
        {"progressive cut in the data",
         Bytes(progressive.begin(), progressive.begin() + static_cast<long>(progressive.size() / 2)), "Premature end"},
        {"65500 square, beyond the size limit", WithFrameSize(baseline, 65500, 65500), "image too large"},
        {"progressive 65500 square", WithFrameSize(progressive, 65500, 65500), "image too large"},
        {"65535 square, beyond the library's limit", WithFrameSize(baseline, 65535, 65535), "65500"},
        {"zero width", WithFrameSize(baseline, 0, 27), ""},
        {"entropy-coded garbage", garbage, ""},
        {"only the start of image", Bytes{0xFF, 0xD8, 0xFF}, ""},
        {"not a JPEG", Bytes(100, 0x7E), "not a JPEG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodeResult result = DecodeJpeg(c.bytes);
        EXPECT_FALSE(result.ok());
        EXPECT_FALSE(result.reason.empty());
        EXPECT_NE(result.reason.find(c.reason), std::string::npos) << result.reason;
    }
}

// Bits most significant first, a 0x00 stuffed behind every 0xFF, the last
// byte filled with ones: JPEG's entropy-coded data.
class EntropyBits {
public:
    void Put(unsigned value, int count)
    {
        for (int i = count - 1; i >= 0; --i)
            PutBit((value >> i) & 1u);
    }
    Bytes Finish()
    {
        while (used_ != 0)
            PutBit(1);
        return bytes_;
    }

private:
    void PutBit(unsigned bit)
    {
        current_ = (current_ << 1) | bit;
        if (++used_ < 8)
            return;
        bytes_.push_back(static_cast<std::uint8_t>(current_));
        if (current_ == 0xFF)
            bytes_.push_back(0);
        current_ = 0;
        used_ = 0;
    }
    Bytes bytes_;
    unsigned current_ = 0;
    int used_ = 0;
};

// A valid progressive grey JPEG, all mid grey: one DC scan (every difference
// 0, one bit a block) and acScans copies of one AC scan that ends every block
// at once (end-of-band runs of up to 32767 blocks in 18 bits). A large frame
// thus costs a few hundred bytes a scan, and every scan a pass over all its blocks.
Bytes ScanBomb(unsigned width, unsigned height, int acScans)
{
    Bytes jpeg = {0xFF, 0xD8};
    auto segment = [&jpeg](std::uint8_t code, const Bytes& body) {
        const std::size_t length = body.size() + 2;
        jpeg.insert(jpeg.end(),
                    {0xFF, code, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)});
        jpeg.insert(jpeg.end(), body.begin(), body.end());
    };
    Bytes quantisers(65, 1);
    quantisers[0] = 0;  // 8-bit table 0
    segment(0xDB, quantisers);
    segment(0xC2, {8, static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height),
                   static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width), 1, 1, 0x11, 0});
    // DC table 0: the one code "0" for category 0.
    Bytes dcTable(17, 0);
    dcTable[1] = 1;
    dcTable.push_back(0x00);
    segment(0xC4, dcTable);
    // AC table 0: four-bit codes 0000 to 1110 for EOB0 to EOB14 (symbols 0x00, 0x10, ... 0xE0).
    Bytes acTable(17, 0);
    acTable[0] = 0x10;
    acTable[4] = 15;
    for (unsigned r = 0; r <= 14; ++r)
        acTable.push_back(static_cast<std::uint8_t>(r << 4));
    segment(0xC4, acTable);

    const std::uint64_t blocks = std::uint64_t{(width + 7) / 8} * ((height + 7) / 8);
    EntropyBits dc;
    for (std::uint64_t b = 0; b < blocks; ++b)
        dc.Put(0, 1);
    segment(0xDA, {1, 1, 0x00, 0, 0, 0x00});  // component 1, DC coefficient, no successive approximation
    const Bytes dcData = dc.Finish();
    jpeg.insert(jpeg.end(), dcData.begin(), dcData.end());
    EntropyBits ac;
    for (std::uint64_t left = blocks; left > 0;) {
        const auto run = static_cast<unsigned>(std::min<std::uint64_t>(left, 32767));
        const int r = std::bit_width(run) - 1;
        ac.Put(static_cast<unsigned>(r), 4);
        ac.Put(run - (1u << r), r);
        left -= run;
    }
    const Bytes acData = ac.Finish();
    for (int scan = 0; scan < acScans; ++scan) {
        segment(0xDA, {1, 1, 0x00, 1, 63, 0x00});  // component 1, coefficients 1 to 63
        jpeg.insert(jpeg.end(), acData.begin(), acData.end());
    }
    jpeg.insert(jpeg.end(), {0xFF, 0xD9});
    return jpeg;
}

// Work is bounded, not only the number of scans: a 16384-square frame with a
// thousand scans (a file under a megabyte that would take the library most
// of a minute) is refused from its markers; the same scans over a small
// frame, or a large frame with few scans, are ordinary files.
TEST(JpegScanWork, ScansOverTooManyBlocksAreRefusedFromTheMarkers)
{
    const Bytes bomb = ScanBomb(16384, 16384, 999);
    EXPECT_LT(bomb.size(), std::size_t{1} << 20);
    const JpegScanWork work = CountJpegScanWork(bomb);
    EXPECT_EQ(work.scans, 1000u);
    EXPECT_EQ(work.blockPasses, 1000u * 2048 * 2048);
    const DecodeResult refused = DecodeJpeg(bomb);
    EXPECT_FALSE(refused.ok());
    EXPECT_NE(refused.reason.find("too many scans for the picture's size: 1000 scans"), std::string::npos)
        << refused.reason;

    const Bytes many = ScanBomb(64, 48, 300);
    EXPECT_EQ(CountJpegScanWork(many).blockPasses, 301u * 8 * 6);
    const DecodeResult decoded = DecodeJpeg(many);
    ASSERT_TRUE(decoded.ok()) << decoded.reason;
    EXPECT_EQ(decoded.picture.width(), 64u);
    EXPECT_EQ(decoded.picture.height(), 48u);
    EXPECT_EQ(decoded.picture.TopRow(47)[63], 128);

    // Sixteen passes over the largest picture the limit allows.
    EXPECT_EQ(JpegBlockPassBudget(), 16 * (ImageByteLimit() / 64));
    const JpegScanWork few = CountJpegScanWork(ScanBomb(16384, 16384, 9));
    EXPECT_EQ(few.scans, 10u);
    EXPECT_LE(few.blockPasses, JpegBlockPassBudget());
}

// The markers are counted as the library reads them: fill bytes, stuffed
// bytes and restart markers inside the data, other segments, a frame of
// several components with their sampling factors.
TEST(JpegScanWork, CountsWhatTheLibraryWouldDecode)
{
    const Bytes bomb = ScanBomb(40, 24, 2);  // 5 × 3 blocks, 3 scans
    EXPECT_EQ(CountJpegScanWork(bomb).blockPasses, 45u);
    // Fill bytes before the markers and an empty comment segment before each scan but the first.
    Bytes padded;
    bool firstScan = true;
    for (std::size_t i = 0; i < bomb.size(); ++i) {
        if (i + 1 < bomb.size() && bomb[i] == 0xFF && bomb[i + 1] == 0xDA && !std::exchange(firstScan, false)) {
            padded.insert(padded.end(), {0xFF, 0xFF, 0xFE, 0x00, 0x02, 0xFF, 0xFF});
            continue;
        }
        padded.push_back(bomb[i]);
    }
    ASSERT_GT(padded.size(), bomb.size());
    ASSERT_TRUE(DecodeJpeg(padded).ok()) << DecodeJpeg(padded).reason;
    EXPECT_EQ(CountJpegScanWork(padded).scans, 3u);
    EXPECT_EQ(CountJpegScanWork(padded).blockPasses, 45u);
    // Nothing past the end of the image counts.
    Bytes trailing = bomb;
    const Bytes extra = ScanBomb(4000, 4000, 5);
    trailing.insert(trailing.end(), extra.begin() + 2, extra.end());
    EXPECT_EQ(CountJpegScanWork(trailing).blockPasses, 45u);
    // cjpeg-like 4:2:0 colour: 41 × 27 gives luma 6 × 4 blocks, chroma 3 × 2.
    const Bytes frame = {
        0xFF, 0xD8, 0xFF, 0xC2, 0,    17,   8,  0, 27, 0, 41, 3, 1, 0x22, 0, 2, 0x11, 1,
        3,    0x11, 1,    0xFF, 0xDA, 0,    12, 3, 1,  0, 2,  0, 3, 0,    0, 0, 1,  // all three, interleaved
        0x12, 0xFF, 0x00, 0xFF, 0xD3, 0x34,                // data with a stuffed byte and a restart
        0xFF, 0xDA, 0,    8,    1,    3,    0,  1, 63, 0,  // the third alone
        0xFF, 0xD9};
    const JpegScanWork work = CountJpegScanWork(frame);
    EXPECT_EQ(work.scans, 2u);
    EXPECT_EQ(work.blockPasses, (24u + 6 + 6) + 6);
    // Cut anywhere, the count stops where the bytes do.
    for (std::size_t cut = 0; cut < frame.size(); ++cut)
        EXPECT_LE(CountJpegScanWork(ByteSpan(frame.data(), cut)).blockPasses, 42u) << cut;
}

TEST_F(JpegReaderTest, LoadImageFileInstallsThePicture)
{
    test::ResetProgramState();
    const Bytes jpeg = Cjpeg("-progressive", "picture.jpg");
    ASSERT_TRUE(test::LoadLikeViewer(dir_.File("picture.jpg").string()));
    EXPECT_EQ(Record().formatName(), "JPEG");
    int width = 0;
    int height = 0;
    EXPECT_EQ(test::DisplayRgb(), Djpeg(jpeg, &width, &height));
}

}  // namespace
