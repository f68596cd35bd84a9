// lumy-convert end to end: formats by name and by extension, its exits and
// messages, and the several-inputs mode.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/writer_fixtures.h"

namespace {

const std::string kConvert = LUMY_CONVERT_PATH;
// These messages are compared whole against what the program writes to standard error.
const std::string kSaveFailed = "Error. The file could not be saved correctly.";
const std::string kUnsupported = "Error: The format of the file you indicated is not supported.";

class SaveConvertTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both inputs are made from ImageMagick's built-in rose: image, so without it there is
        // nothing to convert.
        if (!test::HaveImageMagick())
            GTEST_SKIP() << "ImageMagick is not installed";
        // A 16-colour 4-bit bitmap and a 24-bit photograph of many colours.
        ASSERT_EQ(test::Run(test::ImageMagick() + " rose: -colors 16 -type palette -compress none BMP3:'" +
                            dir.File("rose4.bmp").string() + "'"),
                  0);
        // Kept true colour, this input has more than 256 colours, so the GIF and PCX writers
        // refuse it.
        ASSERT_EQ(test::Run(test::ImageMagick() + " rose: -type truecolor -compress none BMP3:'" +
                            dir.File("photo.bmp").string() + "'"),
                  0);
    }

    // Runs lumy-convert with the arguments; out gets standard error, standard output dropped.
    int Convert(const std::string& arguments, std::string* err = nullptr)
    {
        // The order of the redirections matters: 2>&1 first points standard error at the captured
        // output, then >/dev/null drops standard output alone.
        return test::Run(kConvert + " " + arguments + " 2>&1 >/dev/null", err);
    }
    // Quotes the path for the shell command line.
    std::string P(const std::string& name) const { return test::Quoted(dir.File(name).string()); }

    test::TempDir dir;
};

TEST_F(SaveConvertTest, EveryFormatByNameAndByExtension)
{
    int w = 0, h = 0;
    // The input's pixels, read by another reader, are the reference for the lossless outputs
    // below.
    const auto original = test::PeerRgb(dir.File("rose4.bmp"), &w, &h);
    struct Case {
        const char* output;
        const char* format;  // empty: from the extension
        std::uint8_t firstByte;
    };
    // An empty format means the extension decides, in either case (b.BMP, m.JPEG). A -f option
    // wins over the extension, so g.bmp with -f gif starts with 'G'. Expected first bytes: 'B' for
    // bitmaps, 'G' GIF, 10 PCX, 'V' Sun PM, 0x89 PNG, 0xFF JPEG.
    for (const Case c : {Case{"a.bmp", "", 'B'}, Case{"b.BMP", "", 'B'}, Case{"c.gif", "", 'G'}, Case{"d.pcx", "", 10},
                         Case{"e.pm", "", 'V'}, Case{"f.img", "-f os2-bmp", 'B'}, Case{"g.bmp", "-f gif", 'G'},
                         Case{"h.x", "-f win-bmp", 'B'}, Case{"i", "-f sun-pm", 'V'}, Case{"j.dat", "-f pcx", 10},
                         Case{"k.png", "", 0x89}, Case{"l.jpg", "", 0xFF}, Case{"m.JPEG", "", 0xFF},
                         Case{"n.x", "-f png", 0x89}, Case{"o.y", "-f jpeg", 0xFF}}) {
        SCOPED_TRACE(c.output);
        std::string err;
        EXPECT_EQ(Convert(std::string(c.format) + " " + P("rose4.bmp") + " " + P(c.output), &err), 0);
        EXPECT_EQ(err, "");
        const auto bytes = test::ReadFile(dir.File(c.output));
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes[0], c.firstByte);
    }
    // Byte 14 holds the bitmap info header size: 40 for a Windows bitmap, 12 for an OS/2 one.
    EXPECT_EQ(test::ReadFile(dir.File("a.bmp"))[14], 40);  // .bmp is the Windows bitmap
    EXPECT_EQ(test::ReadFile(dir.File("f.img"))[14], 12);  // os2-bmp
    EXPECT_EQ(test::PeerRgb(dir.File("c.gif"), &w, &h), original);
    EXPECT_EQ(test::PeerRgb(dir.File("f.img"), &w, &h), original);
    EXPECT_EQ(test::PeerRgb(dir.File("k.png"), &w, &h), original);
    // Skipping here still keeps the checks above; only the PCX read-back needs pcxtoppm.
    if (!test::HaveTool("pcxtoppm"))
        GTEST_SKIP() << "pcxtoppm is not installed: the PCX file was not read back";
    EXPECT_EQ(test::NetpbmRgb("pcxtoppm", dir.File("d.pcx"), &w, &h), original);
}

