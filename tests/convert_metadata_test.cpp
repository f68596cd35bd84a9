// Exif, XMP and IPTC through lumy-convert, with exiftool as the oracle: what
// survives each conversion, what follows the picture, what --strip leaves.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/test_support.h"

namespace {

// Both tools must be runnable. Only the exit status of exiftool's version query counts, with its
// output discarded, so each test below can skip on a machine that lacks either tool instead of
// failing.
bool HaveTools()
{
    return test::HaveImageMagick() && test::Run("exiftool -ver >/dev/null 2>&1") == 0;
}

// Returns the converter's exit status from `test::Run`. The arguments are pasted into the command
// line as they are, so callers pass paths that need no quoting.
int Convert(const std::string& arguments, std::string* messages = nullptr)
{
    std::string output;
    // With stderr merged into stdout, `messages` receives warnings and errors as well as normal
    // output, in the order they were written.
    const int status = test::Run(std::string(LUMY_CONVERT_PATH) + " " + arguments + " 2>&1", &output);
    if (messages)
        *messages = output;
    return status;
}

// The tags exiftool reports, by name, with numeric values (-n).
std::map<std::string, std::string> Tags(const std::filesystem::path& file)
{
    std::string output;
    // `-s` prints tag names instead of descriptions. Only the tags listed here are asked for, and
    // a tag the file lacks prints no line. Callers therefore test absence with `count()`, while
    // `operator[]` yields "" for a missing tag.
    test::Run("exiftool -s -n -Make -Model -DateTimeOriginal -ExposureTime -GPSLatitude -GPSLatitudeRef "
              "-Orientation -ExifImageWidth -ExifImageHeight -ThumbnailLength -XMP:Title -IPTC:Keywords "
              "-ICC_Profile:ProfileDescription " +
                  test::Quoted(file.string()),
              &output);
    std::map<std::string, std::string> tags;
    std::size_t start = 0;
    // Each output line is `Name<padding> : value`. For example "Make            : TestCam" becomes
    // the entry Make → TestCam. Lines without " : " are skipped. If a name appears twice, the
    // later line wins.
    while (start < output.size()) {
        // When the last line has no newline, `find` returns npos and `min` clamps it to the size,
        // so that line is still read.
        const std::size_t end = std::min(output.find('\n', start), output.size());
        const std::string line = output.substr(start, end - start);
        const std::size_t colon = line.find(" : ");
        if (colon != std::string::npos) {
            std::string name = line.substr(0, colon);
            // `-s` pads names into a column, so the trailing spaces are cut to make map keys such
            // as "Title".
            name.erase(name.find_last_not_of(' ') + 1);
            tags[name] = line.substr(colon + 3);
        }
        // Steps past the newline. After the last line this passes the end of the output and ends
        // the loop.
        start = end + 1;
    }
    return tags;
}

// A 64 x 48 camera JPEG: camera tags, exposure, its pixel dimensions, GPS, an XMP title (and
// XMP orientation), IPTC keywords and a thumbnail, with the orientation given.
std::filesystem::path CameraJpeg(const test::TempDir& dir, int orientation)
{
    // The thumbnail is written first because the exiftool call below reads it from this file
    // through `-ThumbnailImage<=`.
    const auto thumbnail = dir.File("thumbnail.jpg");
    // The orientation is part of the name, so sources with different orientations can share one
    // directory. The thumbnail file is rewritten on each call.
    const auto path = dir.File("camera" + std::to_string(orientation) + ".jpg");
    // The checks use `EXPECT` rather than `ASSERT` because `ASSERT` macros only compile in
    // functions returning void, and this one returns the path.
    EXPECT_EQ(test::Run(test::ImageMagick() + " -size 16x12 gradient:yellow-green " + thumbnail.string()), 0);
    EXPECT_EQ(test::Run(test::ImageMagick() + " -size 64x48 gradient:red-blue -quality 92 " + path.string()), 0);
    // `#=` writes the number itself rather than a printed form. EXIF and XMP-tiff orientation get
    // the same value. `-overwrite_original` keeps exiftool from leaving a backup copy next to the
    // file.
    EXPECT_EQ(
        test::Run(
            "exiftool -q -overwrite_original -Make=TestCam -Model='Model Z' "
            "'-DateTimeOriginal=2020:01:02 03:04:05' -ExposureTime=0.004 -GPSLatitude=48.5 "
            "-GPSLatitudeRef=N -ExifImageWidth=64 -ExifImageHeight=48 -XMP-dc:Title=Hello -XMP-tiff:Orientation#=" +
            std::to_string(orientation) + " -IPTC:Keywords=lumy -Orientation#=" + std::to_string(orientation) +
            " '-ThumbnailImage<=" + thumbnail.string() + "' " + path.string()),
        0);
    return path;
}

TEST(ConvertMetadata, CameraTagsSurviveEveryFormatThatHoldsThem)
{
    if (!HaveTools())
        GTEST_SKIP() << "ImageMagick or exiftool is not installed";
    test::TempDir dir;
    const auto source = CameraJpeg(dir, 1);
    // Each target format gets its own output name, and each is then converted back into JPEG to
    // show the tags survive a second trip.
    for (const char* extension : {"png", "webp", "avif", "jxl", "jpg"}) {
        SCOPED_TRACE(extension);
        const auto output = dir.File(std::string("out.") + extension);
        // An `ASSERT` failure here ends the whole test, not just this format's iteration.
        ASSERT_EQ(Convert("--quality 80 " + source.string() + " " + output.string()), 0);
        auto tags = Tags(output);
        EXPECT_EQ(tags["Make"], "TestCam");
        EXPECT_EQ(tags["Model"], "Model Z");
        EXPECT_EQ(tags["DateTimeOriginal"], "2020:01:02 03:04:05");
        EXPECT_EQ(tags["ExposureTime"], "0.004");
        EXPECT_EQ(tags["GPSLatitude"], "48.5");
        EXPECT_EQ(tags["Title"], "Hello");
        EXPECT_EQ(tags["Orientation"], "1");
        EXPECT_EQ(tags.count("ProfileDescription"), 0u);  // no ICC goes along
        // IPTC only from JPEG to JPEG.
        EXPECT_EQ(tags["Keywords"], std::string(extension) == "jpg" ? "lumy" : "");

        // And on again from that format into JPEG.
        const auto again = dir.File(std::string("again-") + extension + ".jpg");
        // The second trip checks only a sample of the tags: camera, GPS and XMP.
        ASSERT_EQ(Convert("--quality 80 " + output.string() + " " + again.string()), 0);
        tags = Tags(again);
        EXPECT_EQ(tags["Make"], "TestCam");
        EXPECT_EQ(tags["GPSLatitude"], "48.5");
        EXPECT_EQ(tags["Title"], "Hello");
    }
}

TEST(ConvertMetadata, TiffTagsBecomeExif)
{
    if (!HaveTools())
        GTEST_SKIP() << "ImageMagick or exiftool is not installed";
    test::TempDir dir;
    const auto source = dir.File("camera.tif");
    // A 20 × 10 TIFF with camera, GPS and XMP tags set by exiftool becomes the source. It is
    // converted with default options.
    ASSERT_EQ(test::Run(test::ImageMagick() + " -size 20x10 gradient: " + source.string()), 0);
    ASSERT_EQ(test::Run("exiftool -q -overwrite_original -Make=TiffCam -GPSLatitude=10 -GPSLatitudeRef=S "
                        "-XMP-dc:Title=Tiff " +
                        source.string()),
              0);
    const auto output = dir.File("out.png");
    ASSERT_EQ(Convert(source.string() + " " + output.string()), 0);
    auto tags = Tags(output);
    EXPECT_EQ(tags["Make"], "TiffCam");
    // With `-n`, exiftool reports a southern latitude as a negative number, so a value of "-10"
    // together with Ref S shows both tags arrived.
    EXPECT_EQ(tags["GPSLatitude"], "-10");
    EXPECT_EQ(tags["GPSLatitudeRef"], "S");
    EXPECT_EQ(tags["Title"], "Tiff");
}

TEST(ConvertMetadata, OrientationBecomesOneAndDimensionsFollowThePicture)
{
    if (!HaveTools())
        GTEST_SKIP() << "ImageMagick or exiftool is not installed";
    test::TempDir dir;
    struct Case {
        int orientation;
        const char* edits;
        const char* width;
        const char* height;
    };
    // Expected sizes of the 64 × 48 source after conversion. Orientations 6 and 8 turn it to 48 ×
    // 64, while 3 keeps 64 × 48. The edits apply to the upright picture: orientation 6 followed by
    // `--rotate-left` comes back to 64 × 48. `--resize 32x20` gives exactly 32 × 20.
    const Case cases[] = {
        {6, "", "48", "64"},
        {8, "", "48", "64"},
        {3, "", "64", "48"},
        {1, "--rotate-right", "48", "64"},
        {1, "--resize 32x20", "32", "20"},
        {6, "--rotate-left", "64", "48"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.orientation) + " " + c.edits);
        const auto source = CameraJpeg(dir, c.orientation);
        for (const char* extension : {"png", "jpg"}) {
            // Both outputs are overwritten by each case in turn.
            const auto output = dir.File(std::string("out.") + extension);
            ASSERT_EQ(Convert(std::string(c.edits) + " " + source.string() + " " + output.string()), 0);
            auto tags = Tags(output);
            EXPECT_EQ(tags["Orientation"], "1");
            std::string xmpOrientation;
            // `-s3` prints the bare value with its newline, hence the "1\n" expected.
            test::Run("exiftool -s3 -n -XMP-tiff:Orientation " + output.string(), &xmpOrientation);
            EXPECT_EQ(xmpOrientation, "1\n");
            EXPECT_EQ(tags["ExifImageWidth"], c.width);
            EXPECT_EQ(tags["ExifImageHeight"], c.height);
            // The pixels are not the ones the source stored: its thumbnail goes.
            EXPECT_EQ(tags.count("ThumbnailLength"), 0u);
            // The camera tags stay even though the orientation, dimensions and thumbnail change.
            EXPECT_EQ(tags["Make"], "TestCam");
        }
    }
}

