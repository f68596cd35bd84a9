// GIF reader: real files from ImageMagick and Pillow against the peer's
// decode, and small hand-made streams for what peers do not write.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "image/image_limits.h"
#include "app/image_record.h"
#include "import/decoders.h"
#include "app/readers.h"
#include "tests/test_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Packs LZW codes of the given bit widths, least significant bit first.
class BitPacker {
public:
    void Put(int code, int bits)
    {
        for (int i = 0; i < bits; ++i) {
            if (used_ % 8 == 0)
                bytes_.push_back(0);
            if ((code >> i) & 1)
                bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | (1u << (used_ % 8)));
            ++used_;
        }
    }
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
    int used_ = 0;
};

struct Code {
    int value;
    int bits;
};

Bytes PackCodes(const std::vector<Code>& codes)
{
    BitPacker packer;
    for (const Code& c : codes)
        packer.Put(c.value, c.bits);
    return packer.bytes();
}

// Codes that hold every index as a root code: a clear code comes before the
// table grows far enough to widen the codes, so every code has c + 1 bits.
Bytes EncodeAsRoots(const Bytes& indices, int codeSize)
{
    const int clear = 1 << codeSize;
    const int bits = codeSize + 1;
    const int room = (1 << bits) - (clear + 2) - 1;  // entries added before the width would grow
    BitPacker packer;
    int sinceClear = room;
    for (std::uint8_t index : indices) {
        if (sinceClear == room) {
            packer.Put(clear, bits);
            sinceClear = 0;
        } else {
            ++sinceClear;
        }
        packer.Put(index, bits);
    }
    packer.Put(clear + 1, bits);
    return packer.bytes();
}

// Image data: the code size byte, the codes in sub-blocks of at most blockSize bytes, the terminator.
Bytes ImageData(int codeSize, const Bytes& codes, std::size_t blockSize = 255, bool terminate = true)
{
    Bytes out{static_cast<std::uint8_t>(codeSize)};
    for (std::size_t at = 0; at < codes.size(); at += blockSize) {
        const std::size_t n = std::min(blockSize, codes.size() - at);
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), codes.begin() + static_cast<std::ptrdiff_t>(at),
                   codes.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    if (terminate)
        out.push_back(0);
    return out;
}