TEST_F(SaveConvertTest, LosslessIsAUsageErrorForAFormatWithoutALosslessMode)
{
    for (const char* format : {"png", "jpeg", "gif"}) {
        std::string err;
        // The usage error exits 64 for each format that has no lossless mode.
        EXPECT_EQ(Convert(std::string("--lossless -f ") + format + " " + P("rose4.bmp") + " " + P("out"), &err), 64)
            << format;
        EXPECT_NE(err.find("--lossless does not apply to"), std::string::npos) << err;
        // A usage error is caught before any output is created.
        EXPECT_FALSE(std::filesystem::exists(dir.File("out")));
    }
}

TEST_F(SaveConvertTest, UnknownExtensionOrFormatIsAUsageErrorNamingTheChoices)
{
    std::string err;
    EXPECT_EQ(Convert(P("rose4.bmp") + " " + P("out.xyz"), &err), 64);
    // The message lists all ten format names for an unknown extension and for an unknown -f value
    // alike.
    EXPECT_NE(err.find("win-bmp, os2-bmp, sun-pm, gif, pcx, png, jpeg, webp, avif or jxl"), std::string::npos) << err;
    EXPECT_EQ(Convert("-f xyz " + P("rose4.bmp") + " " + P("out.gif"), &err), 64);
    EXPECT_NE(err.find("win-bmp, os2-bmp, sun-pm, gif, pcx, png, jpeg, webp, avif or jxl"), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.xyz")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.gif")));
}

