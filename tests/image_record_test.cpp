// The image record: display side made from the image side, and back.
#include <gtest/gtest.h>

#include "image/image_limits.h"
#include "app/image_record.h"
#include "shell/headless/headless.h"
#include "tests/test_support.h"

namespace {

class ImageRecordTest : public ::testing::Test {
protected:
    void SetUp() override { test::ResetProgramState(); }
    void TearDown() override { test::ResetProgramState(); }

    // Puts an image into the image side as a reader would.
    void FillImageSide(std::uint32_t cx, std::uint32_t cy, std::uint16_t bitCount, std::uint32_t colors)
    {
        BITMAPINFOHEADER2 h;
        h.cx = cx;
        h.cy = cy;
        h.cBitCount = bitCount;
        h.cbImage = static_cast<std::uint32_t>(RowSize(cx, bitCount) * cy);
        h.cclrUsed = colors;
        image.imageHeader = NewHeader2(h);
        image.imageInfo = NewInfo2(h, colors);
        for (std::uint32_t i = 0; i < colors; ++i)
            image.imageInfo->colors[i] = RGB2{static_cast<std::uint8_t>(i), 1, 2, 0};
        ASSERT_TRUE(image.imageBits.Allocate(h.cbImage));
        image.formatName = "Windows BMP";
    }
    void Show()
    {
        image.imageLoaded = 1;
        CreateDisplayBitmap(0);
    }
};

TEST_F(ImageRecordTest, EightBitsWithSixteenColoursGrowToTheFullTable)
{
    FillImageSide(5, 3, 8, 16);
    Show();
    ASSERT_TRUE(image.dispHeader && image.dispInfo);
    EXPECT_EQ(image.imageHeader->cclrUsed, 256u);
    EXPECT_EQ(*image.dispHeader, *image.imageHeader);
    ASSERT_EQ(image.dispInfo->colors.size(), 256u);
    EXPECT_EQ(image.dispInfo->colors[15], (RGB2{15, 1, 2, 0}));
    for (std::size_t i = 16; i < 256; ++i)
        EXPECT_EQ(image.dispInfo->colors[i], RGB2{}) << i;
    // The info block's own header copy still carries the reader's count.
    EXPECT_EQ(image.dispInfo->header.cclrUsed, 16u);
    EXPECT_NE(image.dispBitmap, 0u);
    EXPECT_EQ(image.dispFormatName, "Windows BMP");

    ASSERT_TRUE(SyncImageFromDisplay());
    EXPECT_EQ(image.imageInfo->colors.size(), 256u);
    EXPECT_EQ(*image.imageHeader, *image.dispHeader);
}

TEST_F(ImageRecordTest, TwentyFourBitsHaveNoTable)
{
    FillImageSide(4, 4, 24, 0);
    Show();
    EXPECT_EQ(image.dispHeader->cclrUsed, 0u);
    EXPECT_TRUE(image.dispInfo->colors.empty());
    ASSERT_TRUE(SyncImageFromDisplay());
    EXPECT_TRUE(image.imageInfo->colors.empty());
}

TEST_F(ImageRecordTest, SyncCopiesAnEditedDisplaySide)
{
    FillImageSide(4, 4, 24, 0);
    Show();
    // An operation turned the display side into an 8-bit grey image.
    image.dispHeader->cBitCount = 8;
    image.dispHeader->cclrUsed = 256;
    image.dispInfo = NewInfo2(*image.dispHeader, 256);
    image.dispInfo->colors[200] = RGB2{200, 200, 200, 0};
    ASSERT_TRUE(SyncImageFromDisplay());
    EXPECT_EQ(image.imageHeader->cBitCount, 8);
    ASSERT_EQ(image.imageInfo->colors.size(), 256u);
    EXPECT_EQ(image.imageInfo->colors[200], (RGB2{200, 200, 200, 0}));
}

TEST_F(ImageRecordTest, NewDisplaySideReplacesTheOldBitmap)
{
    FillImageSide(2, 2, 4, 16);
    Show();
    const pf::Bitmap first = image.dispBitmap;
    RebuildDisplayBitmap(0);
    EXPECT_NE(image.dispBitmap, first);
    EXPECT_EQ(headless::Current().bitmaps.size(), 1u);
    EXPECT_EQ(headless::Current().presentationSpacesHeld, 0);
    EXPECT_GE(headless::Current().invalidations, 1);
    EXPECT_EQ(headless::Current().pointer, pf::PointerShape::Wait);  // the caller restores it
}

TEST_F(ImageRecordTest, NothingIsMadeWithoutALoadedImage)
{
    FillImageSide(2, 2, 24, 0);
    CreateDisplayBitmap(0);
    EXPECT_FALSE(image.dispHeader);
    EXPECT_EQ(image.dispBitmap, 0u);
}

TEST_F(ImageRecordTest, ReleaseFreesOnlyTheImageSide)
{
    FillImageSide(2, 2, 24, 0);
    Show();
    ReleaseImage();
    EXPECT_FALSE(image.imageHeader);
    EXPECT_FALSE(image.imageInfo);
    EXPECT_FALSE(image.imageBits);
    EXPECT_TRUE(image.dispHeader);
    ReleaseImage();  // releasing twice is harmless
}

TEST_F(ImageRecordTest, FailedBitmapLeavesANullHandle)
{
    FillImageSide(2, 2, 24, 0);
    headless::Current().failBitmapCreation = true;
    Show();
    EXPECT_EQ(image.dispBitmap, 0u);
    EXPECT_TRUE(image.dispHeader);
}

}  // namespace
