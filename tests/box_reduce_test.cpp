// The display's reduction of a picture larger than the screen: the factor
// for a picture and a box, and each new pixel the mean of its block.
#include <gtest/gtest.h>

#include "ops/box_reduce.h"

namespace {

TEST(BoxReduceFactor, LargestThatStillCoversTheFittedSize)
{
    const struct {
        std::uint32_t width, height, maxWidth, maxHeight, want;
    } cases[] = {
        {6000, 4000, 1920, 1080, 3},  // fitted 1620 × 1080: 2000 × 1334 at 1/3, 1500 × 1000 at 1/4 short
        {6000, 4000, 1500, 1000, 4}, {6000, 4000, 1499, 999, 4}, {6000, 4000, 6000, 4000, 1},
        {800, 600, 1920, 1080, 1},   {1280, 960, 320, 240, 4},   {1281, 961, 320, 240, 4},  // 321 × 241 at 1/4
        {10000, 10, 100, 100, 101},  // a strip limited by its width: 1/101 still rounds up to 100
        {0, 0, 100, 100, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " in " << c.maxWidth << "x" << c.maxHeight);
        EXPECT_EQ(BoxReduceFactor(c.width, c.height, c.maxWidth, c.maxHeight), c.want);
    }
}

TEST(BoxReduce, EachPixelIsTheMeanOfItsBlockEdgesIncluded)
{
    // 5 × 3 at 1/2: blocks of 2 × 2, the right column and the bottom row narrower.
    Picture source;
    ASSERT_TRUE(MakePicture(5, 3, 24, 0, &source));
    for (std::uint32_t y = 0; y < 3; ++y)
        for (std::uint32_t x = 0; x < 5; ++x)
            for (unsigned c = 0; c < 3; ++c)
                source.TopRow(y)[3 * x + c] = static_cast<std::uint8_t>(10 * (y * 5 + x) + c);
    Picture reduced;
    ASSERT_TRUE(BoxReduce(source.View(), 2, &reduced));
    ASSERT_EQ(reduced.width(), 3u);
    ASSERT_EQ(reduced.height(), 2u);
    auto at = [&](std::uint32_t x, std::uint32_t y, unsigned c) { return source.TopRow(y)[3 * x + c]; };
    for (unsigned c = 0; c < 3; ++c) {
        EXPECT_EQ(reduced.TopRow(0)[c], (at(0, 0, c) + at(1, 0, c) + at(0, 1, c) + at(1, 1, c) + 2) / 4);
        EXPECT_EQ(reduced.TopRow(0)[6 + c], (at(4, 0, c) + at(4, 1, c) + 1) / 2);  // one column wide
        EXPECT_EQ(reduced.TopRow(1)[3 + c], (at(2, 2, c) + at(3, 2, c) + 1) / 2);  // one row high
        EXPECT_EQ(reduced.TopRow(1)[6 + c], at(4, 2, c));                          // the corner pixel alone
    }
}

TEST(BoxReduce, OnlyColourPicturesAndRealFactors)
{
    Picture grey;
    ASSERT_TRUE(MakePicture(4, 4, 8, 256, &grey));
    Picture reduced;
    EXPECT_FALSE(BoxReduce(grey.View(), 2, &reduced));
    Picture colour;
    ASSERT_TRUE(MakePicture(4, 4, 24, 0, &colour));
    EXPECT_FALSE(BoxReduce(colour.View(), 1, &reduced));
    EXPECT_TRUE(BoxReduce(colour.View(), 4, &reduced));
    EXPECT_EQ(reduced.width(), 1u);
}

}  // namespace