TEST(ConvertMetadata, ThumbnailStaysOnlyWhileThePixelsAreTheSources)
{
    if (!HaveTools())
        GTEST_SKIP() << "ImageMagick or exiftool is not installed";
    test::TempDir dir;
    const auto source = CameraJpeg(dir, 1);
    // The source's thumbnail length is the value that a kept thumbnail must show again.
    const std::string thumbnail = Tags(source)["ThumbnailLength"];
    // Without this check, a source with no thumbnail would make "" equal "" and every case would
    // pass.
    ASSERT_FALSE(thumbnail.empty());
    // Options that leave the pixels as stored (none, or only a new quality) keep the thumbnail.
    // Inverting, greying or mirroring drop it.
    const struct {
        const char* arguments;
        bool kept;
    } cases[] = {
        {"", true}, {"--quality 70", true}, {"--invert", false}, {"--gray", false}, {"--mirror-vertical", false},
    };
    for (const auto& c : cases) {
        for (const char* extension : {"png", "webp", "jpg"}) {
            SCOPED_TRACE(std::string(c.arguments) + " " + extension);
            const auto output = dir.File(std::string("out.") + extension);
            ASSERT_EQ(Convert(std::string(c.arguments) + " " + source.string() + " " + output.string()), 0);
            EXPECT_EQ(Tags(output)["ThumbnailLength"], c.kept ? thumbnail : "");
        }
    }
}

