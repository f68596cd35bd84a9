// JPEG to JPEG in lumy-convert without a quality: mirrors, quarter turns and
// the Exif orientation applied to the DCT coefficients, checked against
// jpegtran -perfect (both decoded by djpeg), and the cases that re-encode.
#include <gtest/gtest.h>

#include <string>

#include "tests/test_support.h"

namespace {

const char* const kA98Profile = "/usr/share/color/icc/ghostscript/a98.icc";

// Every JpegTurn test skips unless ImageMagick answers and the jpegtran and exiftool version
// commands both exit with status 0.
bool HaveTools()
{
    return test::HaveImageMagick() && test::Run("jpegtran -version >/dev/null 2>&1 </dev/null") == 0 &&
           test::Run("exiftool -ver >/dev/null 2>&1") == 0;
}

// Runs lumy-convert with stderr joined to stdout, so `messages` holds everything it printed, and
// returns the exit status. The tests expect an empty `messages` on the lossless path and a
// "re-encoded" line when it falls back.
int Convert(const std::string& arguments, std::string* messages)
{
    return test::Run(std::string(LUMY_CONVERT_PATH) + " " + arguments + " 2>&1", messages);
}

// The pixels as djpeg decodes them (a PPM).
std::string Decoded(const std::filesystem::path& jpeg)
{
    std::string pixels;
    // The whole PPM, header included, is returned as one string, so comparing two of them checks
    // the size and every sample exactly.
    EXPECT_EQ(test::Run("djpeg -pnm " + test::Quoted(jpeg.string()), &pixels), 0);
    return pixels;
}

std::filesystem::path MakeJpeg(const test::TempDir& dir, const std::string& name, const std::string& size,
                               const std::string& sampling = "2x2")
{
    const auto path = dir.File(name);
    // The fixed seed makes each call draw the same plasma. The sampling factor sets the block
    // grid: 2x2 is 4:2:0 with 16 × 16 MCUs, and 1x1 is 4:4:4 with 8 × 8 ones.
    EXPECT_EQ(test::Run(test::ImageMagick() + " -size " + size + " plasma:fractal -seed 3 -sampling-factor " +
                        sampling + " -quality 85 " + path.string()),
              0);
    return path;
}

std::string Tag(const std::filesystem::path& file, const std::string& tag)
{
    std::string value;
    // -s3 prints the bare value and -n the numeric form, so the callers expect strings such as
    // "1\n". The exit status is ignored, so an absent tag yields an empty string.
    test::Run("exiftool -s3 -n -" + tag + " " + test::Quoted(file.string()), &value);
    return value;
}

// Each edit chain and the jpegtran transform that is the same turn.
struct TurnCase {
    const char* edits;
    const char* jpegtran;
};
// --mirror-vertical is jpegtran's horizontal flip and --mirror-horizontal its vertical flip. The
// last chain cancels out, so it is checked against no transform at all.
const TurnCase kTurns[] = {
    {"", ""},
    {"--mirror-vertical", "-flip horizontal"},
    {"--mirror-horizontal", "-flip vertical"},
    {"--rotate-right", "-rotate 90"},
    {"--rotate-right --rotate-right", "-rotate 180"},
    {"--rotate-left", "-rotate 270"},
    {"--rotate-right --mirror-vertical", "-transpose"},
    {"--rotate-right --mirror-horizontal", "-transverse"},
    {"--rotate-left --rotate-right --mirror-horizontal --mirror-horizontal", ""},
};

TEST(JpegTurn, EditsMatchJpegtranExactly)
{
    if (!HaveTools())
        GTEST_SKIP() << "ImageMagick, jpegtran or exiftool is not installed";
    test::TempDir dir;
    // 4:2:0 in whole 16 x 16 blocks, 4:4:4 in whole 8 x 8 ones.
    for (const auto& [size, sampling] : {std::pair{"64x48", "2x2"}, std::pair{"40x24", "1x1"}}) {
        const auto source = MakeJpeg(dir, "source.jpg", size, sampling);
        for (const TurnCase& turn : kTurns) {
            SCOPED_TRACE(std::string(size) + " " + turn.edits);
            const auto output = dir.File("out.jpg");
            const auto expected = dir.File("expected.jpg");
            std::string messages;
            ASSERT_EQ(Convert(std::string(turn.edits) + " " + source.string() + " " + output.string(), &messages), 0);
            EXPECT_EQ(messages, "");
            // jpegtran -perfect fails when a transform cannot be done losslessly, so this ASSERT
            // also confirms that the source size allows it.
            ASSERT_EQ(test::Run(std::string("jpegtran -perfect ") + turn.jpegtran + " -outfile " + expected.string() +
                                " " + source.string()),
                      0);
            EXPECT_TRUE(Decoded(output) == Decoded(expected));
        }
    }
}

TEST(JpegTurn, ExifOrientationIsAppliedInTheSameTurn)
{
    if (!HaveTools())
        GTEST_SKIP() << "ImageMagick, jpegtran or exiftool is not installed";
    test::TempDir dir;
    const auto stored = MakeJpeg(dir, "stored.jpg", "64x48");
    // The transform that makes each orientation upright.
    const char* const upright[] = {"",           "",           "-flip horizontal", "-rotate 180", "-flip vertical",
                                   "-transpose", "-rotate 90", "-transverse",      "-rotate 270"};
    // `upright` is indexed by the orientation value, so index 0 is unused; orientation 6, for
    // example, needs -rotate 90.
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const auto source = dir.File("oriented.jpg");
        // Make is set so that the converter's output can be checked for keeping Exif fields other
        // than the orientation.
        ASSERT_EQ(test::Run("exiftool -q -Orientation#=" + std::to_string(orientation) + " -Make=TurnCam -o " +
                            source.string() + " " + stored.string() + " && true || rm -f " + source.string()),
                  0);
        const auto expected = dir.File("expected.jpg");
        ASSERT_EQ(test::Run(std::string("jpegtran -perfect ") + upright[orientation] + " -outfile " +
                            expected.string() + " " + stored.string()),
                  0);
        // Alone, and composed with a turn of the converter's own.
        const auto output = dir.File("out.jpg");
        std::string messages;
        // With no edits, the converter applies the stored orientation itself and then writes
        // Orientation 1.
        ASSERT_EQ(Convert(source.string() + " " + output.string(), &messages), 0);
        EXPECT_EQ(messages, "");
        EXPECT_TRUE(Decoded(output) == Decoded(expected));
        EXPECT_EQ(Tag(output, "Orientation"), "1\n");
        EXPECT_EQ(Tag(output, "Make"), "TurnCam\n");

        const auto turned = dir.File("turned.jpg");
        const auto expectedTurned = dir.File("expected-turned.jpg");
        // The expected result is the upright file turned once more, so the converter must apply
        // the orientation first and the user's turn after it.
        ASSERT_EQ(Convert("--rotate-right " + source.string() + " " + turned.string(), &messages), 0);
        EXPECT_EQ(messages, "");
        ASSERT_EQ(
            test::Run("jpegtran -perfect -rotate 90 -outfile " + expectedTurned.string() + " " + expected.string()), 0);
        EXPECT_TRUE(Decoded(turned) == Decoded(expectedTurned));
        // exiftool -o does not overwrite an existing file, so the source is removed before the
        // next orientation writes it again.
        std::filesystem::remove(source);
    }
}