void Append(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

void PutU16(Bytes& out, unsigned v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Header and logical screen descriptor, with a global table of 2^(sizeBits+1)
// entries (entry i = (i, 2i, 3i) mod 256) when withTable is set.
Bytes Head(const char* version, unsigned screenWidth, unsigned screenHeight, bool withTable, int sizeBits = 1)
{
    Bytes out{'G', 'I', 'F'};
    out.insert(out.end(), version, version + 3);
    PutU16(out, screenWidth);
    PutU16(out, screenHeight);
    out.push_back(static_cast<std::uint8_t>(withTable ? 0x80 | sizeBits : 0));
    out.push_back(0);  // background
    out.push_back(0);  // aspect
    if (withTable) {
        for (int i = 0; i < (2 << sizeBits); ++i) {
            out.push_back(static_cast<std::uint8_t>(i));
            out.push_back(static_cast<std::uint8_t>(2 * i));
            out.push_back(static_cast<std::uint8_t>(3 * i));
        }
    }
    return out;
}

// Image descriptor at (0, 0); flags carry the local table and interlace bits.
Bytes Descriptor(unsigned width, unsigned height, std::uint8_t flags = 0)
{
    Bytes out{0x2C, 0, 0, 0, 0};
    PutU16(out, width);
    PutU16(out, height);
    out.push_back(flags);
    return out;
}

// Pads a file to the 60 bytes detection needs with a comment extension.
void PadWithComment(Bytes& out)
{
    Append(out, {0x21, 0xFE, 60});
    out.insert(out.end(), 60, 'x');
    out.push_back(0);
}

// A whole file: head (padded), one image of the given indices, trailer.
Bytes SimpleGif(unsigned width, unsigned height, const Bytes& indices, std::uint8_t flags = 0)
{
    Bytes file = Head("89a", width, height, true, 7);
    PadWithComment(file);
    Append(file, Descriptor(width, height, flags));
    Append(file, ImageData(8, EncodeAsRoots(indices, 8)));
    file.push_back(0x3B);
    return file;
}

// Colour index of pixel (x, y), y = 0 at the top, in the loaded 8-bit image.
int IndexAt(std::uint32_t x, std::uint32_t y)
{
    const BITMAPINFOHEADER2& h = Record().picture().header;
    return Record().picture().bits.data()[(h.cy - 1 - y) * RowSize(h.cx, 8) + x];
}

Bytes LoadedIndices()
{
    Bytes out;
    for (std::uint32_t y = 0; y < Record().picture().header.cy; ++y)
        for (std::uint32_t x = 0; x < Record().picture().header.cx; ++x)
            out.push_back(static_cast<std::uint8_t>(IndexAt(x, y)));
    return out;
}

class GifReaderTest : public ::testing::Test {
protected:
    void SetUp() override { test::ResetProgramState(); }
    void TearDown() override { test::ResetProgramState(); }

    std::string Write(const std::string& name, const Bytes& bytes)
    {
        const std::string path = dir_.File(name).string();
        test::WriteFile(path, bytes);
        return path;
    }

    test::TempDir dir_;
};

// ---- Real files from peers ------------------------------------------------

struct PeerCase {
    const char* name;
    const char* command;  // %IN is a source picture, %OUT the GIF to write
    const char* formatName;
};

// The peer's decode of the first image alone, through a copy of it as PPM.
Bytes FirstFrameRgb(const std::filesystem::path& gif, int* width, int* height)
{
    const std::filesystem::path first = gif.string() + ".first.ppm";
    test::Run(test::ImageMagick() + " '" + gif.string() + "[0]' '" + first.string() + "'");
    Bytes rgb = test::PeerRgb(first, width, height);
    std::filesystem::remove(first);
    return rgb;
}

// A Python that has Pillow, or empty.
std::string PillowPython()
{
    for (const char* python : {"python3", "/usr/bin/python3"}) {
        if (test::Run(std::string(python) + " -c 'import PIL' 2>/dev/null") == 0)
            return python;
    }
    return {};
}

std::string Substitute(std::string text, const std::string& key, const std::string& value)
{
    for (std::size_t at; (at = text.find(key)) != std::string::npos;)
        text.replace(at, key.size(), value);
    return text;
}

TEST_F(GifReaderTest, ImageMagickFilesMatchThePeersDecode)
{
    if (!test::HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    const std::string im = test::ImageMagick();
    const PeerCase cases[] = {
        {"87a", "%IM -size 61x37 plasma:fractal -colors 200 GIF87:%OUT", "GIF 87a"},
        {"89a", "%IM -size 61x37 plasma:fractal -colors 256 %OUT", "GIF 89a"},
        {"two colours", "%IM -size 33x9 pattern:checkerboard -colors 2 %OUT", "GIF 89a"},
        {"interlaced", "%IM -size 45x29 plasma:fractal -colors 100 -interlace GIF %OUT", "GIF 89a"},
        {"interlaced 87a", "%IM -size 17x13 gradient:red-blue -colors 64 -interlace GIF GIF87:%OUT", "GIF 87a"},
        {"several images, local tables",
         "%IM -size 20x15 gradient:red-yellow -size 20x15 gradient:blue-green -size 20x15 plasma:fractal "
         "-colors 50 +map -set delay 10 -loop 0 %OUT",
         "GIF 89a"},
        {"comment and loop extensions", "%IM -size 30x30 plasma:fractal -colors 30 -comment hello -loop 3 %OUT",
         "GIF 89a"},
        {"large", "%IM -size 700x500 plasma:fractal -colors 256 %OUT", "GIF 89a"},
    };
    for (const PeerCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir_.File(std::string("peer ") + c.name + ".gif");
        const std::string quoted = test::Quoted(path.string());
        ASSERT_EQ(test::Run(Substitute(Substitute(c.command, "%IM", im), "%OUT", quoted) + " 2>&1"), 0);
        int width = 0, height = 0;
        const Bytes expected = FirstFrameRgb(path, &width, &height);
        ASSERT_TRUE(test::LoadLikeViewer(path.string()));
        EXPECT_EQ(Record().formatName(), c.formatName);
        ASSERT_EQ(Record().picture().header.cx, static_cast<std::uint32_t>(width));
        ASSERT_EQ(Record().picture().header.cy, static_cast<std::uint32_t>(height));
        EXPECT_EQ(Record().picture().header.cBitCount, 8);
        EXPECT_EQ(Record().picture().colors.size(), 256u);
        EXPECT_EQ(test::DisplayRgb(), expected);
    }
}

TEST_F(GifReaderTest, PillowFilesMatchThePeersDecode)
{
    const std::string python = PillowPython();
    if (python.empty())
        GTEST_SKIP() << "Pillow is not installed";
    if (!test::HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    // Pillow writes 87a for a plain image, 89a with comment, application and
    // graphic control extensions, interlaced by default, and local tables for
    // frames whose palettes differ.
    const PeerCase cases[] = {
        {"plain", "im = noise(40, 30, 16); im.save(OUT, interlace=False)", "GIF 87a"},
        {"interlaced", "im = noise(41, 33, 200); im.save(OUT, interlace=True)", "GIF 87a"},
        {"extensions",
         "im = noise(25, 19, 64); im.save(OUT, comment=b'made for a test', duration=50, loop=0, transparency=3)",
         "GIF 89a"},
        {"frames",
         "frames = [noise(12, 10, 8, s) for s in (1, 2, 3)]; "
         "frames[0].save(OUT, save_all=True, append_images=frames[1:], duration=20, loop=0, optimize=False)",
         "GIF 89a"},
    };
    const std::string prelude = "from PIL import Image; import random\n"
                                "def noise(w, h, n, seed=7):\n"
                                "    r = random.Random(seed); im = Image.new('P', (w, h))\n"
                                "    im.putpalette([r.randrange(256) for _ in range(3 * n)])\n"
                                "    im.putdata([r.randrange(n) for _ in range(w * h)]); return im\n";
    for (const PeerCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir_.File(std::string("pillow ") + c.name + ".gif");
        const auto script = dir_.File("make.py");
        const std::string body = prelude + "OUT = r'''" + path.string() + "'''\n" + c.command + "\n";
        test::WriteFile(script, Bytes(body.begin(), body.end()));
        ASSERT_EQ(test::Run(python + " '" + script.string() + "' 2>&1"), 0);
        int width = 0, height = 0;
        const Bytes expected = FirstFrameRgb(path, &width, &height);
        ASSERT_TRUE(test::LoadLikeViewer(path.string()));
        EXPECT_EQ(Record().formatName(), c.formatName);
        ASSERT_EQ(Record().picture().header.cx, static_cast<std::uint32_t>(width));
        ASSERT_EQ(Record().picture().header.cy, static_cast<std::uint32_t>(height));
        EXPECT_EQ(test::DisplayRgb(), expected);
    }
}

TEST_F(GifReaderTest, ExtensionsOfEveryLabelAreSkipped)
{
    const Bytes indices{1, 2, 3, 0, 5, 6, 7, 4, 2};
    const Bytes plain = SimpleGif(3, 3, indices);
    ASSERT_TRUE(test::LoadLikeViewer(Write("plain.gif", plain)));
    const Bytes expected = test::DisplayRgb();

    // Graphic control, comment, plain text, application and an unknown label,
    // each with several sub-blocks, put before the image descriptor.
    Bytes file = Head("89a", 3, 3, true, 7);
    PadWithComment(file);
    Append(file, {0x21, 0xF9, 4, 0x05, 10, 0, 2, 0});
    Append(file, {0x21, 0xFE, 3, ',', ';', '!', 2, 0x2C, 0x3B, 0});
    Append(file, {0x21, 0x01, 12, 0, 0, 0, 0, 8, 0, 8, 0, 8, 8, 1, 0, 4, 'T', 'e', 'x', 't', 0});
    Append(file, {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0});
    Append(file, {0x21, 0x77, 1, 0x2C, 255});
    file.insert(file.end(), 255, 0x3B);
    file.push_back(0);
    file.push_back(0x99);  // a stray byte between blocks is passed over
    Append(file, Descriptor(3, 3));
    Append(file, ImageData(8, EncodeAsRoots(indices, 8)));
    file.push_back(0x3B);
    test::ResetProgramState();
    ASSERT_TRUE(test::LoadLikeViewer(Write("extensions.gif", file)));
    EXPECT_EQ(LoadedIndices(), indices);
    EXPECT_EQ(test::DisplayRgb(), expected);
}

// ---- The record and the colour tables -------------------------------------

TEST_F(GifReaderTest, ImageOnABiggerScreenLoadsAtItsOwnSize)
{
    Bytes file = Head("87a", 640, 480, true, 0);
    PadWithComment(file);
    Bytes placed{0x2C};
    PutU16(placed, 200);  // left
    PutU16(placed, 100);  // top
    PutU16(placed, 100);
    PutU16(placed, 50);
    placed.push_back(0);
    Append(file, placed);
    Bytes indices(100 * 50);
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<std::uint8_t>((i / 7) % 2);
    Append(file, ImageData(2, EncodeAsRoots(indices, 2)));
    file.push_back(0x3B);

    ASSERT_EQ(ReadGif(Write("placed.gif", file)), 0);
    const BITMAPINFOHEADER2& h = Record().picture().header;
    EXPECT_EQ(h.cbFix, 64u);
    EXPECT_EQ(h.cx, 100u);
    EXPECT_EQ(h.cy, 50u);
    EXPECT_EQ(h.cPlanes, 1);
    EXPECT_EQ(h.cBitCount, 8);
    EXPECT_EQ(h.ulCompression, 0u);
    EXPECT_EQ(h.cbImage, 100u * 50u);
    EXPECT_EQ(h.cclrUsed, 256u);
    EXPECT_EQ(Record().picture().header, h);
    EXPECT_EQ(Record().formatName(), "GIF 87a");
    EXPECT_EQ(LoadedIndices(), indices);
    // A two-colour table still gives 256 entries; the ones the file lacks are black.
    ASSERT_EQ(Record().picture().colors.size(), 256u);
    EXPECT_EQ(Record().picture().colors[1], (RGB2{3, 2, 1, 0}));
    for (int i = 2; i < 256; ++i)
        EXPECT_EQ(Record().picture().colors[i], RGB2{}) << i;
}

TEST_F(GifReaderTest, RowsArePaddedAndStoredBottomUp)
{
    // 5 × 2: rows of 8 bytes, the top row last in memory.
    const Bytes indices{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ASSERT_EQ(ReadGif(Write("padded.gif", SimpleGif(5, 2, indices))), 0);
    ASSERT_EQ(Record().picture().bits.size(), 16u);
    const std::uint8_t* bits = Record().picture().bits.data();
    EXPECT_EQ(Bytes(bits, bits + 5), (Bytes{6, 7, 8, 9, 10}));
    EXPECT_EQ(Bytes(bits + 8, bits + 13), (Bytes{1, 2, 3, 4, 5}));
}

TEST_F(GifReaderTest, LocalTableWinsAndNoColoursLeakBetweenFiles)
{
    // Global table of 256 entries; the image brings a local one of 4 entries.
    Bytes file = Head("89a", 2, 1, true, 7);
    PadWithComment(file);
    Append(file, Descriptor(2, 1, 0x81));
    Append(file, {10, 20, 30, 40, 50, 60, 70, 80, 90, 11, 22, 33});
    Append(file, ImageData(2, EncodeAsRoots({3, 1}, 2)));
    file.push_back(0x3B);
    ASSERT_EQ(ReadGif(Write("local.gif", file)), 0);
    const auto& colors = Record().picture().colors;
    EXPECT_EQ(colors[0], (RGB2{30, 20, 10, 0}));
    EXPECT_EQ(colors[3], (RGB2{33, 22, 11, 0}));
    EXPECT_EQ(colors[4], RGB2{});  // beyond the local table, not the global entry
    EXPECT_EQ(colors[200], RGB2{});

    // A file without any table after one with a full global table: all black.
    test::ResetProgramState();
    Bytes bare = Head("89a", 2, 1, false);
    PadWithComment(bare);
    Append(bare, Descriptor(2, 1));
    Append(bare, ImageData(2, EncodeAsRoots({3, 1}, 2)));
    bare.push_back(0x3B);
    ASSERT_EQ(ReadGif(Write("first.gif", SimpleGif(2, 1, {5, 6}))), 0);
    test::ResetProgramState();
    ASSERT_EQ(ReadGif(Write("bare.gif", bare)), 0);
    for (const RGB2& c : Record().picture().colors)
        EXPECT_EQ(c, RGB2{});
}

TEST_F(GifReaderTest, FirstOfSeveralImagesIsKept)
{
    Bytes file = Head("89a", 4, 4, true, 7);
    PadWithComment(file);
    Append(file, Descriptor(2, 2));
    Append(file, ImageData(8, EncodeAsRoots({1, 2, 3, 4}, 8)));
    // A second image with a local table and odd size, a third with a code size
    // beyond the tables and a fourth of width 0: all read past, none kept.
    Append(file, Descriptor(3, 1, 0x80));
    Append(file, {1, 1, 1, 2, 2, 2});
    Append(file, ImageData(1, EncodeAsRoots({1, 0, 1}, 1)));
    Append(file, Descriptor(4, 4));
    Append(file, ImageData(12, {0xFF, 0xFF, 0xFF}));
    Append(file, Descriptor(0, 4));
    Append(file, ImageData(2, EncodeAsRoots({1, 2}, 2)));
    file.push_back(0x3B);
    ASSERT_EQ(ReadGif(Write("several.gif", file)), 0);
    EXPECT_EQ(Record().picture().header.cx, 2u);
    EXPECT_EQ(Record().picture().header.cy, 2u);
    EXPECT_EQ(LoadedIndices(), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(Record().picture().colors[1], (RGB2{3, 2, 1, 0}));
}

TEST_F(GifReaderTest, FileWithoutTrailerLoads)
{
    Bytes file = SimpleGif(3, 2, {1, 2, 3, 4, 5, 6});
    file.pop_back();
    ASSERT_EQ(ReadGif(Write("no trailer.gif", file)), 0);
    EXPECT_EQ(LoadedIndices(), (Bytes{1, 2, 3, 4, 5, 6}));
}

// ---- Interlacing -----------------------------------------------------------

TEST_F(GifReaderTest, InterlacedRowsArriveInTheFourPasses)
{
    struct Case {
        unsigned height;
        std::vector<unsigned> rowOrder;  // the row each successive line of the data fills
    };
    const Case cases[] = {
        {5, {0, 4, 2, 1, 3}}, {3, {0, 2, 1}}, {1, {0}}, {2, {0, 1}}, {10, {0, 8, 4, 2, 6, 1, 3, 5, 7, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        test::ResetProgramState();
        // Width 2; line k of the data holds the values (k + 1, k + 101).
        Bytes stream;
        for (unsigned k = 0; k < c.height; ++k) {
            stream.push_back(static_cast<std::uint8_t>(k + 1));
            stream.push_back(static_cast<std::uint8_t>(k + 101));
        }
        ASSERT_EQ(ReadGif(Write("interlaced.gif", SimpleGif(2, c.height, stream, 0x40))), 0);
        for (unsigned k = 0; k < c.height; ++k) {
            EXPECT_EQ(IndexAt(0, c.rowOrder[k]), static_cast<int>(k + 1)) << "line " << k;
            EXPECT_EQ(IndexAt(1, c.rowOrder[k]), static_cast<int>(k + 101)) << "line " << k;
        }
    }
}

// ---- The LZW stream ----------------------------------------------------------

Bytes FileWithCodes(unsigned width, unsigned height, int codeSize, const std::vector<Code>& codes,
                    std::size_t blockSize = 255)
{
    Bytes file = Head("89a", width, height, true, 7);
    PadWithComment(file);
    Append(file, Descriptor(width, height));
    Append(file, ImageData(codeSize, PackCodes(codes), blockSize));
    file.push_back(0x3B);
    return file;
}

TEST_F(GifReaderTest, ClearCodeMidStreamResetsTableAndWidth)
{
    // Initial code size 2: clear 4, end 5, first free entry 6, codes of 3 bits.
    const std::vector<Code> codes = {
        {4, 3},          // clear
        {1, 3}, {2, 3},  // 1 2; entry 6 = "1 2"
        {6, 3},          // 1 2; entry 7 = "2 1", next free 8: codes widen to 4 bits
        {4, 4},          // clear, written in 4 bits; back to 3 bits
        {3, 3},          // 3 (a root index, not looked up)
        {3, 3},          // 3; entry 6 = "3 3"
        {6, 3},          // 3 3; entry 7 = "3 3 3", codes widen again
        {5, 4},          // end
    };
    ASSERT_EQ(ReadGif(Write("clear.gif", FileWithCodes(4, 2, 2, codes))), 0);
    EXPECT_EQ(LoadedIndices(), (Bytes{1, 2, 1, 2, 3, 3, 3, 3}));
}

TEST_F(GifReaderTest, CodeEqualToNextFreeEntryDecodes)
{
    const std::vector<Code> codes = {
        {4, 3},  // clear
        {2, 3},  // 2
        {6, 3},  // the next free entry itself: "2" followed by its own first index, "2 2"
        {1, 3},  // 1; entry 7 = "2 2 1", next free 8: 4-bit codes
        {8, 4},  // next free again: "1 1"
        {5, 4},  // end
    };
    ASSERT_EQ(ReadGif(Write("kwkwk.gif", FileWithCodes(3, 2, 2, codes))), 0);
    EXPECT_EQ(LoadedIndices(), (Bytes{2, 2, 2, 1, 1, 1}));
}

TEST_F(GifReaderTest, CodesRunAcrossSubBlocks)
{
    Bytes indices(37 * 11);
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<std::uint8_t>((i * 37) % 251);
    for (std::size_t blockSize : {1, 2, 3, 7, 254, 255}) {
        SCOPED_TRACE(blockSize);
        test::ResetProgramState();
        Bytes file = Head("89a", 37, 11, true, 7);
        PadWithComment(file);
        Append(file, Descriptor(37, 11));
        Append(file, ImageData(8, EncodeAsRoots(indices, 8), blockSize));
        file.push_back(0x3B);
        ASSERT_EQ(ReadGif(Write("blocks.gif", file)), 0);
        EXPECT_EQ(LoadedIndices(), indices);
    }
}

TEST_F(GifReaderTest, StreamCutOffLoadsTheRowsReached)
{
    Bytes indices(8 * 8);
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<std::uint8_t>(1 + i % 5);
    const Bytes codes = EncodeAsRoots(indices, 8);
    for (bool endOfFile : {true, false}) {
        SCOPED_TRACE(endOfFile ? "the file ends" : "the sub-blocks end");
        test::ResetProgramState();
        Bytes file = Head("89a", 8, 8, true, 7);
        PadWithComment(file);
        Append(file, Descriptor(8, 8));
        // About half the codes: 36 codes of 9 bits, the clear code first.
        const Bytes half(codes.begin(), codes.begin() + 40);
        Append(file, ImageData(8, half, 255, !endOfFile));
        if (!endOfFile)
            file.push_back(0x3B);
        ASSERT_EQ(ReadGif(Write("cut.gif", file)), 0);
        const Bytes loaded = LoadedIndices();
        EXPECT_TRUE(std::equal(indices.begin(), indices.begin() + 3 * 8, loaded.begin()));
        EXPECT_TRUE(std::all_of(loaded.begin() + 6 * 8, loaded.end(), [](std::uint8_t v) { return v == 0; }));
    }
}

// ---- Refusals and hostile files ----------------------------------------------

TEST_F(GifReaderTest, FilesWithoutAUsableFirstImageFail)
{
    Bytes onlyTrailer = Head("89a", 4, 4, true, 7);
    onlyTrailer.push_back(0x3B);

    Bytes endsBeforeCodeSize = Head("89a", 4, 4, true, 7);
    Append(endsBeforeCodeSize, Descriptor(4, 4));

    auto withFirstImage = [](unsigned width, unsigned height, int codeSize, const Bytes& data) {
        Bytes file = Head("89a", 4, 4, true, 7);
        PadWithComment(file);
        Append(file, Descriptor(width, height));
        Append(file, ImageData(codeSize, data));
        // A good second image does not rescue the load.
        Append(file, Descriptor(2, 2));
        Append(file, ImageData(8, EncodeAsRoots({1, 2, 3, 4}, 8)));
        file.push_back(0x3B);
        return file;
    };
    const Bytes data = EncodeAsRoots(Bytes(16, 1), 8);
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"header, screen and trailer only", onlyTrailer},
        {"ends before the code size", endsBeforeCodeSize},
        {"code size 12", withFirstImage(4, 4, 12, data)},
        {"code size 255", withFirstImage(4, 4, 255, data)},
        {"width 0", withFirstImage(0, 4, 8, data)},
        {"height 0", withFirstImage(4, 0, 8, data)},
        {"65535 x 65535", withFirstImage(65535, 65535, 8, data)},
        // 1 GiB of pixels from a file of a few hundred bytes.
        {"65535 x 16383 from a tiny file", withFirstImage(65535, 16383, 8, data)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ResetProgramState();
        EXPECT_NE(ReadGif(Write("refused.gif", c.file)), 0);
        EXPECT_FALSE(Record().picture().bits);
        EXPECT_FALSE(test::LoadLikeViewer(Write("refused.gif", c.file)));
    }
    EXPECT_EQ(ReadGif(dir_.File("missing.gif").string()), -1);
}

TEST_F(GifReaderTest, CorruptStreamsNeitherCrashNorHang)
{
    // Random code streams after a valid head: whatever the codes, the decoder
    // stays inside its tables and stack and the load ends.
    std::mt19937 random(12345);
    for (int round = 0; round < 300; ++round) {
        test::ResetProgramState();
        const int codeSize = 1 + static_cast<int>(random() % 11);
        Bytes data(1 + random() % 600);
        for (std::uint8_t& b : data)
            b = static_cast<std::uint8_t>(random());
        Bytes file = Head("89a", 4, 4, true, 7);
        PadWithComment(file);
        Append(file, Descriptor(1 + random() % 64, 1 + random() % 64, (round % 2) ? 0x40 : 0));
        Append(file, ImageData(codeSize, data, 1 + random() % 255, round % 3 != 0));
        if (round % 5 == 0)
            Append(file, Bytes(random() % 40, static_cast<std::uint8_t>(random())));
        ReadGif(Write("random.gif", file));
        // Random sub-block counts too: the file read as raw bytes after the head.
        test::ResetProgramState();
        Bytes raw = Head("89a", 4, 4, true, 7);
        PadWithComment(raw);
        Append(raw, data);
        ReadGif(Write("raw.gif", raw));
    }
    SUCCEED();
}

TEST_F(GifReaderTest, LongestStringsDecode)
{
    // Code size 1; after one root code every code is the next free entry, so
    // each string is one index longer than the one before, up to 4095 long.
    std::vector<Code> codes = {{2, 2}, {1, 2}};
    int nextFree = 4;
    int limit = 4;
    int bits = 2;
    auto added = [&] {
        if (nextFree < 4096 && ++nextFree >= limit && limit < 4096) {
            limit *= 2;
            ++bits;
        }
    };
    codes.push_back({1, bits});
    added();
    while (nextFree < 4096) {
        codes.push_back({nextFree, bits});
        added();
    }
    for (int i = 0; i < 50; ++i)
        codes.push_back({4095, 12});
    codes.push_back({3, 12});
    const unsigned width = 1000;
    const unsigned height = 9000;
    ASSERT_EQ(ReadGif(Write("chains.gif", FileWithCodes(width, height, 1, codes))), 0);
    // About 8.6 million indices, all 1; the rows below them stay 0.
    EXPECT_EQ(IndexAt(0, 0), 1);
    EXPECT_EQ(IndexAt(width - 1, 8000), 1);
    EXPECT_EQ(IndexAt(width - 1, height - 1), 0);
}

TEST_F(GifReaderTest, CircularTableEntryStopsTheImage)
{
    const std::vector<Code> codes = {
        {4, 3},  // clear
        {1, 3},  // 1
        {7, 3},  // beyond the next free entry 6: "1 1"; entry 6 = "1 1", and 7 becomes the old code
        {6, 3},  // "1 1"; entry 7 gets itself as prefix
        {7, 4},  // a chain that points at itself: the image ends here
        {1, 4}, {1, 4}, {5, 4},
    };
    ASSERT_EQ(ReadGif(Write("circular.gif", FileWithCodes(3, 3, 2, codes))), 0);
    EXPECT_EQ(LoadedIndices(), (Bytes{1, 1, 1, 1, 1, 0, 0, 0, 0}));
}

TEST_F(GifReaderTest, InfoReportsTheFormat)
{
    const std::string gif87 = Write("info87.gif", [] {
        Bytes f = SimpleGif(3, 2, {1, 2, 3, 4, 5, 6});
        f[4] = '7';
        return f;
    }());
    const std::string gif89 = Write("info89.gif", SimpleGif(3, 2, {1, 2, 3, 4, 5, 6}));
    // The whole report: a GIF is read at 8 bits with a full table.
    const auto info = [](const std::string& path) {
        std::string command = LUMY_CONVERT_PATH;
        command += " --info '";
        command += path;
        command += "'";
        std::string out;
        EXPECT_EQ(test::Run(command, &out), 0) << path;
        return out;
    };
    EXPECT_EQ(info(gif87), "format: GIF 87a\nwidth: 3\nheight: 2\nplanes: 1\nbits: 8\ncolors: 256\n");
    EXPECT_EQ(info(gif89), "format: GIF 89a\nwidth: 3\nheight: 2\nplanes: 1\nbits: 8\ncolors: 256\n");
}

// ---- The decoder over bytes ---------------------------------------------------

// Colour index of pixel (x, y), y = 0 at the top, of a decoded 8-bit picture.
Bytes PictureIndices(const Picture& picture)
{
    Bytes out;
    for (std::uint32_t y = 0; y < picture.height(); ++y)
        out.insert(out.end(), picture.TopRow(y), picture.TopRow(y) + picture.width());
    return out;
}

TEST(DecodeGif, BytesInPictureOut)
{
    const Bytes indices{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const Bytes file = SimpleGif(5, 2, indices, 0);
    const DecodeResult result = DecodeGif(file);
    ASSERT_TRUE(result.ok()) << result.reason;
    EXPECT_EQ(result.formatName, "GIF 89a");
    const Picture& picture = result.picture;
    EXPECT_EQ(picture.width(), 5u);
    EXPECT_EQ(picture.height(), 2u);
    EXPECT_EQ(picture.bitCount(), 8u);
    EXPECT_EQ(picture.header.cclrUsed, 256u);
    ASSERT_EQ(picture.colors.size(), 256u);
    EXPECT_EQ(picture.colors[5], (RGB2{15, 10, 5, 0}));
    EXPECT_EQ(PictureIndices(picture), indices);
    // Rows padded to 8 bytes, bottom row first.
    ASSERT_EQ(picture.bits.size(), 16u);
    EXPECT_EQ(Bytes(picture.bits.data(), picture.bits.data() + 5), (Bytes{6, 7, 8, 9, 10}));
}

TEST(DecodeGif, DecodesNothingBehindTheFirstImage)
{
    // The first image, then bytes that are no blocks at all: they are never read.
    Bytes file = SimpleGif(3, 2, {1, 2, 3, 4, 5, 6});
    file.pop_back();
    Append(file, Bytes(5000, 0x2C));
    const DecodeResult result = DecodeGif(file);
    ASSERT_TRUE(result.ok()) << result.reason;
    EXPECT_EQ(PictureIndices(result.picture), (Bytes{1, 2, 3, 4, 5, 6}));
}

TEST(DecodeGif, TruncatedFilesGiveTheirReasons)
{
    // 100 x 100 indices behind a global table of 256 entries and a comment.
    Bytes indices(100 * 100);
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<std::uint8_t>(i % 7 + 1);
    const Bytes file = SimpleGif(100, 100, indices);
    const std::size_t screenEnd = 13;
    const std::size_t tableEnd = screenEnd + 768;
    const std::size_t descriptorAt = tableEnd + 64;
    const std::size_t dataAt = descriptorAt + 10;  // the code size byte
    struct Case {
        const char* name;
        std::size_t length;
        const char* reason;  // empty: the picture loads
    };
    const Case cases[] = {
        {"empty", 0, "file ends inside the screen descriptor"},
        {"inside the header", 4, "file ends inside the screen descriptor"},
        {"inside the screen descriptor", 12, "file ends inside the screen descriptor"},
        {"inside the global table", screenEnd + 300, "no image in the file"},
        {"before the image descriptor", descriptorAt, "no image in the file"},
        {"inside the image descriptor", descriptorAt + 5, "file ends inside the image descriptor"},
        {"before the code size", dataAt, "file ends before the image data"},
        {"after the code size", dataAt + 1, "LZW data too short for the image size"},
        {"inside the first sub-block", dataAt + 100, ""},
        {"half the data", dataAt + (file.size() - dataAt) / 2, ""},
        {"without the trailer", file.size() - 1, ""},
        {"whole", file.size(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodeResult result = DecodeGif(ByteSpan(file.data(), c.length));
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_EQ(result.ok(), c.reason[0] == 0);
        if (!result.ok()) {
            EXPECT_FALSE(result.picture);
            EXPECT_EQ(result.formatName, "GIF 89a");  // a refusal still names the format
            continue;
        }
        // The rows the data reached hold their indices; the rest stay 0.
        const Bytes loaded = PictureIndices(result.picture);
        const auto reached = static_cast<std::size_t>(
            std::mismatch(loaded.begin(), loaded.end(), indices.begin()).first - loaded.begin());
        EXPECT_TRUE(std::all_of(loaded.begin() + static_cast<std::ptrdiff_t>(reached), loaded.end(),
                                [](std::uint8_t v) { return v == 0; }));
        if (c.length >= file.size() - 1) {
            EXPECT_EQ(loaded, indices);
        }
    }
}

TEST(DecodeGif, RefusalsNameTheFault)
{
    auto withImage = [](unsigned width, unsigned height, int codeSize) {
        Bytes file = Head("87a", 4, 4, true, 7);
        Append(file, Descriptor(width, height));
        Append(file, ImageData(codeSize, EncodeAsRoots(Bytes(16, 1), 8)));
        file.push_back(0x3B);
        return file;
    };
    struct Case {
        const char* name;
        Bytes file;
        const char* reason;
    };
    Bytes onlyExtensions = Head("89a", 4, 4, false);
    Append(onlyExtensions, {0x21, 0xFE, 2, 'h', 'i', 0, 0x21, 0xF9, 4, 0, 0, 0, 0, 0, 0x3B});
    Bytes extensionCut = Head("89a", 4, 4, false);
    Append(extensionCut, {0x21, 0xFE, 200, 'h', 'i'});
    const Case cases[] = {
        {"code size 12", withImage(4, 4, 12), "LZW code size above 11"},
        {"width 0", withImage(0, 4, 8), "image has no pixels"},
        {"height 0", withImage(4, 0, 8), "image has no pixels"},
        {"65535 x 65535 from a few bytes", withImage(65535, 65535, 8), "LZW data too short for the image size"},
        {"extensions and the trailer", onlyExtensions, "no image in the file"},
        {"extension cut short", extensionCut, "no image in the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodeResult result = DecodeGif(c.file);
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.reason, c.reason);
    }

    // Over the size limit, with data enough to be believed.
    SetImageByteLimit(1 << 20);
    Bytes big = Head("89a", 4, 4, true, 7);
    Append(big, Descriptor(2000, 1000));
    Append(big, ImageData(8, Bytes(100, 0)));
    EXPECT_EQ(DecodeGif(big).reason, "image too large");
    SetImageByteLimit(kMaxImageBytes);
}

}  // namespace
