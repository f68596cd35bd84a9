// lumy-convert -j: several files at a time give the bytes, messages and exit
// status of one at a time; bad values of -j are usage errors.
#include <gtest/gtest.h>

#include <map>

#include "tests/writer_fixtures.h"

namespace {

const std::string kConvert = LUMY_CONVERT_PATH;

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::map<std::string, std::vector<std::uint8_t>> DirectoryBytes(const std::filesystem::path& directory)
{
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const std::string& name : test::DirectoryNames(directory))
        files[name] = test::ReadFile(directory / name);
    return files;
}

class ConvertJobsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::HaveImageMagick())
            GTEST_SKIP() << "ImageMagick is not installed";
        std::filesystem::create_directory(dir.File("in"));
        std::filesystem::create_directory(dir.File("in/other"));
        // Pictures of every depth in the formats read, and files that fail
        // in different ways, spread through the list.
        struct Source {
            const char* name;
            const char* magick;
        };
        for (const Source s :
             {Source{"rose.gif", "rose: -colors 16"}, Source{"photo.bmp", "rose: -type truecolor BMP3:"},
              Source{"mono.pcx", "pattern:checkerboard -monochrome"},
              Source{"gray.png", "gradient:black-white -resize 40x30!"},
              Source{"wizard.tif", "logo: -resize 64x48 -colors 200"},
              Source{"plasma.tga", "plasma:fractal -seed 7 -resize 50x40!"},
              Source{"rose2.png", "rose: -resize 30x20!"}, Source{"big.jpg", "logo: -resize 120x90"}}) {
            std::string magick = s.magick;
            std::string target = dir.File("in/" + std::string(s.name)).string();
            if (magick.back() == ':') {  // a coder prefix for the output
                const std::size_t space = magick.rfind(' ');
                target = magick.substr(space + 1) + target;
                magick = magick.substr(0, space);
            }
            ASSERT_EQ(test::Run(test::ImageMagick() + " " + magick + " " + test::Quoted(target)), 0) << s.name;
        }
        std::filesystem::copy_file(dir.File("in/rose.gif"), dir.File("in/other/rose3.gif"));
        test::WriteFile(dir.File("in/junk.bmp"), {'B', 'M', 1, 2, 3});
        const auto gif = test::ReadFile(dir.File("in/rose.gif"));
        test::WriteFile(dir.File("in/cut.gif"), std::vector<std::uint8_t>(gif.begin(), gif.begin() + 10));
        inputs = {"rose.gif", "junk.bmp",   "photo.bmp",  "mono.pcx",  "missing.gif",     "gray.png", "cut.gif",
                  "other",    "wizard.tif", "plasma.tga", "rose2.png", "other/rose3.gif", "big.jpg"};
    }

    // Converts every input into out-NAME with the options; returns the exit
    // status, stderr with the output directory written as OUT, and the files.
    struct Outcome {
        int status = 0;
        std::string err;
        std::map<std::string, std::vector<std::uint8_t>> files;
    };
    Outcome Batch(const std::string& name, const std::string& options)
    {
        const std::filesystem::path out = dir.File("out-" + name);
        std::filesystem::create_directory(out);
        std::string command = kConvert + " " + options + " -o " + test::Quoted(out.string());
        for (const std::string& input : inputs) {
            command += ' ';
            command += test::Quoted(dir.File("in/" + input).string());
        }
        Outcome outcome;
        outcome.status = test::Run(command + " 2>&1 >/dev/null", &outcome.err);
        outcome.err = Replaced(outcome.err, out.string(), "OUT");
        outcome.files = DirectoryBytes(out);
        return outcome;
    }

    test::TempDir dir;
    std::vector<std::string> inputs;
};

TEST_F(ConvertJobsTest, SeveralAtATimeEqualsOneAtATime)
{
    struct Case {
        const char* name;
        const char* options;
        int status;  // of the whole batch: 1 when only loads fail, 2 when photo.bmp cannot be saved
    };
    // PCX and GIF build the colour table through netpbm (photo.bmp has too
    // many colours for them); PNG and JPEG take every depth; the edits run in
    // the workers too.
    for (const Case c :
         {Case{"pcx", "-f pcx", 2}, Case{"gif", "-f gif --gray", 1}, Case{"png", "-f png", 1},
          Case{"bmp", "-f win-bmp --rotate-left --dither 5", 1}, Case{"jpeg", "-f jpeg --resize 50% --invert", 1}}) {
        SCOPED_TRACE(c.name);
        const Outcome one = Batch(std::string(c.name) + "-1", std::string(c.options) + " -j 1");
        EXPECT_EQ(one.status, c.status);
        EXPECT_NE(one.err, "");
        // Most of the inputs make an output.
        EXPECT_GE(one.files.size(), 5u);
        EXPECT_LE(one.files.size(), 10u);
        for (const char* jobs : {"-j 4", "-j 13", ""}) {
            SCOPED_TRACE(jobs);
            const Outcome many =
                Batch(std::string(c.name) + "-" + (*jobs ? jobs + 3 : "default"), std::string(c.options) + " " + jobs);
            EXPECT_EQ(many.status, one.status);
            EXPECT_EQ(many.err, one.err);
            EXPECT_TRUE(many.files == one.files) << "the outputs differ";
        }
    }
}

TEST_F(ConvertJobsTest, FailuresKeepTheirPlaceInTheMessages)
{
    const Outcome outcome = Batch("order", "-f png -j 4");
    // The messages follow the input order whatever finished first.
    const std::size_t junk = outcome.err.find("in/junk.bmp");
    const std::size_t missing = outcome.err.find("in/missing.gif");
    const std::size_t cut = outcome.err.find("in/cut.gif");
    const std::size_t directory = outcome.err.find("in/other\n");
    ASSERT_NE(junk, std::string::npos);
    ASSERT_NE(missing, std::string::npos);
    ASSERT_NE(cut, std::string::npos);
    ASSERT_NE(directory, std::string::npos);
    EXPECT_LT(junk, missing);
    EXPECT_LT(missing, cut);
    EXPECT_LT(cut, directory);
    EXPECT_EQ(outcome.status, 1);
}

TEST(ConvertJobsUsage, BadJobCountsAreUsageErrors)
{
    for (const char* value : {"0", "abc", "", "-1", "4x", "+2", " 3", "1.5", "99999999999999999999", "1025"}) {
        SCOPED_TRACE(value);
        std::string err;
        EXPECT_EQ(
            test::Run(kConvert + " -f png -o /tmp -j " + test::Quoted(value) + " /nonexistent.gif 2>&1 >/dev/null",
                      &err),
            64);
        EXPECT_NE(err.find("lumy-convert: -j takes a number of files from 1 to 1024"), std::string::npos) << err;
    }
    std::string err;
    EXPECT_EQ(test::Run(kConvert + " -f png -o /tmp /nonexistent.gif -j 2>&1 >/dev/null", &err), 64);
    EXPECT_NE(err.find("lumy-convert: -j needs a value"), std::string::npos) << err;
    // The help names the option.
    std::string help;
    EXPECT_EQ(test::Run(kConvert + " --help", &help), 0);
    EXPECT_NE(help.find("  -j N "), std::string::npos);
}

}  // namespace
