// The operation kernels on pictures of their own, without the record: the
// source is only read, the result is a whole picture, a refusal leaves the
// out-parameter empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "image/picture.h"
#include "ops/dither.h"
#include "ops/gray_invert.h"
#include "ops/mirror_rotate.h"
#include "ops/resize.h"
#include "tests/ops_fixtures.h"

namespace {

using Kernel = std::function<bool(const PictureView&, Picture*)>;

struct NamedKernel {
    std::string name;
    Kernel run;
};

std::vector<NamedKernel> Kernels()
{
    ResizeRequest twice;
    twice.choice = ResizeChoice::Factor;
    twice.factor = 2.0f;
    DitherSettings floyd;
    floyd.algorithm = DITHER_FLOYD_STEINBERG;
    return {
        {"gray", [](const PictureView& s, Picture* p) { return GrayPicture(s, p); }},
        {"invert", [](const PictureView& s, Picture* p) { return InvertPicture(s, p); }},
        {"mirror horizontal", [](const PictureView& s, Picture* p) { return MirrorPicture(s, 1, p); }},
        {"mirror vertical", [](const PictureView& s, Picture* p) { return MirrorPicture(s, 0, p); }},
        {"rotate left", [](const PictureView& s, Picture* p) { return RotatePicture(s, 0, p); }},
        {"rotate right", [](const PictureView& s, Picture* p) { return RotatePicture(s, 1, p); }},
        {"resize", [twice](const PictureView& s, Picture* p) { return ResizePicture(s, twice, p); }},
        {"dither", [floyd](const PictureView& s, Picture* p) { return DitherPicture(s, floyd, p); }},
    };
}

// A cx × cy picture of random bytes (pad bytes zero) with a full table.
Picture RandomPicture(std::uint32_t cx, std::uint32_t cy, std::uint16_t bitCount, unsigned seed)
{
    std::mt19937 random(seed);
    Picture picture;
    const std::size_t colors = bitCount <= 8 ? std::size_t{1} << bitCount : 0;
    EXPECT_TRUE(MakePicture(cx, cy, bitCount, colors, &picture));
    for (RGB2& color : picture.colors)
        color = RGB2{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                     static_cast<std::uint8_t>(random()), 0};
    const std::uint64_t used = (std::uint64_t{cx} * bitCount + 7) / 8;
    for (std::uint32_t y = 0; y < cy; ++y)
        for (std::uint64_t i = 0; i < used; ++i)
            picture.Row(y)[i] = static_cast<std::uint8_t>(random());
    if (bitCount < 8 && (cx * bitCount) % 8) {
        // The last byte's unused bits stay clear, as a reader leaves them.
        const unsigned unused = 8 - (cx * bitCount) % 8;
        for (std::uint32_t y = 0; y < cy; ++y)
            picture.Row(y)[used - 1] &= static_cast<std::uint8_t>(0xFF << unused);
    }
    picture.header.cclrImportant = 3;
    return picture;
}

TEST(OperationKernels, SourceStaysAndResultIsWhole)
{
    for (const std::uint16_t bitCount : {1, 4, 8, 24}) {
        const Picture source = RandomPicture(11, 6, bitCount, bitCount);
        const opsfix::Bytes sourceBits(source.bits.data(), source.bits.data() + source.bits.size());
        for (const NamedKernel& kernel : Kernels()) {
            SCOPED_TRACE(kernel.name + " at " + std::to_string(bitCount));
            Picture result;
            ASSERT_TRUE(kernel.run(source.View(), &result));
            EXPECT_EQ(opsfix::Bytes(source.bits.data(), source.bits.data() + source.bits.size()), sourceBits);
            const PictureView view = result.View();
            ASSERT_NE(view.bits, nullptr);
            EXPECT_EQ(result.bits.size(), view.totalBytes);
            // Fields a kernel has no reason to change come through.
            EXPECT_EQ(result.header.cPlanes, source.header.cPlanes);
            if (kernel.name != "gray" && kernel.name != "dither") {
                EXPECT_EQ(result.header.cclrImportant, 3u);
                // Invert makes the table of indexed pictures its negative.
                if (kernel.name != "invert" || bitCount == 1 || bitCount == 24) {
                    EXPECT_EQ(result.colors, source.colors);
                }
            }
        }
    }
}

TEST(OperationKernels, RefusalLeavesTheResultEmpty)
{
    const Picture source = RandomPicture(40, 30, 24, 1);
    // Room for the source only: no kernel gets its new rows (the inverse and
    // the mirror are as large as the source, the others larger or made of
    // two pictures).
    opsfix::ImageLimitGuard limit(source.bits.size() - 1);
    for (const NamedKernel& kernel : Kernels()) {
        SCOPED_TRACE(kernel.name);
        if (kernel.name == "gray" || kernel.name == "dither")
            continue;  // their rows are smaller than the source's
        Picture result;
        EXPECT_FALSE(kernel.run(source.View(), &result));
        EXPECT_FALSE(result);
    }
    opsfix::ImageLimitGuard tiny(100);
    for (const std::string name : {"gray", "dither"}) {
        Picture result;
        const auto& kernels = Kernels();
        const auto it =
            std::find_if(kernels.begin(), kernels.end(), [&](const NamedKernel& k) { return k.name == name; });
        ASSERT_NE(it, kernels.end());
        EXPECT_FALSE(it->run(source.View(), &result)) << name;
        EXPECT_FALSE(result) << name;
    }
}

}  // namespace
