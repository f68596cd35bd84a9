// Format detection looks at the first 60 bytes alone, in a fixed order.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <utility>

#include "app/image_record.h"
#include "formats/detect_format.h"
#include "formats/load_picture.h"
#include "import/file_bytes.h"
#include "import/signatures.h"
#include "app/readers.h"
#include "tests/test_support.h"

namespace {

using Head = std::vector<std::uint8_t>;

// A 60-byte head of zeros with the given bytes placed at their offsets.
Head MakeHead(std::initializer_list<std::pair<int, std::vector<std::uint8_t>>> pieces)
{
    // The head is `kSignatureBytes` zeros. Pieces are copied in order without bounds checks, so
    // each offset plus length must fit, and a later piece overwrites bytes that overlap an earlier
    // one.
    Head head(signatures::kSignatureBytes, 0);
    for (const auto& [offset, bytes] : pieces)
        std::copy(bytes.begin(), bytes.end(), head.begin() + offset);
    return head;
}

std::vector<std::uint8_t> Text(const char* text)
{
    // The terminating NUL is not copied: `Text("GIF89a")` is six bytes.
    return std::vector<std::uint8_t>(text, text + std::strlen(text));
}

struct DetectCase {
    const char* name;
    Head head;
    // The `name` field is streamed into each failure message so a failing case can be told apart.
    FormatCode expected;
};

std::vector<DetectCase> DetectCases()
{
    // Each head is full length. Neighbouring cases differ in one byte to show what a test reads.
    // The two "reserved words" BM cases differ only in byte 2 (2 against 0x7E), and only the one
    // with 2 becomes Targa. Likewise, PCX with encoding 2 and the JPEG XL container with a damaged
    // last box byte fall through to the Targa test.
    return {
        {"little-endian TIFF", MakeHead({{0, {73, 73, 42, 0}}}), FORMAT_TIFF},
        {"big-endian TIFF", MakeHead({{0, {77, 77, 0, 42}}}), FORMAT_TIFF},
        {"TIFF with 42 in byte 3 and II", MakeHead({{0, {73, 73, 0, 42}}}), FORMAT_TIFF},
        {"II without 42 is no TIFF", MakeHead({{0, {73, 73, 43, 0}}}), FORMAT_UNKNOWN},
        {"Microsoft Paint 1", MakeHead({{0, Text("DanM")}}), FORMAT_MSP},
        {"Microsoft Paint 2", MakeHead({{0, Text("LinS")}}), FORMAT_MSP},
        {"Microsoft Paint with aspect word set", MakeHead({{0, Text("DanM")}, {20, {1}}}), FORMAT_UNKNOWN},
        {"Microsoft Paint with padding word set", MakeHead({{0, Text("DanM")}, {30, {0, 1}}}), FORMAT_UNKNOWN},
        {"Windows bitmap", MakeHead({{0, Text("BM")}, {2, {0x7E}}, {14, {40}}}), FORMAT_WIN3_BMP},
        // Reserved words set: neither Windows nor OS/2 1.x (b[14] is 40); b[2] = 2 makes it Targa.
        {"Windows bitmap with reserved words, Targa byte", MakeHead({{0, Text("BM")}, {2, {2}}, {8, {1}}, {14, {40}}}),
         FORMAT_TARGA},
        {"Windows bitmap with reserved words, no Targa byte",
         MakeHead({{0, Text("BM")}, {2, {0x7E}}, {8, {1}}, {14, {40}}}), FORMAT_UNKNOWN},
        {"OS/2 1.x bitmap", MakeHead({{0, Text("BM")}, {2, {0x7E}}, {14, {12}}}), FORMAT_OS2_BMP},
        // Only the low byte of the hot spot and of the header size count.
        {"OS/2 1.x bitmap, high bytes ignored", MakeHead({{0, Text("BM")}, {2, {0x7E}}, {7, {5}}, {14, {12, 1}}}),
         FORMAT_OS2_BMP},
        {"OS/2 2.0 bitmap", MakeHead({{0, Text("BM")}, {2, {14}}, {14, {64}}}), FORMAT_OS2_BMP2},
        {"OS/2 2.0 colour icon", MakeHead({{0, Text("CI")}, {2, {14}}, {14, {64}}}), FORMAT_OS2_BMP2},
        {"Windows V2 bitmap", MakeHead({{0, Text("BM")}, {2, {0x7E}}, {14, {52}}}), FORMAT_WIN3_BMP},
        {"Windows V3 bitmap", MakeHead({{0, Text("BM")}, {2, {0x7E}}, {14, {56}}}), FORMAT_WIN3_BMP},
        {"Windows V4 bitmap", MakeHead({{0, Text("BM")}, {2, {0x7E}}, {14, {108}}}), FORMAT_WIN3_BMP},
        {"Windows V5 bitmap", MakeHead({{0, Text("BM")}, {2, {0x7E}}, {14, {124}}}), FORMAT_WIN3_BMP},
        {"Windows V5 bitmap with reserved words", MakeHead({{0, Text("BM")}, {2, {0x7E}}, {8, {1}}, {14, {124}}}),
         FORMAT_UNKNOWN},
        {"OS/2 2.x bitmap, 64-byte header", MakeHead({{0, Text("BM")}, {2, {0x7E}}, {14, {64}}}), FORMAT_OS2_BMP},
        {"OS/2 2.x bitmap, 16-byte header", MakeHead({{0, Text("BM")}, {2, {0x7E}}, {14, {16}}}), FORMAT_OS2_BMP},
        {"bitmap header of 65 bytes", MakeHead({{0, Text("BM")}, {2, {0x7E}}, {14, {65}}}), FORMAT_UNKNOWN},
        {"OS/2 bitmap array", MakeHead({{0, Text("BA")}, {14, Text("PT")}}), FORMAT_OS2_BITMAP_ARRAY},
        {"OS/2 bitmap array of an unknown kind", MakeHead({{0, Text("BA")}, {2, {0x7E}}, {14, Text("XX")}}),
         FORMAT_UNKNOWN},
        {"GIF87a", MakeHead({{0, Text("GIF87a")}}), FORMAT_GIF},
        {"GIF89a", MakeHead({{0, Text("GIF89a")}}), FORMAT_GIF},
        {"GIF88a is unknown", MakeHead({{0, Text("GIF88a")}}), FORMAT_UNKNOWN},
        {"PCX version 5", MakeHead({{0, {10, 5, 1}}}), FORMAT_PCX},
        {"PCX version 0 uncompressed", MakeHead({{0, {10, 0, 0}}}), FORMAT_PCX},
        {"PCX version 4 is unknown", MakeHead({{0, {10, 4, 1}}}), FORMAT_UNKNOWN},
        {"PCX encoding 2 is Targa type 2", MakeHead({{0, {10, 5, 2}}}), FORMAT_TARGA},
        {"Sun PM with zero rest", MakeHead({{0, Text("VIEW")}}), FORMAT_SUN_PM},
        {"Targa true colour", MakeHead({{0, {0, 0, 2}}}), FORMAT_TARGA},
        {"Targa colour-mapped with map", MakeHead({{0, {0, 1, 1}}, {3, {0x7E}}}), FORMAT_TARGA},
        {"Targa colour-mapped without map", MakeHead({{0, {0, 0, 1}}, {3, {0x7E}}}), FORMAT_UNKNOWN},
        {"Targa RLE colour-mapped without map", MakeHead({{0, {0, 0, 9}}}), FORMAT_UNKNOWN},
        {"Targa type 33 with map", MakeHead({{0, {0, 1, 33}}}), FORMAT_TARGA},
        {"Targa type 4 is unknown", MakeHead({{0, {0x7E, 0x7E, 4}}}), FORMAT_UNKNOWN},
        {"PNG signature", MakeHead({{0, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}}}), FORMAT_PNG},
        {"PNG signature with a text-mode line end is unknown",
         MakeHead({{0, {0x89, 'P', 'N', 'G', '\n', 0x1A, '\n', 0x7E}}}), FORMAT_UNKNOWN},
        {"JPEG start of image and a marker", MakeHead({{0, {0xFF, 0xD8, 0xFF, 0xE0}}}), FORMAT_JPEG},
        {"JPEG start of image without a marker is unknown", MakeHead({{0, {0xFF, 0xD8, 0x7E}}}), FORMAT_UNKNOWN},
        {"WebP", MakeHead({{0, Text("RIFF")}, {8, Text("WEBP")}}), FORMAT_WEBP},
        {"RIFF of another kind is unknown", MakeHead({{0, Text("RIFF")}, {8, Text("WAVE")}}), FORMAT_UNKNOWN},
        // Before Targa, whose test takes a third byte of 0 (the container) or 2, 3, 10, 11.
        {"JPEG XL codestream", MakeHead({{0, {0xFF, 0x0A, 0x00}}}), FORMAT_JXL},
        {"JPEG XL codestream, third byte 11", MakeHead({{0, {0xFF, 0x0A, 0x0B}}}), FORMAT_JXL},
        {"JPEG XL container", MakeHead({{0, {0, 0, 0, 12, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A}}}), FORMAT_JXL},
        {"JPEG XL container with a damaged box is Targa",
         MakeHead({{0, {0, 0, 0, 12, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0B}}}), FORMAT_TARGA},
    };
}

