#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/image_record.h"
#include "app/pointer.h"
#include "app/readers.h"
#include "image/image_limits.h"
#include "import/decoders.h"
#include "tests/test_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct TgaHeader {
    std::uint8_t idLength = 0;
    std::uint8_t mapType = 0;
    std::uint8_t type = 2;
    std::uint16_t mapFirst = 0;
    std::uint16_t mapLength = 0;
    std::uint8_t mapBits = 0;
    std::uint16_t width = 1;
    std::uint16_t height = 1;
    std::uint8_t pixelBits = 24;
    std::uint8_t descriptor = 0;  // bit 5 top origin, bits 6-7 interleave
};

// The 18 header bytes, little-endian.
Bytes Header(const TgaHeader& h)
{
    return Bytes{h.idLength,
                 h.mapType,
                 h.type,
                 static_cast<std::uint8_t>(h.mapFirst),
                 static_cast<std::uint8_t>(h.mapFirst >> 8),
                 static_cast<std::uint8_t>(h.mapLength),
                 static_cast<std::uint8_t>(h.mapLength >> 8),
                 h.mapBits,
                 0,
                 0,
                 0,
                 0,
                 static_cast<std::uint8_t>(h.width),
                 static_cast<std::uint8_t>(h.width >> 8),
                 static_cast<std::uint8_t>(h.height),
                 static_cast<std::uint8_t>(h.height >> 8),
                 h.pixelBits,
                 h.descriptor};
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class TargaReader : public ::testing::Test {
protected:
    void SetUp() override { test::ResetProgramState(); }
    void TearDown() override { test::ResetProgramState(); }

    // Runs the reader on the bytes (fixtures below the 60-byte detection head
    // are read directly) and makes the display side as a load does.
    bool Load(const Bytes& bytes)
    {
        const auto file = dir.File("fixture.tga");
        test::WriteFile(file, bytes);
        ReleaseImage();
        if (ReadTarga(file.string()) != 0) {
            ReleaseImage();
            return false;
        }
        CreateDisplayBitmap(0);
        RestorePointer();
        return Record().loaded();
    }

    test::TempDir dir;
};

// ---- Files written by peers, pixels compared with the peer's own decode ----

struct PeerCase {
    const char* name;
    std::string command;  // %s in, %o out
    int type;
    bool topOrigin;
    int depth;
    int tolerance = 0;  // 5-bit components: peers widen them by rounding instead of bit copying
};

// Largest difference between two decodes; 256 when their sizes differ.
int MaxDifference(const Bytes& a, const Bytes& b)
{
    if (a.size() != b.size() || a.empty())
        return 256;
    int most = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        most = std::max(most, std::abs(int{a[i]} - int{b[i]}));
    return most;
}

// The peer's decode in display order: ImageMagick keeps a Targa file's rows
// in file order and only notes the origin, so it is applied here.
Bytes OrientedPeerRgb(const std::filesystem::path& file, int* width, int* height)
{
    std::string size;
    test::Run(test::ImageMagick() + " '" + file.string() + "' -format '%w %h' info:", &size);
    std::istringstream(size) >> *width >> *height;
    const std::filesystem::path raw = file.string() + ".rgb";
    test::Run(test::ImageMagick() + " '" + file.string() + "' -auto-orient -depth 8 rgb:'" + raw.string() + "'");
    Bytes rgb = test::ReadFile(raw);
    std::filesystem::remove(raw);
    return rgb;
}

std::string Fill(std::string command, const std::string& in, const std::string& out)
{
    command.replace(command.find("%s"), 2, "'" + in + "'");
    command.replace(command.find("%o"), 2, "'" + out + "'");
    return command;
}

TEST_F(TargaReader, PeerFilesLoadWithThePeersPixels)
{
    if (!test::HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    const std::string im = test::ImageMagick();
    // A noisy part and a flat part, so run-length files have long runs that cross rows.
    const auto source = dir.File("source.ppm");
    ASSERT_EQ(test::Run(im + " -seed 7 -size 37x23 plasma:fractal -size 37x10 xc:navy -append -depth 8 '" +
                        source.string() + "'"),
              0);
    const std::vector<PeerCase> cases = {
        {"true colour", im + " %s %o", 2, false, 24},
        {"true colour, top origin", im + " %s -orient TopLeft %o", 2, true, 24},
        {"true colour run-length", im + " %s -compress RLE %o", 10, false, 24},
        {"32-bit", im + " %s -alpha set %o", 2, false, 24},
        {"32-bit run-length", im + " %s -alpha set -compress RLE %o", 10, false, 24},
        {"colour-mapped", im + " %s -colors 200 -type palette %o", 1, false, 8},
        {"colour-mapped run-length", im + " %s -colors 200 -type palette -compress RLE %o", 9, false, 8},
        {"black and white", im + " %s -colorspace gray %o", 3, false, 8},
        {"black and white run-length", im + " %s -colorspace gray -compress RLE %o", 11, false, 8},
        {"netpbm true colour", "pamtotga -rgb -norle %s > %o", 2, false, 24},
        {"netpbm run-length", "pamtotga -rgb %s > %o", 10, false, 24},
        {"netpbm colour-mapped", "pnmquant 64 %s 2>/dev/null | pamtotga -cmap > %o", 9, false, 8},
        {"netpbm 16-bit colour map", "pnmquant 64 %s 2>/dev/null | pamtotga -cmap16 -norle > %o", 1, false, 8, 1},
        {"netpbm grey", "ppmtopgm %s | pamtotga -mono -norle > %o", 3, false, 8},
        {"netpbm grey run-length", "ppmtopgm %s | pamtotga -mono > %o", 11, false, 8},
    };
    for (const PeerCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir.File("peer.tga");
        std::filesystem::remove(file);
        // %s appears once per command; pnmquant's input is the source too.
        if (test::Run(Fill(c.command, source.string(), file.string()) + " 2>/dev/null") != 0 ||
            !std::filesystem::exists(file)) {
            ADD_FAILURE() << "peer could not write the file";
            continue;
        }
        const Bytes bytes = test::ReadFile(file);
        ASSERT_GE(bytes.size(), 18u);
        ASSERT_EQ(bytes[2], c.type) << "peer wrote another image type";
        ASSERT_EQ((bytes[17] & 0x20) != 0, c.topOrigin);

        ASSERT_TRUE(test::LoadLikeViewer(file.string()));
        EXPECT_EQ(Record().formatName(), "Targa");
        EXPECT_EQ(Record().picture().header.cBitCount, c.depth);
        int width = 0;
        int height = 0;
        const Bytes peer = OrientedPeerRgb(file, &width, &height);
        EXPECT_EQ(Record().picture().header.cx, static_cast<std::uint32_t>(width));
        EXPECT_EQ(Record().picture().header.cy, static_cast<std::uint32_t>(height));
        EXPECT_LE(MaxDifference(test::DisplayRgb(), peer), c.tolerance);

        std::string info;
        test::Run(std::string(LUMY_CONVERT_PATH) + " --info '" + file.string() + "'", &info);
        EXPECT_NE(info.find("format: Targa"), std::string::npos) << info;
        EXPECT_NE(info.find("bits: " + std::to_string(c.depth)), std::string::npos) << info;
    }
}

// ---- Hand-made files for what peers do not write ----

TEST_F(TargaReader, RunAndRawPacketsCrossRowEnds)
{
    // 3 x 2 true colour, run-length, bottom origin.
    const Bytes file = Header({.type = 10, .width = 3, .height = 2, .pixelBits = 24}) +
                       Bytes{0x83, 1,  2,  3,                // run of 4: blue 1, green 2, red 3
                             0x01, 10, 20, 30, 40, 50, 60};  // raw 2
    ASSERT_TRUE(Load(file));
    EXPECT_EQ(Record().picture().header.cBitCount, 24);
    // File row 0 is the bottom row, memory row 0: three run pixels, then the
    // fourth run pixel starts memory row 1, followed by the raw pair.
    const std::uint8_t* bits = Record().picture().bits.data();
    EXPECT_EQ(Bytes(bits, bits + 9), (Bytes{1, 2, 3, 1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(Bytes(bits + 12, bits + 21), (Bytes{1, 2, 3, 10, 20, 30, 40, 50, 60}));
    EXPECT_EQ(Record().formatName(), "Targa");
}

TEST_F(TargaReader, OriginAndInterleavePlaceTheFileRows)
{
    struct Case {
        const char* name;
        std::uint8_t descriptor;
        Bytes topDown;  // grey level of each image row, top first
    };
    // File rows 10, 20, 30, 40, 50 of a 1 x 5 grey image.
    const std::vector<Case> cases = {
        {"bottom origin", 0x00, {50, 40, 30, 20, 10}},          {"top origin", 0x20, {10, 20, 30, 40, 50}},
        {"two-way, top origin", 0x60, {10, 40, 20, 50, 30}},     // rows 0, 2, 4, 1, 3
        {"four-way, top origin", 0xA0, {10, 30, 40, 50, 20}},    // rows 0, 4, 1, 2, 3
        {"two-way, bottom origin", 0x40, {30, 50, 20, 40, 10}},  // counted from the bottom
        {"interleave 3 is none", 0xE0, {10, 20, 30, 40, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = Header({.type = 3, .width = 1, .height = 5, .pixelBits = 8, .descriptor = c.descriptor}) +
                           Bytes{10, 20, 30, 40, 50};
        ASSERT_TRUE(Load(file));
        Bytes grey;
        const Bytes rgb = test::DisplayRgb();
        for (std::size_t i = 0; i < rgb.size(); i += 3)
            grey.push_back(rgb[i]);
        EXPECT_EQ(grey, c.topDown);
    }
}

TEST_F(TargaReader, ColorMapStartingAtIndexSixteen)
{
    // A first file fills map entries 0 and 1; they must not show in the next file.
    Bytes first = Header({.mapType = 1, .type = 1, .mapFirst = 0, .mapLength = 2, .mapBits = 24, .pixelBits = 8}) +
                  Bytes{9, 9, 9, 8, 8, 8, 1};
    ASSERT_TRUE(Load(first));

    Bytes map;
    for (std::uint8_t i = 0; i < 16; ++i)
        map.insert(map.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(100 + i), 200});  // b, g, r
    const Bytes file =
        Header({.mapType = 1, .type = 1, .mapFirst = 16, .mapLength = 16, .mapBits = 24, .width = 4, .pixelBits = 8}) +
        map + Bytes{16, 20, 31, 0};
    ASSERT_TRUE(Load(file));
    EXPECT_EQ(Record().picture().header.cBitCount, 8);
    ASSERT_EQ(Record().picture().colors.size(), 256u);
    for (unsigned i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        const RGB2 expected =
            i >= 16 && i < 32 ? RGB2{static_cast<std::uint8_t>(i - 16), static_cast<std::uint8_t>(100 + i - 16), 200, 0}
                              : RGB2{};
        EXPECT_EQ(Record().picture().colors[i], expected);
    }
    EXPECT_EQ(test::DisplayRgb(), (Bytes{200, 100, 0, 200, 104, 4, 200, 115, 15, 0, 0, 0}));
}

TEST_F(TargaReader, FifteenAndSixteenBitValuesAreWidened)
{
    // 16-bit true colour: 0xFF,0x7F is white; 0x1F,0x00 pure blue; 0x00,0x7C pure red; 0x21,0x04 = 1,1,1.
    ASSERT_TRUE(
        Load(Header({.type = 2, .width = 4, .pixelBits = 16}) + Bytes{0xFF, 0x7F, 0x1F, 0x00, 0x00, 0x7C, 0x21, 0x04}));
    EXPECT_EQ(Record().picture().header.cBitCount, 24);
    EXPECT_EQ(test::DisplayRgb(), (Bytes{255, 255, 255, 0, 0, 255, 255, 0, 0, 8, 8, 8}));

    // 16-bit map entries in an 8-bit colour-mapped image.
    ASSERT_TRUE(Load(Header({.mapType = 1, .type = 1, .mapLength = 2, .mapBits = 16, .width = 2, .pixelBits = 8}) +
                     Bytes{0xE0, 0x03, 0x10, 0x42, 0, 1}));
    EXPECT_EQ(test::DisplayRgb(), (Bytes{0, 255, 0, 132, 132, 132}));
}

TEST_F(TargaReader, SixteenBitIndicesLookUpTheMap)
{
    // A white entry 0 left over from an earlier file must not show.
    ASSERT_TRUE(Load(Header({.mapType = 1, .type = 1, .mapLength = 1, .mapBits = 24, .pixelBits = 8}) +
                     Bytes{255, 255, 255, 0}));
    // Colour-mapped with 16-bit pixels: a 24-bit image. Index 2 is in the map,
    // index 0x4000 lies beyond the 16384 entries and shows black; index 0 was not given.
    const Bytes file =
        Header({.mapType = 1, .type = 9, .mapFirst = 2, .mapLength = 1, .mapBits = 32, .width = 4, .pixelBits = 16}) +
        Bytes{30, 20, 10, 99} +               // entry 2: red 10, green 20, blue 30
        Bytes{0x81, 0x02, 0x00,               // run of 2 of index 2
              0x01, 0x00, 0x40, 0x00, 0x00};  // raw: index 0x4000, index 0
    ASSERT_TRUE(Load(file));
    EXPECT_EQ(Record().picture().header.cBitCount, 24);
    EXPECT_EQ(test::DisplayRgb(), (Bytes{10, 20, 30, 10, 20, 30, 0, 0, 0, 0, 0, 0}));
}

TEST_F(TargaReader, TrueColourBytesAndDroppedAlpha)
{
    ASSERT_TRUE(Load(Header({.type = 2, .width = 2, .pixelBits = 32}) + Bytes{10, 20, 30, 99, 40, 50, 60, 98}));
    EXPECT_EQ(Bytes(Record().picture().bits.data(), Record().picture().bits.data() + 6),
              (Bytes{10, 20, 30, 40, 50, 60}));
}

TEST_F(TargaReader, RunStateStartsEmptyForEveryFile)
{
    // A file cut inside a raw packet of 128 pixels fails with 127 pixels still owed...
    EXPECT_FALSE(Load(Header({.type = 10, .width = 200, .height = 1, .pixelBits = 24}) + Bytes{0x7F, 1, 2, 3}));
    // ...and the next file decodes from its own first packet header.
    ASSERT_TRUE(Load(Header({.type = 10, .width = 2, .height = 1, .pixelBits = 24}) + Bytes{0x81, 7, 8, 9}));
    EXPECT_EQ(Bytes(Record().picture().bits.data(), Record().picture().bits.data() + 6), (Bytes{7, 8, 9, 7, 8, 9}));
}

TEST_F(TargaReader, RefusedFiles)
{
    struct Case {
        const char* name;
        Bytes bytes;
        bool allocates = false;  // refused only during the pixel walk
    };
    const Bytes pixel{1, 2, 3};
    const std::vector<Case> cases = {
        {"image type 32", Header({.mapType = 1, .type = 32, .pixelBits = 8}) + pixel},
        {"image type 33", Header({.mapType = 1, .type = 33, .pixelBits = 8}) + pixel},
        {"image type 0", Header({.type = 0}) + pixel},
        {"mapped without map", Header({.mapType = 0, .type = 1, .pixelBits = 8}) + pixel},
        {"mapped with map type 2",
         Header({.mapType = 2, .type = 1, .mapLength = 1, .mapBits = 24, .pixelBits = 8}) + pixel + pixel},
        {"unknown map entry size",
         Header({.mapType = 1, .type = 1, .mapLength = 1, .mapBits = 12, .pixelBits = 8}) + pixel + pixel},
        {"unknown pixel size", Header({.type = 2, .pixelBits = 12}) + pixel},
        {"unknown mapped pixel size",
         Header({.mapType = 1, .type = 1, .mapLength = 1, .mapBits = 24, .pixelBits = 12}) + pixel + pixel},
        {"unknown map size in a true-colour file",
         Header({.mapType = 1, .type = 2, .mapLength = 1, .mapBits = 7}) + pixel + pixel},
        {"too many colours",
         Header({.mapType = 1, .type = 1, .mapFirst = 16000, .mapLength = 400, .mapBits = 8, .pixelBits = 8}) +
             Bytes(401, 0)},
        {"width 0", Header({.type = 2, .width = 0}) + pixel},
        {"height 0", Header({.type = 2, .height = 0}) + pixel},
        {"cut in the header", Bytes{0, 0, 2, 0, 0, 0, 0}},
        {"cut in the identification field", Header({.idLength = 200, .type = 2}) + Bytes(10, 0)},
        {"cut in the map", Header({.mapType = 1, .type = 1, .mapLength = 16, .mapBits = 24, .pixelBits = 8}) + pixel},
        {"cut in the pixels", Header({.type = 2, .width = 4, .height = 4}) + Bytes(47, 0)},
        {"cut in a run-length stream", Header({.type = 10, .width = 4, .height = 4}) + Bytes{0x83, 1, 2, 3, 0x8F},
         true},
        // Hostile sizes: no image of these is allocated.
        {"65535 x 65535", Header({.type = 2, .width = 65535, .height = 65535}) + pixel},
        {"raw image larger than the file", Header({.type = 2, .width = 16000, .height = 16000}) + Bytes(100, 0)},
        {"run-length image larger than any stream in the file",
         Header({.type = 10, .width = 16000, .height = 16000}) + Bytes(100, 0xFF)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir.File("refused.tga");
        test::WriteFile(file, c.bytes);
        ReleaseImage();
        EXPECT_EQ(ReadTarga(file.string()), -1);
        if (!c.allocates) {
            EXPECT_FALSE(Record().picture().bits) << "allocated an image the file cannot hold";
        }
    }
    EXPECT_EQ(ReadTarga(dir.File("missing.tga").string()), -1);
}

TEST_F(TargaReader, InfoReportsTheFormat)
{
    // 1 x 1 grey with a 60-byte identification field so detection sees a whole head.
    const auto file = dir.File("info.tga");
    test::WriteFile(file, Header({.idLength = 60, .type = 3, .width = 3, .height = 2, .pixelBits = 8}) +
                              Bytes(60, 'x') + Bytes(6, 128));
    std::string info;
    ASSERT_EQ(test::Run(std::string(LUMY_CONVERT_PATH) + " --info '" + file.string() + "'", &info), 0) << info;
    EXPECT_NE(info.find("format: Targa"), std::string::npos) << info;
    EXPECT_NE(info.find("width: 3"), std::string::npos) << info;
    EXPECT_NE(info.find("height: 2"), std::string::npos) << info;
    EXPECT_NE(info.find("bits: 8"), std::string::npos) << info;
}

// ---- The decoder over bytes ----

TEST(DecodeTarga, BytesInPictureOut)
{
    // 2 x 2 colour-mapped, top origin, with an identification field of 3 bytes.
    const Bytes file = Header({.idLength = 3,
                               .mapType = 1,
                               .type = 1,
                               .mapLength = 2,
                               .mapBits = 24,
                               .width = 2,
                               .height = 2,
                               .pixelBits = 8,
                               .descriptor = 0x20}) +
                       Bytes{'a', 'b', 'c'} + Bytes{1, 2, 3, 4, 5, 6} + Bytes{0, 1, 1, 0};
    const DecodeResult result = DecodeTarga(file);
    ASSERT_TRUE(result.ok()) << result.reason;
    EXPECT_EQ(result.formatName, "Targa");
    const Picture& picture = result.picture;
    EXPECT_EQ(picture.width(), 2u);
    EXPECT_EQ(picture.height(), 2u);
    EXPECT_EQ(picture.bitCount(), 8u);
    ASSERT_EQ(picture.colors.size(), 256u);
    EXPECT_EQ(picture.colors[1], (RGB2{4, 5, 6, 0}));
    EXPECT_EQ(picture.colors[2], RGB2{});
    EXPECT_EQ(Bytes(picture.TopRow(0), picture.TopRow(0) + 2), (Bytes{0, 1}));
    EXPECT_EQ(Bytes(picture.TopRow(1), picture.TopRow(1) + 2), (Bytes{1, 0}));
}

TEST(DecodeTarga, TruncatedFilesGiveTheirReasons)
{
    const Bytes mapped = Header({.idLength = 3,
                                 .mapType = 1,
                                 .type = 1,
                                 .mapLength = 2,
                                 .mapBits = 24,
                                 .width = 4,
                                 .height = 2,
                                 .pixelBits = 8}) +
                         Bytes{'a', 'b', 'c'} + Bytes{1, 2, 3, 4, 5, 6} + Bytes{0, 1, 1, 0, 1, 1, 0, 0};
    // 4 x 4 run-length: the stream passes the size check and ends in its second packet.
    const Bytes runs = Header({.type = 10, .width = 4, .height = 4}) + Bytes{0x83, 1, 2, 3, 0x8F};
    struct Case {
        const char* name;
        Bytes bytes;
        const char* reason;  // empty: the picture loads
    };
    const Case cases[] = {
        {"empty", {}, "file ends inside the header"},
        {"inside the header", Bytes(mapped.begin(), mapped.begin() + 17), "file ends inside the header"},
        {"inside the identification field", Bytes(mapped.begin(), mapped.begin() + 20),
         "file ends inside the identification field"},
        {"inside the colour map", Bytes(mapped.begin(), mapped.begin() + 25), "file ends inside the colour map"},
        {"inside the pixels", Bytes(mapped.begin(), mapped.end() - 1), "pixel data runs past the end of the file"},
        {"inside a run-length stream", runs, "pixel data runs past the end of the file"},
        {"whole", mapped, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodeResult result = DecodeTarga(c.bytes);
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_EQ(result.ok(), c.reason[0] == 0);
        EXPECT_EQ(static_cast<bool>(result.picture), c.reason[0] == 0);
    }
}

TEST(DecodeTarga, RefusalsNameTheFault)
{
    const Bytes pixel{1, 2, 3};
    struct Case {
        const char* name;
        Bytes bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"image type 32", Header({.mapType = 1, .type = 32, .pixelBits = 8}) + pixel, "unknown Targa image type"},
        {"mapped without map", Header({.mapType = 0, .type = 1, .pixelBits = 8}) + pixel,
         "mapped image with color map type != 1"},
        {"unknown map entry size",
         Header({.mapType = 1, .type = 1, .mapLength = 1, .mapBits = 12, .pixelBits = 8}) + pixel + pixel,
         "unknown colormap pixel size"},
        {"unknown pixel size", Header({.type = 2, .pixelBits = 12}) + pixel, "unknown pixel size"},
        {"unknown mapped pixel size",
         Header({.mapType = 1, .type = 1, .mapLength = 1, .mapBits = 24, .pixelBits = 12}) + pixel + pixel,
         "unknown pixel size (#2)"},
        {"unknown map size in a true-colour file",
         Header({.mapType = 1, .type = 2, .mapLength = 1, .mapBits = 7}) + pixel + pixel,
         "unknown colormap pixel size (#2)"},
        {"too many colours",
         Header({.mapType = 1, .type = 1, .mapFirst = 16000, .mapLength = 400, .mapBits = 8, .pixelBits = 8}) +
             Bytes(401, 0),
         "too many colors"},
        {"width 0", Header({.type = 2, .width = 0}) + pixel, "image has no pixels"},
        {"raw image larger than the file", Header({.type = 2, .width = 16000, .height = 16000}) + Bytes(100, 0),
         "pixel data runs past the end of the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodeResult result = DecodeTarga(c.bytes);
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.reason, c.reason);
    }
    // An empty map of an unknown entry size in a true-colour file is no fault.
    EXPECT_TRUE(DecodeTarga(Header({.mapType = 1, .type = 2, .mapBits = 7}) + pixel).ok());

    // Over the size limit, with pixel data enough to be believed.
    SetImageByteLimit(1 << 10);
    const DecodeResult large =
        DecodeTarga(Header({.type = 3, .width = 64, .height = 32, .pixelBits = 8}) + Bytes(2048, 0));
    EXPECT_EQ(large.reason, "image too large");
    EXPECT_EQ(large.formatName, "Targa");  // refused past the header checks: the format is named
    SetImageByteLimit(kMaxImageBytes);
}

TEST(DecodeTarga, RunsCarryOverRowEndsInEveryPixelForm)
{
    // 3 x 2, run-length, bottom origin: a run of 4 and a raw packet of 2, in
    // 8-bit grey, 16-bit and 24-bit true colour; the run crosses the row end.
    struct Case {
        const char* name;
        std::uint8_t type;
        std::uint8_t pixelBits;
        Bytes stream;
        Bytes bottomUp;  // the two rows of the display, bottom row first, as grey levels or blue bytes
    };
    const Case cases[] = {
        {"grey", 11, 8, {0x83, 9, 0x01, 5, 6}, {9, 9, 9, 9, 5, 6}},
        {"16-bit", 10, 16, {0x83, 0x1F, 0x00, 0x01, 0x01, 0x00, 0x02, 0x00}, {255, 255, 255, 255, 8, 16}},
        {"24-bit", 10, 24, {0x83, 9, 0, 0, 0x01, 5, 0, 0, 6, 0, 0}, {9, 9, 9, 9, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodeResult result =
            DecodeTarga(Header({.type = c.type, .width = 3, .height = 2, .pixelBits = c.pixelBits}) + c.stream);
        ASSERT_TRUE(result.ok()) << result.reason;
        const Picture& picture = result.picture;
        const unsigned step = picture.bitCount() / 8;
        Bytes firstBytes;
        for (std::uint32_t y = 0; y < 2; ++y)
            for (std::uint32_t x = 0; x < 3; ++x)
                firstBytes.push_back(picture.Row(y)[step * x]);
        EXPECT_EQ(firstBytes, c.bottomUp);
    }
}

}  // namespace