TEST(ConvertMetadata, StripWritesNone)
{
    if (!HaveTools())
        GTEST_SKIP() << "ImageMagick or exiftool is not installed";
    test::TempDir dir;
    // An orientation 6 source, so stripping is also checked on a picture that must be turned.
    const auto source = CameraJpeg(dir, 6);
    for (const char* arguments : {"", "--quality 80", "--rotate-left"}) {
        for (const char* extension : {"png", "webp", "avif", "jxl", "jpg"}) {
            SCOPED_TRACE(std::string(arguments) + " " + extension);
            const auto output = dir.File(std::string("out.") + extension);
            // With an empty `arguments`, the double space in the command line is harmless to the
            // shell.
            ASSERT_EQ(Convert(std::string("--strip ") + arguments + " " + source.string() + " " + output.string()), 0);
            const auto tags = Tags(output);
            // `count` is used because `tags` is const, and `operator[]` is not available on a
            // const map.
            for (const char* name : {"Make", "Model", "GPSLatitude", "Title", "Keywords", "ThumbnailLength"})
                EXPECT_EQ(tags.count(name), 0u) << name;
        }
    }
}

TEST(ConvertMetadata, LegacyFormatsHoldNoneAndPlainSourcesGetNone)
{
    if (!HaveTools())
        GTEST_SKIP() << "ImageMagick or exiftool is not installed";
    test::TempDir dir;
    const auto source = CameraJpeg(dir, 1);
    // BMP stands for a format that keeps no metadata. The converter's own output then serves as a
    // source without any metadata.
    const auto bitmap = dir.File("out.bmp");
    ASSERT_EQ(Convert(source.string() + " " + bitmap.string()), 0);
    EXPECT_EQ(Tags(bitmap).count("Make"), 0u);
    // A file without metadata gives files without metadata.
    for (const char* extension : {"png", "webp", "jxl", "jpg"}) {
        SCOPED_TRACE(extension);
        const auto output = dir.File(std::string("plain.") + extension);
        ASSERT_EQ(Convert(bitmap.string() + " " + output.string()), 0);
        std::string listing;
        // `-G0` prefixes each line with its group. exiftool prints nothing when none of the EXIF,
        // XMP or IPTC groups has a tag, so any written tag shows up as a non-empty listing.
        test::Run("exiftool -s -G0 -EXIF:all -XMP:all -IPTC:all " + output.string(), &listing);
        EXPECT_EQ(listing, "");
    }
}

}  // namespace
