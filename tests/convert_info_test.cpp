// lumy-convert as a whole program: --info, usage and the load failure.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "tests/test_support.h"

namespace {

// stderr is merged into stdout, so the returned text holds the error messages too; the exit status
// comes back through status.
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
    // -colors 100 still gives an 8-bit file, and colors reports 256 for it, so the count follows
    // the depth and not the colours used; 24 bits report 0.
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
        // Each case writes over the same in.bmp.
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
    // A hundred 'x' bytes start with no known signature, so the third line is "unknown format".
    test::WriteFile(path, std::vector<std::uint8_t>(100, 'x'));
    int status = -1;
    const std::string out = Convert("--info " + path.string(), &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "Error: The format of the file you indicated is not supported.\n" + path.string() +
                       "\nlumy-convert: unknown format\n");
    // A missing file is also a failed load with status 1.
    Convert("--info " + dir.File("missing.bmp").string(), &status);
    EXPECT_EQ(status, 1);
}

// After the viewer's message and the file name, a third line says why: the
// system's words, "not a regular file", or the decoder's own reason. A FIFO
// is refused unread, so neither --info nor a conversion waits on it.
TEST(ConvertInfo, AFailedLoadSaysWhy)
{
    test::TempDir dir;
    const auto fifo = dir.File("pipe.bmp");
    // The FIFO has no writer, so opening it for reading would block; the expected "not a regular
    // file" shows it is refused before that.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A Windows bitmap of 2 x 2 pixels at 24 bits whose pixel rows are missing.
    std::vector<std::uint8_t> truncated = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
                                           40,  0,   0,  0, 2, 0, 0, 0, 2, 0, 0,  0, 1, 0, 24, 0};
    // The 14-byte file header and the 40-byte info header take 54 bytes, and the data offset is
    // 54, so the 12 bytes of pixel rows for 2 x 2 at 24 bits all lie past the end.
    truncated.resize(54);
    test::WriteFile(dir.File("short.bmp"), truncated);
    const struct {
        std::string input;
        std::string reason;
    } cases[] = {
        {fifo.string(), "not a regular file"},
        {dir.File("missing.bmp").string(), "No such file or directory"},
        {dir.File("short.bmp").string(), "pixel data runs past the end of the file"},
    };
    for (const auto& c : cases) {
        const std::string expected = "Error: The format of the file you indicated is not supported.\n" + c.input +
                                     "\nlumy-convert: " + c.reason + "\n";
        int status = -1;
        EXPECT_EQ(Convert("--info " + c.input, &status), expected);
        EXPECT_EQ(status, 1) << c.input;
        // A conversion that fails to load prints the same three lines as --info.
        EXPECT_EQ(Convert(c.input + " " + dir.File("out.gif").string(), &status), expected);
        EXPECT_EQ(status, 1) << c.input;
        // No output file may be left behind by the failed load.
        EXPECT_FALSE(std::filesystem::exists(dir.File("out.gif")));
    }
}

TEST(ConvertInfo, UsageErrors)
{
    int status = -1;
    const std::string help = Convert("--help", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(help.find("usage: lumy-convert"), std::string::npos);
    // Each line is a usage error with status 64: no arguments, --info without a file, an unknown
    // option, a lone input, an unsupported -f, an unknown extension, and too many files.
    for (const char* arguments : {"", "--info", "--frobnicate a b", "a", "-f tiff a b.tif", "a b.xyz", "a b c"}) {
        const std::string out = Convert(arguments, &status);
        EXPECT_EQ(status, 64) << arguments;
        EXPECT_NE(out.find("usage:"), std::string::npos) << arguments;
    }
}

}  // namespace