TEST(DetectFormat, HeadsAreRecognisedInOrder)
{
    for (const DetectCase& c : DetectCases())
        EXPECT_EQ(DetectFormatFromBytes(ByteSpan(c.head.data(), c.head.size())), c.expected) << c.name;
}

TEST(DetectFormat, ReadsTheFileNotItsName)
{
    test::TempDir dir;
    const Head gif = MakeHead({{0, Text("GIF89a")}});
    // A GIF head under a `.bmp` name: only the content decides the format.
    test::WriteFile(dir.File("picture.bmp"), gif);
    EXPECT_EQ(DetectFormat(dir.File("picture.bmp").string()), FORMAT_GIF);
}

TEST(DetectFormat, ShortFilesAreJudgedOnTheBytesTheyHave)
{
    test::TempDir dir;
    Head head = MakeHead({{0, Text("VIEW")}});
    // One byte short of a full head: the Sun PM test looks only at the four leading bytes, so it
    // still matches.
    head.resize(59);
    test::WriteFile(dir.File("short"), head);
    EXPECT_EQ(DetectFormat(dir.File("short").string()), FORMAT_SUN_PM);
    // Back to the full length, which must give the same answer.
    head.push_back(0);
    test::WriteFile(dir.File("exact"), head);
    EXPECT_EQ(DetectFormat(dir.File("exact").string()), FORMAT_SUN_PM);
    // A missing file reports `FORMAT_CANNOT_OPEN`, not `FORMAT_UNKNOWN`.
    EXPECT_EQ(DetectFormat(dir.File("missing").string()), FORMAT_CANNOT_OPEN);
}

