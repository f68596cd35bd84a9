// The reduced JPEG decode for the screen: the scale chosen for a picture and
// a display, the size of what comes out (turned by the Exif orientation like
// the full decode), its pixels against a box-shrunk full decode, and a cancel.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "export/writers.h"
#include "import/decoders.h"
#include "import/jpeg_scaled.h"
#include "tests/test_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A smooth colour picture (gradients, no edges a DCT scale would blur
// differently from a box), written by our own JPEG writer at quality 95.
Bytes SmoothJpeg(std::uint32_t width, std::uint32_t height)
{
    Picture picture;
    EXPECT_TRUE(MakePicture(width, height, 24, 0, &picture));
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* row = picture.TopRow(y);
        for (std::uint32_t x = 0; x < width; ++x) {
            row[3 * x] = static_cast<std::uint8_t>(255 * x / width);
            row[3 * x + 1] = static_cast<std::uint8_t>(255 * y / height);
            row[3 * x + 2] = static_cast<std::uint8_t>(128 + 100 * std::sin(double(x + y) / 40.0));
        }
    }
    test::TempDir dir;
    const auto path = dir.File("smooth.jpg");
    EXPECT_EQ(WriteJpeg(picture.View(), path.string(), 95), 0);
    return test::ReadFile(path);
}

// An Exif APP1 segment, little-endian, holding the orientation alone.
Bytes ExifOrientationSegment(int orientation)
{
    const Bytes tiff = {
        'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, static_cast<std::uint8_t>(orientation),
        0,   0,   0,  0, 0, 0, 0};
    Bytes segment = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
    segment.insert(segment.end(), tiff.begin(), tiff.end());
    segment[3] = static_cast<std::uint8_t>(segment.size() - 2);
    return segment;
}

Bytes WithSegmentAfterSoi(const Bytes& jpeg, const Bytes& segment)
{
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), segment.begin(), segment.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

TEST(ReducedJpegDenominator, SmallestScaleThatCoversTheFittedSize)
{
    const struct {
        std::uint32_t width, height, maxWidth, maxHeight;
        unsigned want;
    } cases[] = {
        {6000, 4000, 1920, 1080, 2},                               // fitted 1620 × 1080: 1500 × 1000 at 1/4 is short
        {6000, 4000, 1500, 1000, 4},                               // exactly 1/4
        {6000, 4000, 1501, 1001, 2},                               // a pixel more than 1/4 gives
        {6000, 4000, 750, 500, 8},   {6000, 4000, 100, 100, 8},    // never below 1/8
        {6000, 4000, 6000, 4000, 1},                               // fits as it is
        {6000, 4000, 8000, 8000, 1}, {4000, 6000, 1920, 1080, 4},  // upright: fitted 720 × 1080, 1/4 is 1000 × 1500
        {800, 600, 1920, 1080, 1},   {3001, 2001, 1500, 1000, 2},  // rounded up at 1/2: 1501 × 1001
        {3000, 2000, 1500, 1000, 2}, {6000, 100, 1920, 1080, 2},   // a panorama is limited by its width: 1920 wide
        {0, 0, 1920, 1080, 1},       {6000, 4000, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " in " << c.maxWidth << "x" << c.maxHeight);
        EXPECT_EQ(ReducedJpegDenominator(c.width, c.height, c.maxWidth, c.maxHeight), c.want);
    }
}

TEST(DecodeJpegReduced, SizesForPicturesAndWindows)
{
    const Bytes jpeg = SmoothJpeg(640, 480);
    const struct {
        std::uint32_t maxWidth, maxHeight;
        std::uint32_t wantWidth, wantHeight;
    } cases[] = {
        {1920, 1080, 640, 480},  // no reduction
        {400, 400, 640, 480},    // fitted 400 × 300: 320 × 240 would not cover it
        {320, 240, 320, 240},   {200, 200, 320, 240}, {80, 60, 80, 60}, {10, 10, 80, 60},  // 1/8 at the least
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maxWidth << "x" << c.maxHeight);
        const ReducedJpeg reduced = DecodeJpegReduced(jpeg, c.maxWidth, c.maxHeight);
        ASSERT_TRUE(reduced.decoded.ok()) << reduced.decoded.reason;
        EXPECT_EQ(reduced.decoded.formatName, "JPEG");
        EXPECT_EQ(reduced.decoded.picture.width(), c.wantWidth);
        EXPECT_EQ(reduced.decoded.picture.height(), c.wantHeight);
        EXPECT_EQ(reduced.fullSize.width, 640u);
        EXPECT_EQ(reduced.fullSize.height, 480u);
    }
}

