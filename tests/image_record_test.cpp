// The image record: a loaded picture made what the display shows, edits
// committed and exchanged, the display's bitmap following each change.
#include <gtest/gtest.h>

#include <cstring>

#include "app/image_record.h"
#include "app/window_display.h"
#include "image/image_limits.h"
#include "image/picture.h"
#include "shell/display_bitmap.h"
#include "tests/headless/headless.h"
#include "tests/test_support.h"

namespace {

// Fixture whose state is reset before and after each test, so the record and the headless
// platform's counts such as bitmaps and invalidations start fresh.
class ImageRecordTest : public ::testing::Test {
protected:
    void SetUp() override { test::ResetProgramState(); }
    void TearDown() override { test::ResetProgramState(); }

    // Installs a picture as a reader would.
    void Install(std::uint32_t cx, std::uint32_t cy, std::uint16_t bitCount, std::uint32_t colors)
    {
        Picture picture;
        ASSERT_TRUE(MakePicture(cx, cy, bitCount, colors, &picture));
        // Each entry takes its index as its first component, so entry 15 becomes {15, 1, 2, 0} and
        // installed entries stay distinct from zeroed ones.
        for (std::uint32_t i = 0; i < colors; ++i)
            picture.colors[i] = RGB2{static_cast<std::uint8_t>(i), 1, 2, 0};
        ASSERT_TRUE(InstallPicture(std::move(picture), "Windows BMP"));
        // Installing alone leaves the record not loaded; the display bitmap made in Show is what
        // makes it loaded, as the first test checks.
        EXPECT_FALSE(Record().loaded());
    }
    void Show() { CreateDisplayBitmap(0); }
};

TEST_F(ImageRecordTest, EightBitsWithSixteenColoursGrowToTheFullTable)
{
    Install(5, 3, 8, 16);
    Show();
    ASSERT_TRUE(Record().loaded());
    // Sixteen installed colours at 8 bits come out as a 256-entry table: entries 0 to 15 as
    // installed, the other 240 zeroed, and cclrUsed raised to match.
    EXPECT_EQ(Record().picture().header.cclrUsed, 256u);
    ASSERT_EQ(Record().picture().colors.size(), 256u);
    EXPECT_EQ(Record().picture().colors[15], (RGB2{15, 1, 2, 0}));
    for (std::size_t i = 16; i < 256; ++i)
        EXPECT_EQ(Record().picture().colors[i], RGB2{}) << i;
    EXPECT_NE(CurrentDisplayBitmap().bitmap, 0u);
    EXPECT_EQ(CurrentDisplayBitmap().cx, 5u);
    EXPECT_EQ(CurrentDisplayBitmap().cy, 3u);
    EXPECT_EQ(Record().formatName(), "Windows BMP");
}

TEST_F(ImageRecordTest, TwentyFourBitsHaveNoTable)
{
    Install(4, 4, 24, 0);
    Show();
    EXPECT_EQ(Record().picture().header.cclrUsed, 0u);
    EXPECT_TRUE(Record().picture().colors.empty());
}

TEST_F(ImageRecordTest, NewBitmapReplacesTheOld)
{
    Install(2, 2, 4, 16);
    Show();
    const pf::Bitmap first = CurrentDisplayBitmap().bitmap;
    // Exactly one bitmap stays in the headless platform after a rebuild, so the first was freed,
    // and no presentation space is left held.
    RebuildDisplayBitmap(0);
    EXPECT_NE(CurrentDisplayBitmap().bitmap, first);
    EXPECT_EQ(headless::Current().bitmaps.size(), 1u);
    EXPECT_EQ(headless::Current().presentationSpacesHeld, 0);
    EXPECT_GE(headless::Current().invalidations, 1);
    EXPECT_EQ(headless::Current().pointer, pf::PointerShape::Wait);  // the caller restores it
}

TEST_F(ImageRecordTest, NothingIsLoadedWithoutAPicture)
{
    Install(2, 2, 24, 0);
    // Released before Show, so Show has no picture and makes no bitmap.
    ReleaseImage();
    Show();
    EXPECT_FALSE(Record().loaded());
    EXPECT_EQ(CurrentDisplayBitmap().bitmap, 0u);
}

TEST_F(ImageRecordTest, ReleaseFreesThePictureAndTheNextShowTheBitmap)
{
    Install(2, 2, 24, 0);
    Show();
    ReleaseImage();
    EXPECT_FALSE(Record().loaded());
    EXPECT_FALSE(Record().picture());
    EXPECT_FALSE(Record().View().bits);
    ReleaseImage();  // releasing twice is harmless
    // Showing after a release also frees the bitmap the earlier Show made, leaving the platform
    // with none.
    ShowRecordPicture(0);
    EXPECT_EQ(CurrentDisplayBitmap().bitmap, 0u);
    EXPECT_TRUE(headless::Current().bitmaps.empty());
}

TEST_F(ImageRecordTest, FailedBitmapLeavesANullHandle)
{
    Install(2, 2, 24, 0);
    // Bitmap creation fails here; the picture stays loaded and only the handle is null.
    headless::Current().failBitmapCreation = true;
    Show();
    EXPECT_EQ(CurrentDisplayBitmap().bitmap, 0u);
    EXPECT_TRUE(Record().loaded());
}

// A cx × cy picture at bitCount bits whose rows, table and header fields
// all differ from what Install gives.
Picture EditedPicture(std::uint32_t cx, std::uint32_t cy, std::uint16_t bitCount)
{
    Picture picture;
    // Depths up to 8 get their full table: 1 bit gives 2 entries, 4 gives 16, 8 gives 256; 24 bits
    // gives none.
    const std::size_t colors = bitCount <= 8 ? std::size_t{1} << bitCount : 0;
    EXPECT_TRUE(MakePicture(cx, cy, bitCount, colors, &picture));
    for (std::size_t i = 0; i < colors; ++i)
        picture.colors[i] = RGB2{static_cast<std::uint8_t>(255 - i), 9, 8, 0};
    // Bytes follow i × 7 + 1 kept to 8 bits: byte 0 is 1, byte 1 is 8, byte 37 wraps from 260 to
    // 4.
    for (std::uint64_t i = 0; i < picture.bits.size(); ++i)
        picture.bits.data()[i] = static_cast<std::uint8_t>(i * 7 + 1);
    picture.header.cclrImportant = 2;
    picture.header.cPlanes = 1;
    return picture;
}

TEST_F(ImageRecordTest, CommitMakesTheEditThePictureAtEveryDepth)
{
    for (const std::uint16_t bitCount : {1, 4, 8, 24}) {
        SCOPED_TRACE(bitCount);
        // Each depth begins from a reset and the same 5 × 3, 8-bit install, so no commit sees an
        // earlier one's result.
        test::ResetProgramState();
        Install(5, 3, 8, 16);
        Show();
        const pf::Bitmap before = CurrentDisplayBitmap().bitmap;
        const int invalidations = headless::Current().invalidations;

        // Turned: 3 × 5 at the new depth.
        Picture picture = EditedPicture(3, 5, bitCount);
        // Header, table and rows are copied here because the picture is moved into the commit on
        // the next line.
        const BITMAPINFOHEADER2 header = picture.header;
        const std::vector<RGB2> colors = picture.colors;
        const std::vector<std::uint8_t> bits(picture.bits.data(), picture.bits.data() + picture.bits.size());
        ASSERT_TRUE(CommitDisplayPicture(0, std::move(picture)));

        EXPECT_EQ(Record().picture().header, header);
        // The committed size fields follow the new 3-pixel width and 5 rows, not the 5 × 3 picture
        // that was replaced.
        EXPECT_EQ(Record().picture().header.cbImage, RowSize(3, bitCount) * 5);
        EXPECT_EQ(Record().picture().rowSize(), RowSize(3, bitCount));
        EXPECT_EQ(Record().picture().colors, colors);
        ASSERT_EQ(Record().picture().bits.size(), bits.size());
        EXPECT_EQ(std::memcmp(Record().picture().bits.data(), bits.data(), bits.size()), 0);
        // A new bitmap of the new rows, the old one gone; the window repaints.
        EXPECT_NE(CurrentDisplayBitmap().bitmap, before);
        EXPECT_EQ(CurrentDisplayBitmap().cx, 3u);
        ASSERT_EQ(headless::Current().bitmaps.size(), 1u);
        // The one remaining bitmap was made from the committed header and table.
        EXPECT_EQ(headless::Current().bitmaps.begin()->second.format, header);
        EXPECT_EQ(headless::Current().bitmaps.begin()->second.info.colors, colors);
        EXPECT_GT(headless::Current().invalidations, invalidations);
        EXPECT_EQ(Record().formatName(), "Windows BMP");
    }
}

TEST_F(ImageRecordTest, ExchangeHandsBackTheReplacedPictureWithItsOwnRows)
{
    Install(5, 3, 8, 16);
    Show();
    Picture turned = EditedPicture(3, 5, 24);
    // The exchange puts the 3 × 5 edit into the record and hands the replaced picture back through
    // the same pointer.
    ASSERT_TRUE(ExchangeDisplayPicture(0, &turned));
    // What comes back is the 5 × 3 picture, read row by row at its own width.
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned.width(), 5u);
    EXPECT_EQ(turned.height(), 3u);
    EXPECT_EQ(turned.rowSize(), RowSize(5, 8));
    // The returned picture's view also steps rows at the old 5-pixel, 8-bit size, so its rows are
    // not reread at the new width.
    EXPECT_EQ(turned.View().rowSize, RowSize(5, 8));
    EXPECT_EQ(Record().picture().rowSize(), RowSize(3, 24));
}