TEST(JpegTurn, PartialEdgeBlocksReEncode)
{
    if (!HaveTools())
        GTEST_SKIP() << "ImageMagick, jpegtran or exiftool is not installed";
    test::TempDir dir;
    // 67 x 45 in 4:2:0: the right column and bottom row of blocks are partial.
    const auto source = MakeJpeg(dir, "source.jpg", "67x45");
    const auto output = dir.File("out.jpg");
    std::string messages;
    // Transpose moves no partial block; the others do.
    ASSERT_EQ(Convert("--rotate-right --mirror-vertical " + source.string() + " " + output.string(), &messages), 0);
    // Transpose keeps the partial right column and bottom row of blocks at the right and bottom,
    // so it stays lossless and prints nothing.
    EXPECT_EQ(messages, "");
    for (const char* edits : {"--rotate-right", "--mirror-vertical", "--mirror-horizontal", "--rotate-left"}) {
        SCOPED_TRACE(edits);
        ASSERT_EQ(Convert(std::string(edits) + " " + source.string() + " " + output.string(), &messages), 0);
        // Each of these turns moves a partial edge block to the left or top edge, so the converter
        // re-encodes and says so.
        EXPECT_EQ(messages, "lumy-convert: re-encoded (edge blocks)\n");
        // Both --rotate edits have 'r' as their third character and are checked with -rotate 90;
        // the mirrors are checked with -flip horizontal. On 67 × 45 both must be refused by
        // -perfect.
        EXPECT_NE(test::Run("jpegtran -perfect " + std::string(edits[2] == 'r' ? "-rotate 90" : "-flip horizontal") +
                            " -outfile " + dir.File("x.jpg").string() + " " + source.string() + " 2>/dev/null"),
                  0);
    }
    // The re-encoded picture keeps every pixel: 45 x 67 after a quarter turn.
    ASSERT_EQ(Convert("--rotate-right " + source.string() + " " + output.string(), &messages), 0);
    // With -n, ImageSize is printed as "width height".
    EXPECT_EQ(Tag(output, "ImageSize"), "45 67\n");
}

