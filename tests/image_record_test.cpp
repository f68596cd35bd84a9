// The image record: display side made from the image side, and back.
#include <gtest/gtest.h>

#include <cstring>

#include "app/image_record.h"
#include "image/image_limits.h"
#include "image/picture.h"
#include "tests/headless/headless.h"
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
    // The info block's header copy is kept in step with the display header.
    EXPECT_EQ(image.dispInfo->header, *image.dispHeader);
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

// A cx × cy picture at bitCount bits whose rows, table and header fields
// all differ from what FillImageSide gives.
Picture EditedPicture(std::uint32_t cx, std::uint32_t cy, std::uint16_t bitCount)
{
    Picture picture;
    const std::size_t colors = bitCount <= 8 ? std::size_t{1} << bitCount : 0;
    EXPECT_TRUE(MakePicture(cx, cy, bitCount, colors, &picture));
    for (std::size_t i = 0; i < colors; ++i)
        picture.colors[i] = RGB2{static_cast<std::uint8_t>(255 - i), 9, 8, 0};
    for (std::uint64_t i = 0; i < picture.bits.size(); ++i)
        picture.bits.data()[i] = static_cast<std::uint8_t>(i * 7 + 1);
    picture.header.cclrImportant = 2;
    picture.header.cPlanes = 1;
    return picture;
}

TEST_F(ImageRecordTest, CommitMakesThePictureTheDisplaySideAtEveryDepth)
{
    for (const std::uint16_t bitCount : {1, 4, 8, 24}) {
        SCOPED_TRACE(bitCount);
        test::ResetProgramState();
        FillImageSide(5, 3, 8, 16);
        Show();
        const BITMAPINFOHEADER2 imageHeader = *image.imageHeader;
        const pf::Bitmap before = image.dispBitmap;
        const int invalidations = headless::Current().invalidations;

        // Turned: 3 × 5 at the new depth.
        Picture picture = EditedPicture(3, 5, bitCount);
        const BITMAPINFOHEADER2 header = picture.header;
        const std::vector<RGB2> colors = picture.colors;
        const std::vector<std::uint8_t> bits(picture.bits.data(), picture.bits.data() + picture.bits.size());
        ASSERT_TRUE(CommitDisplayPicture(0, std::move(picture)));

        EXPECT_EQ(*image.dispHeader, header);
        EXPECT_EQ(image.dispInfo->header, header);
        EXPECT_EQ(image.dispHeader->cbImage, RowSize(3, bitCount) * 5);
        EXPECT_EQ(image.dispInfo->colors, colors);
        ASSERT_EQ(image.imageBits.size(), bits.size());
        EXPECT_EQ(std::memcmp(image.imageBits.data(), bits.data(), bits.size()), 0);
        // A new bitmap of the new rows, the old one gone; the window repaints.
        EXPECT_NE(image.dispBitmap, before);
        ASSERT_EQ(headless::Current().bitmaps.size(), 1u);
        EXPECT_EQ(headless::Current().bitmaps.begin()->second.format, header);
        EXPECT_EQ(headless::Current().bitmaps.begin()->second.info.colors, colors);
        EXPECT_GT(headless::Current().invalidations, invalidations);
        // The image side waits for a save to sync it; the format stays.
        EXPECT_EQ(*image.imageHeader, imageHeader);
        EXPECT_EQ(image.dispFormatName, "Windows BMP");
        ASSERT_TRUE(SyncImageFromDisplay());
        EXPECT_EQ(*image.imageHeader, header);
        EXPECT_EQ(image.imageInfo->header, header);
    }
}

TEST_F(ImageRecordTest, RefusedCommitLeavesTheDisplaySide)
{
    FillImageSide(4, 2, 24, 0);
    // Nothing loaded: nothing to commit to.
    EXPECT_FALSE(CommitDisplayPicture(0, EditedPicture(2, 2, 8)));
    EXPECT_FALSE(image.dispHeader);

    Show();
    const BITMAPINFOHEADER2 header = *image.dispHeader;
    const pf::Bitmap bitmap = image.dispBitmap;
    EXPECT_FALSE(CommitDisplayPicture(0, Picture{}));  // an empty picture
    EXPECT_EQ(*image.dispHeader, header);
    EXPECT_EQ(image.dispBitmap, bitmap);
    EXPECT_EQ(image.imageBits.size(), RowSize(4, 24) * 2);
}

}  // namespace

// AsDisplayed makes a loaded picture what the record's image side holds once
// the display side was made from it and copied back before a save: the
// converter writes the same bytes as the viewer without the record.
TEST_F(ImageRecordTest, AsDisplayedMatchesTheSyncedImageSide)
{
    const struct {
        std::uint16_t bitCount;
        std::size_t colors;
    } cases[] = {{1, 2}, {1, 5}, {4, 3}, {4, 16}, {8, 17}, {8, 300}, {24, 0}, {24, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bitCount << " bits, " << c.colors << " colours");
        Picture picture;
        ASSERT_TRUE(MakePicture(5, 3, c.bitCount, c.colors, &picture));
        for (std::size_t i = 0; i < c.colors; ++i)
            picture.colors[i] = RGB2{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(7 * i), 9, 0};
        picture.header.cPlanes = 1;
        picture.header.cxResolution = 2835;
        picture.bits.data()[0] = 0x5A;

        Picture copy;
        ASSERT_TRUE(CopyPicture(picture.View(), &copy));
        ASSERT_TRUE(InstallPicture(std::move(copy), "Windows BMP"));
        image.imageLoaded = 1;
        CreateDisplayBitmap(0);
        ASSERT_TRUE(SyncImageFromDisplay());

        ASSERT_TRUE(AsDisplayed(&picture));
        EXPECT_EQ(picture.header, *image.imageHeader);
        EXPECT_EQ(picture.colors, image.imageInfo->colors);
        ASSERT_EQ(picture.bits.size(), image.imageBits.size());
        EXPECT_EQ(std::memcmp(picture.bits.data(), image.imageBits.data(), picture.bits.size()), 0);
        test::ResetProgramState();
    }
}