Head Cut(Head head, std::size_t size)
{
    // Takes the head by value, so the caller's head is untouched. A larger size pads with zeros.
    head.resize(size);
    return head;
}

// A test that needs a byte past the end of a short file does not match; the
// tests that follow it in the order still run.
TEST(DetectFormat, TestsNeedingBytesPastTheEndDoNotMatch)
{
    // Worked cuts: the Windows bitmap reads a four-byte header size at 14, so 18 bytes match and
    // 17 do not. OS/2 1.x matches in 15 bytes because only the low byte of that size is read.
    // Microsoft Paint reads its padding word at 30 and 31, so a 31-byte cut fails and 32 bytes
    // pass.
    const struct {
        const char* name;
        Head bytes;
        FormatCode expected;
    } cases[] = {
        {"empty", {}, FORMAT_UNKNOWN},
        {"one byte", {10}, FORMAT_UNKNOWN},
        {"VIEW alone", Text("VIEW"), FORMAT_SUN_PM},
        {"VIE", Text("VIE"), FORMAT_UNKNOWN},
        {"little-endian TIFF in three bytes", {73, 73, 42}, FORMAT_TIFF},
        {"big-endian TIFF in four bytes", {77, 77, 0, 42}, FORMAT_TIFF},
        {"GIF89a in six bytes", Text("GIF89a"), FORMAT_GIF},
        {"GIF89 without the a", Text("GIF89"), FORMAT_UNKNOWN},
        {"PCX in three bytes", {10, 5, 1}, FORMAT_PCX},
        {"Targa type in the third byte", {0, 0, 2}, FORMAT_TARGA},
        {"Targa needs its type byte", {0, 0}, FORMAT_UNKNOWN},
        // "BM" files cut before the info header size are no bitmap; b[2] = 2 still reads as Targa.
        {"Windows bitmap with all of its header size",
         {'B', 'M', 0x7E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0},
         FORMAT_WIN3_BMP},
        {"Windows bitmap cut inside its header size",
         {'B', 'M', 0x7E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0},
         FORMAT_UNKNOWN},
        {"bitmap cut at 14 bytes", {'B', 'M', 0x7E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, FORMAT_UNKNOWN},
        {"bitmap cut at 14 bytes, Targa byte", {'B', 'M', 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, FORMAT_TARGA},
        {"OS/2 1.x bitmap in 15 bytes", {'B', 'M', 0x7E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 12}, FORMAT_OS2_BMP},
        {"Microsoft Paint cut inside its padding word", Cut(MakeHead({{0, Text("DanM")}}), 31), FORMAT_UNKNOWN},
        {"Microsoft Paint with its padding word", Cut(MakeHead({{0, Text("DanM")}}), 32), FORMAT_MSP},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DetectFormatFromBytes(c.bytes), c.expected) << c.name;
    // The 60-byte tests give the same answers through either entry point.
    for (const DetectCase& c : DetectCases())
        EXPECT_EQ(DetectFormatFromBytes(c.head), c.expected) << c.name;
}

// Only regular files are read: a FIFO with no writer, a directory or a
// device would block or mislead a reader, so they are refused unread.
TEST(DetectFormat, OnlyRegularFilesAreRead)
{
    test::TempDir dir;
    const auto fifo = dir.File("pipe");
    // If detection opened this FIFO for reading, the test would hang rather than fail an
    // expectation.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(DetectFormat(fifo.string()), FORMAT_CANNOT_OPEN);
    // The temporary directory itself and a character device are the other two non-regular kinds
    // checked.
    EXPECT_EQ(DetectFormat(dir.path().string()), FORMAT_CANNOT_OPEN);
    EXPECT_EQ(DetectFormat("/dev/zero"), FORMAT_CANNOT_OPEN);
}

// A 1 x 1 picture saved in each format is shorter than 60 bytes (but as PCX);
// the program reads back what it writes.
TEST(DetectFormat, OnePixelFilesTheProgramWritesLoadBack)
{
    test::TempDir dir;
    // Sources of 60 bytes or more. Black-and-white: 1 bit, white first, the pixel set (black).
    Head oneBit = MakeHead({{0, Text("BM")},
                            {2, {66}},
                            {10, {62}},
                            {14, {40}},
                            {18, {1}},
                            {22, {1}},
                            {26, {1}},
                            {28, {1}},
                            {46, {2}},
                            {54, {255, 255, 255, 0, 0, 0}}});
    // Resizing to 66 leaves a four-byte row starting at 62.
    oneBit.resize(66);  // the second colour entry (black) ends at 62: zeros already
    // 0x80 sets the row's top bit, which is the first and only pixel.
    oneBit[62] = 0x80;
    // True colour: blue 0x99, green 0x66, red 0x33, stored behind a gap at offset 60.
    Head trueColour =
        MakeHead({{0, Text("BM")}, {2, {64}}, {10, {60}}, {14, {40}}, {18, {1}}, {22, {1}}, {26, {1}}, {28, {24}}});
    // The three colour bytes plus one zero pad the one-pixel row to four bytes.
    trueColour.insert(trueColour.end(), {0x99, 0x66, 0x33, 0});
    test::WriteFile(dir.File("one-bit.bmp"), oneBit);
    test::WriteFile(dir.File("true-colour.bmp"), trueColour);

    // `bits` is what `--info` reports on reading back. GIF and Sun PM are expected at 8 bits even
    // when the source has 1 bit.
    const struct {
        const char* source;
        const char* format;
        const char* formatName;
        const char* bits;
    } cases[] = {
        {"one-bit.bmp", "os2-bmp", "OS/2 1.2 BMP", "1"},
        {"one-bit.bmp", "gif", "GIF 87a", "8"},
        {"one-bit.bmp", "sun-pm", "Sun PM", "8"},
        {"true-colour.bmp", "win-bmp", "Windows BMP", "24"},
        {"true-colour.bmp", "os2-bmp", "OS/2 1.2 BMP", "24"},
        {"true-colour.bmp", "gif", "GIF 87a", "8"},
        {"true-colour.bmp", "sun-pm", "Sun PM", "8"},
    };
    const std::string convert = LUMY_CONVERT_PATH;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " as " + c.format);
        const auto written = dir.File("written");
        // Removes the previous case's output so that a failed write cannot pass on a stale file.
        std::filesystem::remove(written);
        ASSERT_EQ(test::Run(convert + " -f " + c.format + " '" + dir.File(c.source).string() + "' '" +
                            written.string() + "'"),
                  0);
        const std::size_t size = std::filesystem::file_size(written);
        // The written file is shorter than a full head, so reading it back relies on detection of
        // short files.
        EXPECT_LT(size, signatures::kSignatureBytes);
        std::string info;
        EXPECT_EQ(test::Run(convert + " --info '" + written.string() + "' 2>&1", &info), 0);
        EXPECT_NE(info.find(std::string("format: ") + c.formatName + "\n"), std::string::npos) << info;
        // Width, height, planes and bits must appear as consecutive lines in this order.
        EXPECT_NE(info.find("width: 1\nheight: 1\nplanes: 1\nbits: " + std::string(c.bits) + "\n"), std::string::npos)
            << info;
    }
}