TEST(JpegTurn, QualityAlwaysReEncodes)
{
    if (!HaveTools())
        GTEST_SKIP() << "ImageMagick, jpegtran or exiftool is not installed";
    test::TempDir dir;
    const auto source = MakeJpeg(dir, "source.jpg", "64x48");
    const auto copy = dir.File("copy.jpg");
    const auto encoded = dir.File("encoded.jpg");
    std::string messages;
    // With no quality and no edit, the output must decode exactly like the source.
    ASSERT_EQ(Convert(source.string() + " " + copy.string(), &messages), 0);
    EXPECT_TRUE(Decoded(copy) == Decoded(source));
    // A quality forces a re-encode even without an edit, so the decoded pixels change.
    ASSERT_EQ(Convert("--quality 90 " + source.string() + " " + encoded.string(), &messages), 0);
    EXPECT_EQ(messages, "");
    EXPECT_FALSE(Decoded(encoded) == Decoded(source));
    // Any edit other than a mirror or a turn re-encodes too.
    ASSERT_EQ(Convert("--invert " + source.string() + " " + encoded.string(), &messages), 0);
    EXPECT_FALSE(Decoded(encoded) == Decoded(source));
}

TEST(JpegTurn, LosslessCopyKeepsTheSourcesProfileAndReEncodingDropsIt)
{
    if (!HaveTools() || !std::filesystem::exists(kA98Profile))
        GTEST_SKIP() << "ImageMagick, jpegtran, exiftool or the Adobe RGB profile is not installed";
    test::TempDir dir;
    const auto stored = MakeJpeg(dir, "stored.jpg", "64x48");
    const auto source = dir.File("source.jpg");
    // The argument is quoted because `<=` would otherwise be a shell redirect; it makes exiftool
    // embed the profile file's bytes as the ICC profile.
    ASSERT_EQ(test::Run("exiftool -q '-ICC_Profile<=" + std::string(kA98Profile) + "' -o " + source.string() + " " +
                        stored.string()),
              0);
    std::string profile;
    ASSERT_EQ(test::Run("exiftool -b -ICC_Profile " + source.string() + " | md5sum", &profile), 0);
    const auto turned = dir.File("turned.jpg");
    std::string messages;
    ASSERT_EQ(Convert("--rotate-left " + source.string() + " " + turned.string(), &messages), 0);
    std::string turnedProfile;
    // The exit status is not checked: a missing profile hashes empty input, which cannot equal the
    // source's hash.
    test::Run("exiftool -b -ICC_Profile " + turned.string() + " | md5sum", &turnedProfile);
    EXPECT_EQ(turnedProfile, profile);
    const auto encoded = dir.File("encoded.jpg");
    ASSERT_EQ(Convert("--quality 90 " + source.string() + " " + encoded.string(), &messages), 0);
    // An empty value means the re-encoded file carries no profile description.
    EXPECT_EQ(Tag(encoded, "ICC_Profile:ProfileDescription"), "");
}

}  // namespace