TEST_F(ImageRecordTest, RefusedCommitLeavesThePicture)
{
    Install(4, 2, 24, 0);
    // Nothing loaded: nothing to commit to.
    EXPECT_FALSE(CommitDisplayPicture(0, EditedPicture(2, 2, 8)));
    EXPECT_EQ(Record().picture().width(), 4u);

    Show();
    const BITMAPINFOHEADER2 header = Record().picture().header;
    const pf::Bitmap bitmap = CurrentDisplayBitmap().bitmap;
    // A default-constructed picture is refused once loaded, leaving header, bitmap handle and the
    // two 24-bit rows of 4 pixels unchanged.
    EXPECT_FALSE(CommitDisplayPicture(0, Picture{}));  // an empty picture
    EXPECT_EQ(Record().picture().header, header);
    EXPECT_EQ(CurrentDisplayBitmap().bitmap, bitmap);
    EXPECT_EQ(Record().picture().bits.size(), RowSize(4, 24) * 2);
}

}  // namespace

// AsDisplayed makes a decoded picture what the record holds once it is
// loaded, so the converter writes the same bytes as the viewer's Save As.
TEST_F(ImageRecordTest, AsDisplayedMatchesTheLoadedPicture)
{
    // Colour counts either match the table a depth holds or do not: 1 bit with 2 or 5, 4 bits with
    // 3 or 16, 8 bits with 17 or 300, and 24 bits with none or 4.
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
        // A set first byte lets the row comparison below see content carried over, not only sizes.
        picture.bits.data()[0] = 0x5A;

        Picture copy;
        // A copy is installed so the test's own picture stays available for AsDisplayed and the
        // comparison with the record.
        ASSERT_TRUE(CopyPicture(picture.View(), &copy));
        ASSERT_TRUE(InstallPicture(std::move(copy), "Windows BMP"));
        CreateDisplayBitmap(0);

        ASSERT_TRUE(AsDisplayed(&picture));
        EXPECT_EQ(picture.header, Record().picture().header);
        EXPECT_EQ(picture.colors, Record().picture().colors);
        ASSERT_EQ(picture.bits.size(), Record().picture().bits.size());
        EXPECT_EQ(std::memcmp(picture.bits.data(), Record().picture().bits.data(), picture.bits.size()), 0);
        // The fixture resets only around the whole test, so each case resets before the next
        // install.
        test::ResetProgramState();
    }
}
