// lumy-convert as a whole program: --info, usage and the load failure.
#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace {

std::string Convert(const std::string& arguments, int* status)
{
    std::string output;
    *status = test::Run(std::string(LUMY_CONVERT_PATH) + " " + arguments + " 2>&1", &output);
    return output;
}

TEST(ConvertInfo, ReportsTheDisplaySideOfEveryBitmapDepth)
{
    if (!test::HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    test::TempDir dir;
    struct Case {
        const char* format;
        const char* type;
        const char* bits;
        const char* colors;
        const char* name;
    };
    const Case cases[] = {
        {"BMP3", "-type bilevel", "1", "2", "Windows BMP"},
        {"BMP3", "-colors 16 -type palette", "4", "16", "Windows BMP"},
        {"BMP3", "-colors 100 -type palette", "8", "256", "Windows BMP"},
        {"BMP3", "-type truecolor", "24", "0", "Windows BMP"},
        {"BMP2", "-type bilevel", "1", "2", "OS/2 1.2 BMP"},
        {"BMP2", "-colors 16 -type palette", "4", "16", "OS/2 1.2 BMP"},
        {"BMP2", "-colors 100 -type palette", "8", "256", "OS/2 1.2 BMP"},
        {"BMP2", "-type truecolor", "24", "0", "OS/2 1.2 BMP"},
    };
    for (const Case& c : cases) {
        const auto path = dir.File("in.bmp").string();
        ASSERT_EQ(test::Run(test::ImageMagick() + " -size 21x11 plasma: " + c.type + " " + c.format + ":" + path), 0);
        int status = -1;
        const std::string out = Convert("--info " + path, &status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_EQ(out, std::string("format: ") + c.name + "\nwidth: 21\nheight: 11\nplanes: 1\nbits: " + c.bits +
                           "\ncolors: " + c.colors + "\n");
    }
}

TEST(ConvertInfo, UnreadableFileIsAnError)
{
    test::TempDir dir;
    const auto path = dir.File("notes.txt");
    test::WriteFile(path, std::vector<std::uint8_t>(100, 'x'));
    int status = -1;
    const std::string out = Convert("--info " + path.string(), &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "Error: The format of the file you indicated is not supported.\n" + path.string() + "\n");
    Convert("--info " + dir.File("missing.bmp").string(), &status);
    EXPECT_EQ(status, 1);
}

TEST(ConvertInfo, UsageErrors)
{
    int status = -1;
    const std::string help = Convert("--help", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(help.find("usage: lumy-convert"), std::string::npos);
    for (const char* arguments : {"", "--info", "--frobnicate a b", "a", "-f tiff a b.tif", "a b.xyz", "a b c"}) {
        const std::string out = Convert(arguments, &status);
        EXPECT_EQ(status, 64) << arguments;
        EXPECT_NE(out.find("usage:"), std::string::npos) << arguments;
    }
}

}  // namespace
