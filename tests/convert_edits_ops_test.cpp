/*
 * Checks lumy-convert's edit options from parsing to pixels. Parse clears the stored edits and
 * hands a command line to ParseEditOption one argument at a time, where 1 means an edit was taken,
 * 0 means the argument is not an edit and -1 means a bad value with a message. The pixel tests
 * follow a fixed order (ResetProgramState, LoadLikeViewer, Parse, then ApplyEditsToRecord) and
 * compare the viewer's display side with ImageMagick's rendering of the same edit.
 * ApplyEditsToRecord copies the display picture, runs the parsed edits on the copy and commits it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/edit_commands.h"
#include "app/image_record.h"
#include "ops/gray_invert.h"
#include "tests/test_support.h"
#include "tools/convert_edits.h"

namespace {

// The converter's edits on the loaded record's display side, committed once,
// so the result is read back as the viewer shows it.
bool ApplyEditsToRecord()
{
    PictureView view;
    Picture edited;
    return DisplayPictureView(&view) && CopyPicture(view, &edited) && ApplyEdits(&edited) &&
           CommitDisplayPicture(0, std::move(edited));
}

// Feeds one command line to the parser; the result of the last option and its error.
int Parse(std::vector<std::string> args, std::string* error = nullptr)
{
    // The parsed edits are stored between calls, so they are cleared first; otherwise edits from
    // an earlier line would run again with this one.
    ClearEdits();
    // argv[0] holds the program name, so the options start at index 1 as they would in main.
    std::vector<char*> argv = {const_cast<char*>("lumy-convert")};
    // data() needs a non-const string; args is a by-value copy, so these pointers stay valid until
    // Parse returns.
    for (std::string& arg : args)
        argv.push_back(arg.data());
    const int argc = static_cast<int>(argv.size());
    int result = 0;
    std::string message;
    // GoodOptions expects 1 over whole lines such as --resize 640x480, so a value has to be taken
    // through i and not reached by this loop as an option.
    for (int i = 1; i < argc; ++i) {
        result = ParseEditOption(argc, argv.data(), i, message);
        // The loop stops at the first 0 or -1, so the result comes from the last option that was
        // looked at.
        if (result != 1)
            break;
    }
    if (error)
        *error = message;
    return result;
}

TEST(ParseEditOption, GoodOptions)
{
    const std::vector<std::vector<std::string>> lines = {
        {"--gray", "--invert", "--mirror-horizontal", "--mirror-vertical", "--rotate-left", "--rotate-right"},
        {"--resize", "640x480", "--keep-aspect", "--resize", "50%", "--resize", "7.5%"},
        {"--dither", "0", "--dither", "5", "--threshold", "-3.5", "--random-factor", "20"},
        {"--destination", "printer", "--destination", "screen", "--white-light-grey", "off"},
    };
    for (const auto& line : lines) {
        std::string error;
        EXPECT_EQ(Parse(line, &error), 1) << line.front() << ": " << error;
    }
    // 0 is not an error: the argument is left for the rest of the command line, such as an input
    // file name.
    EXPECT_EQ(Parse({"--unknown"}), 0);
    EXPECT_EQ(Parse({"input.bmp"}), 0);
}

TEST(ParseEditOption, BadValuesAreUsageErrors)
{
    const std::vector<std::vector<std::string>> lines = {
        {"--dither", "6"},
        {"--dither", "-1"},
        {"--dither", "two"},
        {"--dither"},
        {"--resize", "0x480"},
        {"--resize", "640x"},
        {"--resize", "640"},
        {"--resize", "5%"},
        {"--resize", "500%"},
        {"--resize", "x%"},
        {"--threshold", "high"},
        {"--threshold", "nan"},
        {"--random-factor", ""},
        {"--destination", "plotter"},
        {"--white-light-grey", "yes"},
        {"--resize", "99999999999x2"},
    };
    for (const auto& line : lines) {
        std::string error;
        // 7.5% passes in GoodOptions while 5% and 500% fail here, so percentages are checked
        // against a range; 99999999999x2 is a width too large to accept.
        EXPECT_EQ(Parse(line, &error), -1) << line.front() << " " << (line.size() > 1 ? line[1] : "");
        EXPECT_FALSE(error.empty());
    }
}

TEST(LumyConvert, BadEditValueExitsWithUsage)
{
    std::string output;
    // The edit is rejected while the command line is read, with the usage status 64, before a.bmp
    // is opened.
    EXPECT_EQ(test::Run(std::string(LUMY_CONVERT_PATH) + " --dither 9 a.bmp b.bmp 2>&1", &output), 64);
    EXPECT_NE(output.find("--dither"), std::string::npos);
}

// The edits on a picture that ImageMagick made, against ImageMagick's own
// rendering of the same edit.
TEST(ApplyEdits, MatchImageMagick)
{
    if (!test::HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    test::TempDir dir;
    const std::string source = dir.File("source.bmp").string();
    // A fixed seed gives the same plasma on every run, and TrueColor BMP3 makes it a 24-bit
    // Windows bitmap.
    ASSERT_EQ(
        test::Run(test::ImageMagick() + " -seed 3 -size 7x5 plasma:fractal -type TrueColor BMP3:'" + source + "'"), 0);

    struct Case {
        std::vector<std::string> edits;
        std::string peerEdit;
    };
    const Case cases[] = {
        {{"--rotate-right"}, "-rotate 90"},
        {{"--rotate-left"}, "-rotate -90"},
        {{"--mirror-horizontal"}, "-flip"},
        {{"--mirror-vertical"}, "-flop"},
        {{"--invert"}, "-negate"},
        {{"--resize", "200%"}, "-sample 200%"},
        {{"--rotate-right", "--mirror-vertical", "--invert"}, "-rotate 90 -flop -negate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.peerEdit);
        const std::string expectedFile = dir.File("expected.bmp").string();
        ASSERT_EQ(test::Run(test::ImageMagick() + " '" + source + "' " + c.peerEdit + " -type TrueColor BMP3:'" +
                            expectedFile + "'"),
                  0);
        int width = 0, height = 0;
        const std::vector<std::uint8_t> expected = test::PeerRgb(expectedFile, &width, &height);

        test::ResetProgramState();
        ASSERT_TRUE(test::LoadLikeViewer(source));
        ASSERT_EQ(Parse(c.edits), 1);
        ASSERT_TRUE(ApplyEditsToRecord());
        // The rotations turn the 7x5 source into 5x7, so the size is checked as well as the
        // pixels.
        EXPECT_EQ(Record().picture().header.cx, std::uint32_t(width));
        EXPECT_EQ(Record().picture().header.cy, std::uint32_t(height));
        EXPECT_EQ(test::DisplayRgb(), expected);
    }
}

TEST(ApplyEdits, GrayThenDitherInOrder)
{
    if (!test::HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    test::TempDir dir;
    const std::string source = dir.File("source.bmp").string();
    ASSERT_EQ(
        test::Run(test::ImageMagick() + " -seed 5 -size 9x4 plasma:fractal -type TrueColor BMP3:'" + source + "'"), 0);
    int width = 0, height = 0;
    const std::vector<std::uint8_t> rgb = test::PeerRgb(source, &width, &height);

    test::ResetProgramState();
    ASSERT_TRUE(test::LoadLikeViewer(source));
    ASSERT_EQ(Parse({"--gray"}), 1);
    ASSERT_TRUE(ApplyEditsToRecord());
    const std::vector<std::uint8_t> shown = test::DisplayRgb();
    ASSERT_EQ(shown.size(), rgb.size());
    // The step is one RGB triple, and only its first channel is compared with GrayLevel of the
    // source pixel.
    for (std::size_t i = 0; i < rgb.size(); i += 3)
        EXPECT_EQ(shown[i], GrayLevel(rgb[i], rgb[i + 1], rgb[i + 2])) << i / 3;

    // Constant threshold 127.5 on the screen: dark pixels are the black dots.
    test::ResetProgramState();
    ASSERT_TRUE(test::LoadLikeViewer(source));
    ASSERT_EQ(Parse({"--dither", "0", "--destination", "screen"}), 1);
    ASSERT_TRUE(ApplyEditsToRecord());
    // Dithering for the screen leaves a picture of 1 bit per pixel.
    EXPECT_EQ(Record().picture().header.cBitCount, 1);
    const std::vector<std::uint8_t> dots = test::DisplayRgb();
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        // A gray level of 127.5 or less has to come out black (0), and anything brighter white
        // (255).
        const bool dark = GrayLevel(rgb[i], rgb[i + 1], rgb[i + 2]) <= 127.5;
        EXPECT_EQ(dots[i], dark ? 0 : 255) << i / 3;
    }
}

}  // namespace
