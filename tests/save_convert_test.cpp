// lumy-convert end to end: formats by name and by extension, its exits and
// messages, and the several-inputs mode.
#include <gtest/gtest.h>

#include "tests/writer_fixtures.h"

namespace {

const std::string kConvert = LUMY_CONVERT_PATH;
const std::string kSaveFailed = "Error. The file could not be saved correctly.";
const std::string kUnsupported = "Error: The format of the file you indicated is not supported.";

class SaveConvertTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::HaveImageMagick())
            GTEST_SKIP() << "ImageMagick is not installed";
        // A 16-colour 4-bit bitmap and a 24-bit photograph of many colours.
        ASSERT_EQ(test::Run(test::ImageMagick() + " rose: -colors 16 -type palette -compress none BMP3:'" +
                            dir.File("rose4.bmp").string() + "'"),
                  0);
        ASSERT_EQ(test::Run(test::ImageMagick() + " rose: -type truecolor -compress none BMP3:'" +
                            dir.File("photo.bmp").string() + "'"),
                  0);
    }

    // Runs lumy-convert with the arguments; out gets standard error, standard output dropped.
    int Convert(const std::string& arguments, std::string* err = nullptr)
    {
        return test::Run(kConvert + " " + arguments + " 2>&1 >/dev/null", err);
    }
    std::string P(const std::string& name) const { return test::Quoted(dir.File(name).string()); }

    test::TempDir dir;
};

TEST_F(SaveConvertTest, EveryFormatByNameAndByExtension)
{
    int w = 0, h = 0;
    const auto original = test::PeerRgb(dir.File("rose4.bmp"), &w, &h);
    struct Case {
        const char* output;
        const char* format;  // empty: from the extension
        std::uint8_t firstByte;
    };
    for (const Case c : {Case{"a.bmp", "", 'B'}, Case{"b.BMP", "", 'B'}, Case{"c.gif", "", 'G'},
                         Case{"d.pcx", "", 10}, Case{"e.pm", "", 'V'}, Case{"f.img", "-f os2-bmp", 'B'},
                         Case{"g.bmp", "-f gif", 'G'}, Case{"h.x", "-f win-bmp", 'B'}, Case{"i", "-f sun-pm", 'V'},
                         Case{"j.dat", "-f pcx", 10}, Case{"k.png", "", 0x89}, Case{"l.jpg", "", 0xFF},
                         Case{"m.JPEG", "", 0xFF}, Case{"n.x", "-f png", 0x89}, Case{"o.y", "-f jpeg", 0xFF}}) {
        SCOPED_TRACE(c.output);
        std::string err;
        EXPECT_EQ(Convert(std::string(c.format) + " " + P("rose4.bmp") + " " + P(c.output), &err), 0);
        EXPECT_EQ(err, "");
        const auto bytes = test::ReadFile(dir.File(c.output));
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes[0], c.firstByte);
    }
    EXPECT_EQ(test::ReadFile(dir.File("a.bmp"))[14], 40);  // .bmp is the Windows bitmap
    EXPECT_EQ(test::ReadFile(dir.File("f.img"))[14], 12);  // os2-bmp
    EXPECT_EQ(test::PeerRgb(dir.File("c.gif"), &w, &h), original);
    EXPECT_EQ(test::PeerRgb(dir.File("f.img"), &w, &h), original);
    EXPECT_EQ(test::PeerRgb(dir.File("k.png"), &w, &h), original);
    if (!test::HaveTool("pcxtoppm"))
        GTEST_SKIP() << "pcxtoppm is not installed: the PCX file was not read back";
    EXPECT_EQ(test::NetpbmRgb("pcxtoppm", dir.File("d.pcx"), &w, &h), original);
}

