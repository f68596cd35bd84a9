// The one load sequence: file, detection, decoder; and the reason given when
// a file is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "image/endian.h"
#include "app/image_record.h"
#include "import/decoders.h"
#include "app/readers.h"
#include "tests/test_support.h"
#include "formats/load_picture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A 24-bit Windows bitmap of width × height with rows of the given bytes.
// Each file is sized whole before its header is written: no growing insert.
Bytes WindowsBmp(std::uint32_t width, std::uint32_t height, const Bytes& rows)
{
    // The head is 54 bytes: the 14-byte file header and the 40-byte info header. Pixel offset,
    // header size, width, height, planes and bit count are written at their little-endian places.
    // Nothing checks the rows against width × height, which lets a file be cut short on purpose.
    constexpr std::size_t kHeadSize = 54;
    Bytes b(kHeadSize + rows.size());
    b[0] = 'B';
    b[1] = 'M';
    PutU32Le(&b[10], 54);
    PutU32Le(&b[14], 40);
    PutU32Le(&b[18], width);
    PutU32Le(&b[22], height);
    PutU16Le(&b[26], 1);
    PutU16Le(&b[28], 24);
    std::copy(rows.begin(), rows.end(), b.begin() + kHeadSize);
    // The file size is written last, from the vector already sized to head plus rows.
    PutU32Le(&b[2], static_cast<std::uint32_t>(b.size()));
    return b;
}

// A 28-byte big-endian header after four magic letters: a 1, then rows, then columns, then two
// more 1s, with the pixel bytes straight after. In the tests, 2 rows × 3 columns take 6 bytes, and
// 4 × 4 with 15 bytes is short by one.
Bytes SunPm(std::uint32_t rows, std::uint32_t columns, const Bytes& pixels)
{
    constexpr std::size_t kHeadSize = 28;
    Bytes b(kHeadSize + pixels.size());
    b[0] = 'V';
    b[1] = 'I';
    b[2] = 'E';
    b[3] = 'W';
    PutU32Be(&b[4], 1);
    PutU32Be(&b[8], rows);
    PutU32Be(&b[12], columns);
    PutU32Be(&b[16], 1);
    PutU32Be(&b[20], 1);
    std::copy(pixels.begin(), pixels.end(), b.begin() + kHeadSize);
    return b;
}

// The name ends in .bmp but the bytes are Sun PM, so detection must go by content and not by
// extension.
TEST(LoadPicture, DecodesByContent)
{
    test::TempDir dir;
    test::WriteFile(dir.File("grey.bmp"), SunPm(2, 3, {1, 2, 3, 4, 5, 6}));
    DecodeResult result = LoadPicture(dir.File("grey.bmp").string());
    ASSERT_TRUE(result.ok()) << result.reason;
    EXPECT_EQ(result.formatName, "Sun PM");
    EXPECT_EQ(result.picture.width(), 3u);
    EXPECT_EQ(result.picture.height(), 2u);
    // The sixth byte of the file is the last of the second row read from the top.
    EXPECT_EQ(result.picture.TopRow(1)[2], 6);
}

TEST(LoadPicture, RefusalsSayWhy)
{
    test::TempDir dir;
    const auto fifo = dir.File("pipe");
    // Opening a FIFO for reading blocks until a writer appears, so the reason is expected without
    // any read.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    test::WriteFile(dir.File("text"), Bytes(100, 'x'));
    Bytes paint(60, 0);
    // A 60-byte file with a known four-letter signature that no decoder takes; it is refused as an
    // unknown format with no format name.
    paint[0] = 'D', paint[1] = 'a', paint[2] = 'n', paint[3] = 'M';
    test::WriteFile(dir.File("paint.msp"), paint);
    // Four rows of 4 pixels × 3 bytes need 48 bytes; only 20 follow the head.
    test::WriteFile(dir.File("cut.bmp"), WindowsBmp(4, 4, Bytes(20, 7)));
    test::WriteFile(dir.File("cut.pm"), SunPm(4, 4, Bytes(15, 7)));
    test::WriteFile(dir.File("empty"), {});

    // The format name is empty when a file is refused before detection, and set when a known
    // format fails to decode.
    const struct {
        const char* name;
        std::string path;
        std::string reason;
        std::string formatName;
    } cases[] = {
        {"missing file", dir.File("missing").string(), "No such file or directory", ""},
        {"FIFO", fifo.string(), "not a regular file", ""},
        {"directory", dir.path().string(), "not a regular file", ""},
        {"text", dir.File("text").string(), "unknown format", ""},
        {"empty file", dir.File("empty").string(), "unknown format", ""},
        {"format without a decoder", dir.File("paint.msp").string(), "unknown format", ""},
        {"bitmap cut short", dir.File("cut.bmp").string(), "pixel data runs past the end of the file", "Windows BMP"},
        {"Sun PM cut short", dir.File("cut.pm").string(), "pixel data runs past the end of the file", "Sun PM"},
    };
    for (const auto& c : cases) {
        const DecodeResult result = LoadPicture(c.path);
        EXPECT_FALSE(result.ok()) << c.name;
        // A refusal leaves no partial picture behind.
        EXPECT_FALSE(result.picture) << c.name;
        EXPECT_EQ(result.reason, c.reason) << c.name;
        EXPECT_EQ(result.formatName, c.formatName) << c.name;
    }
}

// libtiff's complaints become the reason; nothing is printed.
TEST(LoadPicture, TiffErrorsAreKeptNotPrinted)
{
    test::TempDir dir;
    // The little-endian offset F0 FF 00 00 is 65520, far past the 64-byte file.
    const std::uint8_t head[] = {'I', 'I', 42, 0, 0xF0, 0xFF, 0, 0};  // first directory far behind the end
    Bytes header(64, 0);
    std::copy(std::begin(head), std::end(head), header.begin());
    test::WriteFile(dir.File("bad.tif"), header);
    // Anything libtiff writes to stderr during the load is captured, so an empty capture shows
    // nothing was printed.
    testing::internal::CaptureStderr();
    const DecodeResult result = LoadPicture(dir.File("bad.tif").string());
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(result.reason.empty());
    EXPECT_EQ(printed, "");
}

// The viewer's load: a FIFO is refused at once and the record is untouched.
TEST(LoadImageFile, FifoIsRefusedUnread)
{
    // Starts from an empty record so the checks below show the load left it untouched.
    test::ResetProgramState();
    test::TempDir dir;
    const auto fifo = dir.File("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(LoadImageFile(fifo.string()), -1);
    EXPECT_FALSE(Record().picture());
    EXPECT_TRUE(Record().formatName().empty());
}

}  // namespace