TEST_F(SaveConvertTest, FailedLoadExitsOne)
{
    test::WriteFile(dir.File("junk.bmp"), {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    std::string err;
    EXPECT_EQ(Convert(P("junk.bmp") + " " + P("out.gif"), &err), 1);
    // Standard error holds the message, the input's path, then the program's own line giving the
    // reason.
    EXPECT_EQ(err, kUnsupported + "\n" + dir.File("junk.bmp").string() + "\nlumy-convert: unknown format\n");
    // A missing input also exits 1 and creates no output.
    EXPECT_EQ(Convert(P("missing.bmp") + " " + P("out.gif"), &err), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.gif")));
}

TEST_F(SaveConvertTest, FailedSaveExitsTwoWithThePathAndKeepsTheOldFile)
{
    std::string err;
    // The directory "none" does not exist, so the save fails with exit 2.
    EXPECT_EQ(Convert(P("rose4.bmp") + " " + P("none/out.gif"), &err), 2);
    EXPECT_EQ(err, kSaveFailed + "\n" + dir.File("none/out.gif").string() + "\n");

    // A photograph has more than 256 colours: no GIF, and the file there stays.
    test::WriteFile(dir.File("old.gif"), {'k', 'e', 'e', 'p'});
    EXPECT_EQ(Convert(P("photo.bmp") + " " + P("old.gif"), &err), 2);
    EXPECT_EQ(err, kSaveFailed + "\n" + dir.File("old.gif").string() + "\n");
    // The refused GIF leaves the old four bytes in place.
    EXPECT_EQ(test::ReadFile(dir.File("old.gif")), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
}

// As an ordinary user: a read-only file in a folder the user may write is not
// replaced (a rename could do it), and a writable file in a folder the user
// may not write cannot be; both are failed saves with the file untouched.
TEST_F(SaveConvertTest, FilesTheUserMayNotWriteAreRefusedWithExitTwo)
{
    std::string asUser;
    // A superuser ignores these permissions, so the program is run under another user and group ID
    // with supplementary groups cleared.
    if (geteuid() == 0) {
        if (!test::HaveTool("setpriv"))
            GTEST_SKIP() << "setpriv is not installed: cannot run as an ordinary user";
        asUser = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    const auto open = dir.File("open");
    const auto locked = dir.File("locked");
    std::filesystem::create_directory(open);
    std::filesystem::create_directory(locked);
    // The other user needs to pass through the temporary directory, write in open (0777), and only
    // read in locked (0755) and in.bmp (0644).
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(open.c_str(), 0777), 0);
    ASSERT_EQ(chmod(locked.c_str(), 0755), 0);
    std::filesystem::copy_file(dir.File("rose4.bmp"), open / "in.bmp");
    ASSERT_EQ(chmod((open / "in.bmp").c_str(), 0644), 0);
    const std::vector<std::uint8_t> old = {'k', 'e', 'e', 'p'};
    struct Case {
        std::filesystem::path target;
        mode_t mode;
    };
    for (const Case& c : {Case{open / "keep.bmp", 0444}, Case{locked / "writable.bmp", 0666}}) {
        SCOPED_TRACE(c.target);
        test::WriteFile(c.target, old);
        ASSERT_EQ(chmod(c.target.c_str(), c.mode), 0);
        std::string err;
        EXPECT_EQ(test::Run(asUser + kConvert + " -f pcx " + test::Quoted((open / "in.bmp").string()) + " " +
                                test::Quoted(c.target.string()) + " 2>&1 >/dev/null",
                            &err),
                  2);
        EXPECT_EQ(err, kSaveFailed + "\n" + c.target.string() + "\n");
        EXPECT_EQ(test::ReadFile(c.target), old);
        struct stat info {};
        ASSERT_EQ(stat(c.target.c_str(), &info), 0);
        // The refused file keeps its mode bits exactly, as well as its bytes.
        EXPECT_EQ(info.st_mode & 07777, c.mode);
    }
    // Neither directory gains a temporary file or a new output.
    EXPECT_EQ(test::DirectoryNames(open), (std::vector<std::string>{"in.bmp", "keep.bmp"}));
    EXPECT_EQ(test::DirectoryNames(locked), std::vector<std::string>{"writable.bmp"});
}

TEST_F(SaveConvertTest, SeveralInputsGoOnPastFailures)
{
    std::filesystem::create_directory(dir.File("out"));
    std::filesystem::create_directory(dir.File("other"));
    std::filesystem::copy_file(dir.File("rose4.bmp"), dir.File("other/rose4.bmp"));
    // A file with only the two bytes "BM" cannot be loaded as a bitmap.
    test::WriteFile(dir.File("junk.bmp"), {'B', 'M'});
    std::string err;
    const int status =
        Convert("-f pcx -o " + P("out") + " " + P("junk.bmp") + " " + P("rose4.bmp") + " " + P("photo.bmp"), &err);
    // Here one load failure and one save failure together give exit 2, although rose4 was
    // converted.
    EXPECT_EQ(status, 2);
    // junk fails to load, photo has too many colours; rose4 is converted.
    EXPECT_EQ(test::DirectoryNames(dir.File("out")), std::vector<std::string>{"rose4.pcx"});
    EXPECT_NE(err.find(kUnsupported), std::string::npos);
    EXPECT_NE(err.find(kSaveFailed + "\n" + dir.File("out/photo.pcx").string()), std::string::npos);
    // Standard error is captured, not a terminal, so no "[1/" progress lines appear.
    EXPECT_EQ(err.find("[1/"), std::string::npos) << "progress is shown on a terminal only";

    // Without failures the exit is 0 and every output is there.
    EXPECT_EQ(Convert("-f os2-bmp -o " + P("out") + " " + P("rose4.bmp") + " " + P("photo.bmp"), &err), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.File("out/rose4.bmp")));
    EXPECT_TRUE(std::filesystem::exists(dir.File("out/photo.bmp")));
}

// Two inputs that would write one output are refused before anything is
// converted, both named; names that differ in case are two files on a disk
// that keeps case (the file system is asked, see convert_batch_test).
TEST_F(SaveConvertTest, InputsThatWouldWriteOneOutputAreRefusedBeforeAnyConversion)
{
    std::filesystem::create_directory(dir.File("out"));
    std::filesystem::create_directory(dir.File("other"));
    std::filesystem::copy_file(dir.File("rose4.bmp"), dir.File("other/rose4.bmp"));
    std::filesystem::copy_file(dir.File("rose4.bmp"), dir.File("other/Rose4.bmp"));
    // The clash is checked with one job and with three in parallel, and must be found the same way
    // both times.
    for (const char* jobs : {"-j 1", "-j 3"}) {
        SCOPED_TRACE(jobs);
        std::string err;
        EXPECT_EQ(Convert(std::string(jobs) + " -f gif -o " + P("out") + " " + P("rose4.bmp") + " " + P("photo.bmp") +
                              " " + P("other/rose4.bmp"),
                          &err),
                  64);
        // The message names the first two inputs that would write out/rose4.gif; photo.bmp is not
        // mentioned.
        EXPECT_EQ(err, "lumy-convert: " + dir.File("rose4.bmp").string() + " and " +
                           dir.File("other/rose4.bmp").string() + " would both be written to " +
                           dir.File("out/rose4.gif").string() + "\n");
        // Nothing is written, not even photo.gif, which had no clash.
        EXPECT_TRUE(test::DirectoryNames(dir.File("out")).empty());
    }
    std::string err;
    // rose4.bmp and other/Rose4.bmp give rose4.gif and Rose4.gif, two names on a disk that keeps
    // case, so both are converted.
    EXPECT_EQ(Convert("-f gif -o " + P("out") + " " + P("rose4.bmp") + " " + P("other/Rose4.bmp"), &err), 0) << err;
    EXPECT_EQ(test::DirectoryNames(dir.File("out")), (std::vector<std::string>{"Rose4.gif", "rose4.gif"}));
}

}  // namespace