// Bytes this process has read through read() and pread(), from /proc/self/io.
std::uint64_t BytesReadSoFar()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    // Reads `key value` pairs until the `rchar:` line. If that line or the file is missing, the
    // function returns 0.
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return 0;
}

// A 100 MB file (sparse: the disk holds only its head) that starts with head.
std::filesystem::path MakeLargeFile(const test::TempDir& dir, const char* name, const Head& head)
{
    const auto path = dir.File(name);
    // The head is written first. Extending the file afterwards fills the rest with zeros.
    test::WriteFile(path, head);
    std::filesystem::resize_file(path, 100'000'000);
    return path;
}

TEST(DetectFormat, ReadsOnlyTheHeadOfALargeFile)
{
    test::TempDir dir;
    const auto gif = MakeLargeFile(dir, "large.gif", MakeHead({{0, Text("GIF89a")}}));
    const auto unknown = MakeLargeFile(dir, "large.bin", MakeHead({{0, {0x7E, 0x7E, 0x7E}}}));
    // The reads of `/proc/self/io` by `BytesReadSoFar` count toward `rchar` too, so the bound
    // allows a page for them.
    const std::uint64_t slack = 4096;  // reading /proc/self/io itself

    std::uint64_t before = BytesReadSoFar();
    EXPECT_EQ(DetectFormat(gif.string()), FORMAT_GIF);
    // Detection must stay within `kFileHeadBytes` however large the file is.
    EXPECT_LE(BytesReadSoFar() - before, kFileHeadBytes + slack);

    // A file whose head no format recognises is refused unread past it.
    before = BytesReadSoFar();
    // The load must give up after the head, well before reading the other 100 MB.
    EXPECT_EQ(LoadPicture(unknown.string()).reason, "unknown format");
    EXPECT_LE(BytesReadSoFar() - before, kFileHeadBytes + slack);
}