TEST_F(SaveConvertTest, LosslessIsAUsageErrorForAFormatWithoutALosslessMode)
{
    for (const char* format : {"png", "jpeg", "gif"}) {
        std::string err;
        EXPECT_EQ(Convert(std::string("--lossless -f ") + format + " " + P("rose4.bmp") + " " + P("out"), &err), 64)
            << format;
        EXPECT_NE(err.find("--lossless does not apply to"), std::string::npos) << err;
        EXPECT_FALSE(std::filesystem::exists(dir.File("out")));
    }
}

TEST_F(SaveConvertTest, UnknownExtensionOrFormatIsAUsageErrorNamingTheChoices)
{
    std::string err;
    EXPECT_EQ(Convert(P("rose4.bmp") + " " + P("out.webp"), &err), 64);
    EXPECT_NE(err.find("win-bmp, os2-bmp, sun-pm, gif, pcx, avif, png or jpeg"), std::string::npos) << err;
    EXPECT_EQ(Convert("-f webp " + P("rose4.bmp") + " " + P("out.gif"), &err), 64);
    EXPECT_NE(err.find("win-bmp, os2-bmp, sun-pm, gif, pcx, avif, png or jpeg"), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.webp")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.gif")));
}

TEST_F(SaveConvertTest, FailedLoadExitsOne)
{
    test::WriteFile(dir.File("junk.bmp"), {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    std::string err;
    EXPECT_EQ(Convert(P("junk.bmp") + " " + P("out.gif"), &err), 1);
    EXPECT_EQ(err, kUnsupported + "\n" + dir.File("junk.bmp").string() + "\nlumy-convert: unknown format\n");
    EXPECT_EQ(Convert(P("missing.bmp") + " " + P("out.gif"), &err), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.gif")));
}

TEST_F(SaveConvertTest, FailedSaveExitsTwoWithThePathAndKeepsTheOldFile)
{
    std::string err;
    EXPECT_EQ(Convert(P("rose4.bmp") + " " + P("none/out.gif"), &err), 2);
    EXPECT_EQ(err, kSaveFailed + "\n" + dir.File("none/out.gif").string() + "\n");

    // A photograph has more than 256 colours: no GIF, and the file there stays.
    test::WriteFile(dir.File("old.gif"), {'k', 'e', 'e', 'p'});
    EXPECT_EQ(Convert(P("photo.bmp") + " " + P("old.gif"), &err), 2);
    EXPECT_EQ(err, kSaveFailed + "\n" + dir.File("old.gif").string() + "\n");
    EXPECT_EQ(test::ReadFile(dir.File("old.gif")), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
}

TEST_F(SaveConvertTest, SeveralInputsGoOnPastFailures)
{
    std::filesystem::create_directory(dir.File("out"));
    std::filesystem::create_directory(dir.File("other"));
    std::filesystem::copy_file(dir.File("rose4.bmp"), dir.File("other/rose4.bmp"));
    test::WriteFile(dir.File("junk.bmp"), {'B', 'M'});
    std::string err;
    const int status = Convert("-f pcx -o " + P("out") + " " + P("junk.bmp") + " " + P("rose4.bmp") + " " +
                                   P("photo.bmp") + " " + P("other/rose4.bmp"),
                               &err);
    EXPECT_NE(status, 0);
    // junk fails to load, photo has too many colours, the second rose4 would
    // replace the first one's output; the first rose4 is converted.
    EXPECT_EQ(test::DirectoryNames(dir.File("out")), std::vector<std::string>{"rose4.pcx"});
    EXPECT_NE(err.find(kUnsupported), std::string::npos);
    EXPECT_NE(err.find(kSaveFailed + "\n" + dir.File("out/photo.pcx").string()), std::string::npos);
    EXPECT_EQ(err.find("[1/"), std::string::npos) << "progress is shown on a terminal only";

    // Without failures the exit is 0 and every output is there.
    EXPECT_EQ(Convert("-f os2-bmp -o " + P("out") + " " + P("rose4.bmp") + " " + P("photo.bmp"), &err), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.File("out/rose4.bmp")));
    EXPECT_TRUE(std::filesystem::exists(dir.File("out/photo.bmp")));
}

}  // namespace