TEST(DecodeJpegReduced, OrientationTurnsTheReducedPictureAsTheFullOne)
{
    const Bytes plain = SmoothJpeg(640, 480);
    for (int orientation : {1, 3, 6, 8}) {
        SCOPED_TRACE(orientation);
        const Bytes jpeg = WithSegmentAfterSoi(plain, ExifOrientationSegment(orientation));
        const bool turned = orientation >= 5;
        JpegShownSize head;
        ASSERT_TRUE(ReadJpegShownSize(jpeg, &head));
        EXPECT_EQ(head.width, turned ? 480u : 640u);
        EXPECT_EQ(head.height, turned ? 640u : 480u);
        // The box is in the shown orientation: a quarter of each side.
        const ReducedJpeg reduced = DecodeJpegReduced(jpeg, head.width / 4, head.height / 4);
        ASSERT_TRUE(reduced.decoded.ok()) << reduced.decoded.reason;
        EXPECT_EQ(reduced.decoded.picture.width(), head.width / 4);
        EXPECT_EQ(reduced.decoded.picture.height(), head.height / 4);
        EXPECT_EQ(reduced.fullSize.width, head.width);
        EXPECT_EQ(reduced.fullSize.height, head.height);
        // The reduced picture's corners are the full one's corners.
        const DecodeResult full = DecodeJpeg(jpeg);
        ASSERT_TRUE(full.ok());
        const Picture& small = reduced.decoded.picture;
        const std::uint8_t* smallTop = small.TopRow(0);
        const std::uint8_t* fullTop = full.picture.TopRow(0);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(smallTop[c], fullTop[c], 24) << "channel " << c;
    }
}

// Each reduced pixel against the mean of the d × d full pixels it covers.
TEST(DecodeJpegReduced, PixelsMatchABoxShrinkOfTheFullDecode)
{
    const Bytes jpeg = SmoothJpeg(512, 384);
    const DecodeResult full = DecodeJpeg(jpeg);
    ASSERT_TRUE(full.ok()) << full.reason;
    for (unsigned d : {2u, 4u, 8u}) {
        SCOPED_TRACE(d);
        const ReducedJpeg reduced = DecodeJpegReduced(jpeg, 512 / d, 384 / d);
        ASSERT_TRUE(reduced.decoded.ok()) << reduced.decoded.reason;
        const Picture& small = reduced.decoded.picture;
        ASSERT_EQ(small.width(), 512 / d);
        ASSERT_EQ(small.height(), 384 / d);
        int worst = 0;
        double total = 0;
        for (std::uint32_t y = 0; y < small.height(); ++y)
            for (std::uint32_t x = 0; x < small.width(); ++x)
                for (unsigned c = 0; c < 3; ++c) {
                    unsigned sum = 0;
                    for (unsigned dy = 0; dy < d; ++dy)
                        for (unsigned dx = 0; dx < d; ++dx)
                            sum += full.picture.TopRow(y * d + dy)[3 * (x * d + dx) + c];
                    const int box = static_cast<int>((sum + d * d / 2) / (d * d));
                    const int difference = std::abs(box - small.TopRow(y)[3 * x + c]);
                    worst = std::max(worst, difference);
                    total += difference;
                }
        EXPECT_LE(worst, 16);
        EXPECT_LE(total / (3.0 * small.width() * small.height()), 2.0);
    }
}

TEST(DecodeJpegReduced, ACancelEndsTheDecode)
{
    const Bytes jpeg = SmoothJpeg(256, 256);
    const std::atomic<bool> cancel{true};
    const ReducedJpeg reduced = DecodeJpegReduced(jpeg, 64, 64, &cancel);
    EXPECT_FALSE(reduced.decoded.ok());
    EXPECT_EQ(reduced.decoded.reason, "cancelled");
    JpegScaling full;
    full.cancel = &cancel;
    EXPECT_EQ(DecodeJpegScaled(jpeg, full, nullptr).reason, "cancelled");
}

TEST(ReadJpegShownSize, RefusesWhatHasNoFrameHeader)
{
    const Bytes jpeg = SmoothJpeg(64, 48);
    JpegShownSize size;
    ASSERT_TRUE(ReadJpegShownSize(jpeg, &size));
    EXPECT_EQ(size.width, 64u);
    EXPECT_EQ(size.height, 48u);
    EXPECT_FALSE(ReadJpegShownSize(Bytes(jpeg.begin(), jpeg.begin() + 20), &size));
    EXPECT_FALSE(ReadJpegShownSize(Bytes{0xFF, 0xD8, 0xFF, 0xDA, 0, 2}, &size));
    EXPECT_FALSE(ReadJpegShownSize(Bytes{'P', 'N', 'G'}, &size));
}

}  // namespace
