/*
 * Tests the Sun PM reader by building files in memory with SunPm, writing each into a temporary
 * directory through the fixture's Write, and loading them with the viewer's load path or with
 * ReadSunPm directly. Program state is reset before and after every test. ReleaseImage runs
 * between cases so each read starts without a picture. The cases cover a valid load with its grey
 * palette and row layout, header numbers and comments the reader passes over, and refused files
 * that must leave no pixel rows allocated.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "image/endian.h"
#include "app/image_record.h"
#include "app/readers.h"
#include "tests/test_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A Sun PM file as the program's writer lays it out: "VIEW", six big-endian
// numbers (1, rows, columns, 1, 1, comment length), the rows top first with no
// padding, then the comment.
Bytes SunPm(std::uint32_t rows, std::uint32_t columns, const Bytes& pixels,
            const std::string& comment = "Converted by Morvenix Lumy\n", std::uint32_t planes = 1)
{
    // The header is 28 bytes: the four magic bytes plus six 4-byte numbers. The pixel rows start
    // at offset 28, so for a 3 x 2 image the comment starts at 34.
    Bytes file(28 + pixels.size() + comment.size());
    file[0] = 'V';
    file[1] = 'I';
    file[2] = 'E';
    file[3] = 'W';
    // Planes is a parameter so the unused-numbers test can put 3 at offset 4 and check that the
    // reader ignores it.
    PutU32Be(&file[4], planes);
    PutU32Be(&file[8], rows);
    PutU32Be(&file[12], columns);
    PutU32Be(&file[16], 1);
    PutU32Be(&file[20], 1);
    PutU32Be(&file[24], static_cast<std::uint32_t>(comment.size()));
    std::copy(pixels.begin(), pixels.end(), file.begin() + 28);
    std::copy(comment.begin(), comment.end(), file.begin() + 28 + static_cast<std::ptrdiff_t>(pixels.size()));
    return file;
}

class SunPmReader : public ::testing::Test {
protected:
    void SetUp() override { test::ResetProgramState(); }
    void TearDown() override { test::ResetProgramState(); }

    std::string Write(const Bytes& bytes)
    {
        const auto file = dir.File("image.pm");
        test::WriteFile(file, bytes);
        return file.string();
    }

    test::TempDir dir;
};

TEST_F(SunPmReader, OddWidthFileWithCommentLoadsItsGrayLevels)
{
    // 3 x 2 with the writer's 27-byte comment: 28 + 6 + 27 = 61 bytes, enough for detection.
    const Bytes file = SunPm(2, 3, {10, 20, 30, 40, 50, 60});
    ASSERT_EQ(file.size(), 61u);
    ASSERT_TRUE(test::LoadLikeViewer(Write(file)));
    EXPECT_EQ(Record().formatName(), "Sun PM");
    const BITMAPINFOHEADER2& h = Record().picture().header;
    EXPECT_EQ(h.cx, 3u);
    EXPECT_EQ(h.cy, 2u);
    EXPECT_EQ(h.cBitCount, 8);
    // Each 3-byte row is padded to 4 bytes, and 2 rows give 8.
    EXPECT_EQ(h.cbImage, 8u);
    EXPECT_EQ(h.cclrUsed, 256u);
    EXPECT_EQ(h.cclrImportant, 64u);
    ASSERT_EQ(Record().picture().colors.size(), 256u);
    for (unsigned i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        EXPECT_EQ(Record().picture().colors[i], (RGB2{v, v, v, 0}));
    }
    // Memory rows are bottom first and padded to 4 bytes.
    const std::uint8_t* bits = Record().picture().bits.data();
    // Memory row 0 is the file's second row (40, 50, 60), and byte 3 is padding.
    EXPECT_EQ(Bytes(bits, bits + 3), (Bytes{40, 50, 60}));
    EXPECT_EQ(Bytes(bits + 4, bits + 7), (Bytes{10, 20, 30}));
    // The display order is top row first, with each grey level repeated as red, green and blue.
    EXPECT_EQ(test::DisplayRgb(), (Bytes{10, 10, 10, 20, 20, 20, 30, 30, 30, 40, 40, 40, 50, 50, 50, 60, 60, 60}));

    std::string info;
    // Runs the convert tool as its own process and quotes the path for the shell.
    ASSERT_EQ(test::Run(std::string(LUMY_CONVERT_PATH) + " --info '" + dir.File("image.pm").string() + "'", &info), 0);
    EXPECT_NE(info.find("format: Sun PM"), std::string::npos) << info;
    EXPECT_NE(info.find("width: 3"), std::string::npos) << info;
    EXPECT_NE(info.find("bits: 8"), std::string::npos) << info;
}

TEST_F(SunPmReader, UnusedNumbersAndCommentsHaveNoEffect)
{
    struct Case {
        const char* name;
        Bytes file;
    };
    Bytes pixels;
    // The 35 values fill 7 columns by 5 rows, and the largest, 7 * 34 = 238, fits in a byte.
    for (int i = 0; i < 35; ++i)
        pixels.push_back(static_cast<std::uint8_t>(7 * i));
    const std::vector<Case> cases = {
        {"3 planes at offset 4", SunPm(5, 7, pixels, "x", 3)},
        {"no comment", SunPm(5, 7, pixels, "")},
        {"long comment", SunPm(5, 7, pixels, std::string(5000, 'c'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(ReadSunPm(Write(c.file)), 0);
        ASSERT_EQ(Record().picture().header.cx, 7u);
        ASSERT_EQ(Record().picture().header.cy, 5u);
        for (std::uint32_t y = 0; y < 5; ++y) {
            // A 7-byte row pads to 8. Memory is bottom first, so file row y sits in memory row 4 -
            // y; y = 0 reads offset 32.
            const std::uint8_t* row = Record().picture().bits.data() + (4 - y) * 8;
            EXPECT_EQ(Bytes(row, row + 7), Bytes(pixels.begin() + 7 * y, pixels.begin() + 7 * y + 7));
        }
        ReleaseImage();
    }
}

TEST_F(SunPmReader, RefusedFiles)
{
    struct Case {
        const char* name;
        Bytes file;
    };
    Bytes cut = SunPm(4, 4, Bytes(16, 9), "");
    // 28 + 15 keeps all but the last of the 16 pixel bytes.
    cut.resize(28 + 15);
    Bytes shortHeader = SunPm(1, 1, {1}, "");
    // One byte short of the 28-byte header.
    shortHeader.resize(27);
    const std::vector<Case> cases = {
        {"cut short in the pixel rows", cut},
        {"header of 27 bytes", shortHeader},
        {"only the magic", Bytes{'V', 'I', 'E', 'W'}},
        {"wrong magic",
         Bytes{'V', 'I', 'E', 'X', 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 5}},
        {"zero rows", SunPm(0, 4, Bytes(16, 9))},
        {"zero columns", SunPm(4, 0, Bytes(16, 9))},
        {"huge sizes", SunPm(0xFFFFFFFF, 0xFFFFFFFF, Bytes(16, 9))},
        {"sizes the file cannot hold", SunPm(20000, 20000, Bytes(16, 9))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadSunPm(Write(c.file)), -1);
        // A refusal must come before the pixel rows are allocated.
        EXPECT_FALSE(Record().picture().bits) << "the pixel rows were allocated";
        ReleaseImage();
    }
    EXPECT_EQ(ReadSunPm(dir.File("missing.pm").string()), -1);
}

}  // namespace