TEST(LoadImageFile, FormatsWithoutReaderFailAndLeaveTheRecordAlone)
{
    // Clears the shared record, so the checks below see only what these loads leave behind.
    test::ResetProgramState();
    test::TempDir dir;
    // `DetectCases` expects the first two heads to be recognised, as Microsoft Paint and OS/2 2.0
    // bitmap. The expectations below require every one of these loads to fail.
    const std::pair<const char*, Head> files[] = {
        {"paint.msp", MakeHead({{0, Text("DanM")}})},
        {"os2v2.bmp", MakeHead({{0, Text("BM")}, {2, {14}}, {14, {64}}})},
        {"array.bga", MakeHead({{0, Text("BA")}, {14, Text("BM")}})},
        {"unknown.bin", MakeHead({{0, {0x7E, 0x7E, 0x7E}}})},
    };
    for (const auto& [name, head] : files) {
        test::WriteFile(dir.File(name), head);
        EXPECT_EQ(LoadImageFile(dir.File(name).string()), -1) << name;
        // A failed load must leave no picture and no format name in the record.
        EXPECT_FALSE(Record().picture()) << name;
        EXPECT_TRUE(Record().formatName().empty()) << name;
    }
    // A file that is not there fails the same way, with -1.
    EXPECT_EQ(LoadImageFile(dir.File("missing").string()), -1);
}

}  // namespace
