// The 1-bit mirror and quarter turns work a byte and an 8 × 8 block at a
// time; these sizes cross several blocks and leave partial bytes on both
// sides, and every pixel is checked against the picture before the edit.
#include <gtest/gtest.h>

#include "app/edit_commands.h"
#include "ops/mirror_rotate.h"
#include "tests/ops_fixtures.h"

namespace {

struct Size {
    std::uint32_t width;
    std::uint32_t height;
};

constexpr Size kSizes[] = {{1, 1}, {8, 8}, {9, 17}, {23, 16}, {64, 3}, {3, 64}, {37, 29}};

std::vector<std::uint32_t> Pixels(std::uint32_t width, std::uint32_t height)
{
    std::vector<std::uint32_t> pixels;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            pixels.push_back(opsfix::Pixel(x, y));
    return pixels;
}

TEST(OneBitEdits, TurnsMovePixelsAcrossBlocks)
{
    for (const Size size : kSizes) {
        for (const int right : {0, 1}) {
            SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " right " << right);
            const std::uint32_t w = size.width, h = size.height;
            opsfix::LoadRandomImage(w, h, 1, w * 31 + h);
            const std::vector<std::uint32_t> before = Pixels(w, h);
            ASSERT_TRUE(RotateImage(0, right));
            ASSERT_EQ(Record().picture().header.cx, h);
            for (std::uint32_t y = 0; y < h; ++y) {
                for (std::uint32_t x = 0; x < w; ++x) {
                    const std::uint32_t value = right ? opsfix::Pixel(y, w - 1 - x) : opsfix::Pixel(h - 1 - y, x);
                    ASSERT_EQ(value, before[y * w + x]) << x << "," << y;
                }
            }
            opsfix::ExpectWellFormed();
        }
    }
}

TEST(OneBitEdits, RowMirrorIgnoresSetPadBits)
{
    for (const Size size : kSizes) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        const std::uint32_t w = size.width, h = size.height;
        opsfix::LoadRandomImage(w, h, 1, w + h);
        const std::vector<std::uint32_t> before = Pixels(w, h);
        // Files may carry anything in the pad bits: set them all.
        const std::uint64_t rowSize = opsfix::DisplayRowBytes();
        test::ChangePicture([&](Picture& picture) {
            for (std::uint32_t y = 0; y < h; ++y) {
                std::uint8_t* row = picture.Row(y);
                for (std::uint64_t bit = w; bit < rowSize * 8; ++bit)
                    row[bit / 8] = static_cast<std::uint8_t>(row[bit / 8] | (0x80u >> (bit % 8)));
            }
        });
        ASSERT_TRUE(MirrorImage(0, 0));
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x)
                ASSERT_EQ(opsfix::Pixel(w - 1 - x, y), before[y * w + x]) << x << "," << y;
        opsfix::ExpectWellFormed();
    }
}

}  // namespace
