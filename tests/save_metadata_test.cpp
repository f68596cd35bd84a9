// The viewer keeps a file's metadata through edits, undo and Save As; its
// thumbnail only while nothing was edited.
#include <gtest/gtest.h>

#include "app/save_image.h"
#include "resources/ids.h"
#include "tests/shell_fixtures.h"

namespace {

// Fixture that builds, in the test's own directory, a 40 × 30 JPEG with a camera make, orientation
// 1, EXIF size 40 × 30, an XMP title and an embedded 16 × 12 thumbnail. Each test is skipped when
// ImageMagick or exiftool cannot be run.
class SaveMetadataTest : public test::ShellTest {
protected:
    // Path of the tagged JPEG; set in SetUp and opened by each test.
    std::string camera;

    void SetUp() override
    {
        test::ShellTest::SetUp();
        CreateWindow();
        if (!test::HaveImageMagick() || test::Run("exiftool -ver >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "ImageMagick or exiftool is not installed";
        const std::string thumbnail = cwd.dir().File("thumbnail.jpg").string();
        camera = cwd.dir().File("camera.jpg").string();
        // The thumbnail is written first because exiftool's "-ThumbnailImage<=file" reads it from
        // disk to embed it.
        ASSERT_EQ(test::Run(test::ImageMagick() + " -size 16x12 gradient: " + thumbnail), 0);
        ASSERT_EQ(test::Run(test::ImageMagick() + " -size 40x30 gradient:red-blue " + camera), 0);
        ASSERT_EQ(test::Run("exiftool -q -overwrite_original -Make=ViewerCam -Orientation#=1 -ExifImageWidth=40 "
                            "-ExifImageHeight=30 -XMP-dc:Title=Kept '-ThumbnailImage<=" +
                            thumbnail + "' " + camera),
                  0);
    }

    // Reads one tag with exiftool: -s3 prints the bare value and -n keeps numbers untranslated.
    // The value keeps exiftool's trailing newline and is "" when the tag is absent; the exit
    // status is ignored, so a missing tag compares as "" instead of failing.
    std::string Tag(const std::string& file, const std::string& tag)
    {
        std::string value;
        test::Run("exiftool -s3 -n -" + tag + " " + test::Quoted(file), &value);
        return value;
    }
};

TEST_F(SaveMetadataTest, SaveAsKeepsMetadataAndDropsTheThumbnailAfterAnEdit)
{
    OpenThroughDialog(camera);
    ASSERT_TRUE(Record().loaded());
    const std::string unedited = cwd.dir().File("unedited.png").string();
    // Saved before any edit, the thumbnail still matches the pixels, so it has to survive.
    ASSERT_EQ(SaveImageFile(unedited, FORMAT_PNG), 0);
    EXPECT_EQ(Tag(unedited, "Make"), "ViewerCam\n");
    EXPECT_NE(Tag(unedited, "ThumbnailLength"), "");

    // Undo removes only the invert, so the pixels are a right turn of 40 × 30, that is 30 wide.
    // That is why ExifImageWidth must read 30 while Orientation stays 1: the turn is in the
    // pixels, not in the tag.
    Command(IDM_ROTATE_RIGHT);
    Command(IDM_INVERT);
    Command(IDM_UNDO);
    for (auto [name, format] : {std::pair{"turned.png", FORMAT_PNG}, std::pair{"turned.jpg", FORMAT_JPEG},
                                std::pair{"turned.webp", FORMAT_WEBP}}) {
        SCOPED_TRACE(name);
        const std::string path = cwd.dir().File(name).string();
        ASSERT_EQ(SaveImageFile(path, format), 0);
        EXPECT_EQ(Tag(path, "Make"), "ViewerCam\n");
        EXPECT_EQ(Tag(path, "Title"), "Kept\n");
        EXPECT_EQ(Tag(path, "Orientation"), "1\n");
        EXPECT_EQ(Tag(path, "ExifImageWidth"), "30\n");
        // After an edit the old thumbnail no longer matches, so every one of these formats must
        // drop it.
        EXPECT_EQ(Tag(path, "ThumbnailLength"), "");
    }
    // The legacy formats hold none.
    const std::string bitmap = cwd.dir().File("turned.bmp").string();
    ASSERT_EQ(SaveImageFile(bitmap, FORMAT_WIN3_BMP), 0);
    EXPECT_EQ(Tag(bitmap, "Make"), "");
}

// The pixels as djpeg decodes them (a PPM).
std::string Decoded(const std::string& jpeg)
{
    std::string pixels;
    // djpeg writes a PPM to standard output, captured here, so two JPEGs compare by decoded pixels
    // rather than by their bytes.
    EXPECT_EQ(test::Run("djpeg -pnm " + test::Quoted(jpeg), &pixels), 0);
    return pixels;
}

TEST_F(SaveMetadataTest, SaveAsJpegTurnsLosslesslyWhileThePixelsAreATurnOfTheFile)
{
    if (test::Run("jpegtran -version >/dev/null 2>&1 </dev/null") != 0)
        GTEST_SKIP() << "jpegtran is not installed";
    // 48 x 32 in 4:2:0: whole blocks, so every turn is exact.
    const std::string source = cwd.dir().File("photo.jpg").string();
    // 48 and 32 are multiples of 16, the 4:2:0 block size, which is what lets jpegtran -perfect
    // succeed.
    ASSERT_EQ(test::Run(test::ImageMagick() + " -size 48x32 plasma:fractal -seed 5 -quality 85 " + source), 0);
    OpenThroughDialog(source);
    ASSERT_TRUE(Record().loaded());
    const std::string expected = cwd.dir().File("expected.jpg").string();
    const std::string saved = cwd.dir().File("saved.jpg").string();

    // A turn and a mirror, an edit undone: the file's blocks, transposed.
    Command(IDM_ROTATE_RIGHT);
    Command(IDM_MIRROR_VERTICAL);
    Command(IDM_INVERT);
    Command(IDM_UNDO);
    // Through Save As, which renames the record before it writes.
    hl().fileDialogAnswers.push_back({true, true, saved});
    Command(IDM_SAVE_JPEG);
    EXPECT_TRUE(hl().messageBoxes.empty());
    // Save As has switched the record to the new path.
    EXPECT_EQ(Record().fileName(), saved);
    ASSERT_EQ(test::Run("jpegtran -perfect -transpose -outfile " + expected + " " + source), 0);
    EXPECT_TRUE(Decoded(saved) == Decoded(expected));
    // After the transpose, width and height swap: 32 wide, 48 high.
    EXPECT_EQ(Tag(saved, "ImageSize"), "32 48\n");

    // Inverted, the pixels are no turn of the file's: encoded again.
    Command(IDM_INVERT);
    // Once inverted, the pixels are no turn of the file, so the saver must encode them again and
    // the decode must differ.
    ASSERT_EQ(SaveImageFile(saved, FORMAT_JPEG), 0);
    EXPECT_FALSE(Decoded(saved) == Decoded(expected));
}

}  // namespace
