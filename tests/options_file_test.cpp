/*
 * Tests that the viewer options turn into a fixed block of little-endian fields, and that
 * SaveOptions and LoadOptions move that block through a "lumy.ini" file in the working directory,
 * which starts with an 8-byte "LUMY.INI" header. SerializeOptions and DeserializeOptions convert
 * between the ViewerOptions struct and the block, and the tests compare blocks to check a whole
 * round trip at once. SaveOptions also copies the frame window's placement into viewerOptions, so
 * a test that snapshots the options must do so after saving. The fixture resets program state and
 * the global viewerOptions around every test, so no test sees another's values.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "app/options.h"
#include "image/endian.h"
#include "resources/ids.h"
#include "tests/headless/headless.h"
#include "tests/shell_fixtures.h"

namespace {

// Every test runs inside a fresh temporary directory, and starts and ends with default options,
// because viewerOptions is global and other tests read it.
class OptionsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::ResetProgramState();
        // Cleared after the program reset, so each test begins from the defaults of a
        // default-constructed ViewerOptions.
        viewerOptions = ViewerOptions{};
    }
    void TearDown() override { viewerOptions = ViewerOptions{}; }

    // Tests name the file as the bare "lumy.ini" and read it back through cwd.dir(), so that
    // relative name lands in this directory.
    test::InTempDir cwd;
};

std::uint32_t FloatBits(float f)
{
    // The block stores floats by their 32-bit pattern, so expected float fields are compared as
    // words; 19.0f gives the word at offset 12.
    return std::bit_cast<std::uint32_t>(f);
}

TEST_F(OptionsFile, DefaultsSitAtTheirOffsetsLittleEndian)
{
    const OptionsBlock b = SerializeOptions(ViewerOptions{});
    struct Field {
        std::size_t offset;
        int width;
        std::uint32_t value;
    };
    // The entries run end to end, each offset being the previous offset plus its width, so the
    // widths add up to the block size.
    const Field fields[] = {
        {0, 4, 0},  // placementSaved
        {4, 2, 0},
        {6, 2, 0},  // windowX, windowY
        {8, 2, 0},
        {10, 2, 0},                 // windowCx, windowCy
        {12, 4, FloatBits(19.0f)},  // printWidth
        {16, 4, FloatBits(14.0f)},  // printHeight
        {20, 4, 0},
        {24, 4, 0},  // margins
        {28, 4, 1},
        {32, 4, 1},  // printKeepAspect, printUsePrinterResolution
        {36, 4, 0},  // reserved
        {40, 4, 0},
        {44, 4, 0},  // centring
        {48, 4, 0},  // originalSize
        {52, 4, 1},
        {56, 4, 1},                  // adjustWindowSize, keepAspectRatio
        {60, 4, 1},                  // usePaletteManager
        {64, 4, 3},                  // ditherAlgorithm, high half 0
        {68, 4, FloatBits(127.5f)},  // ditherThreshold
        {72, 4, FloatBits(10.0f)},   // ditherRandomFactor
        {76, 4, 323},                // resizeChoice, high half 0
        {80, 4, 640},
        {84, 4, 480},              // resize width, height
        {88, 4, FloatBits(1.5f)},  // resizeFactor
        {92, 4, 0},                // resizeKeepAspect
        {96, 2, 311},
        {98, 2, 131},  // ditherDestination, printUnit
        {100, 4, 0},
        {104, 4, 0},
        {108, 4, 0},  // run-time display values
        {112, 4, 1},  // ditherWhiteLightGrey
    };
    std::size_t covered = 0;
    for (const Field& f : fields) {
        // A 2-byte slot is read as a 16-bit little-endian value and every other slot as 32 bits.
        const std::uint32_t got = f.width == 2 ? GetU16Le(&b[f.offset]) : GetU32Le(&b[f.offset]);
        EXPECT_EQ(got, f.value) << "offset " << f.offset;
        covered += f.width;
    }
    // The widths sum to 116; a field added to the block without an entry here makes this fail.
    EXPECT_EQ(covered, OPTIONS_BLOCK_SIZE);
}

TEST_F(OptionsFile, SaveWritesHeaderAndBlockAndRecordsPlacement)
{
    headless::Current().frame = 7;
    // The rectangle is left, top, right, bottom, so the saved size is 500 by 400.
    headless::Current().frameRect = {120, 80, 120 + 500, 80 + 400};
    viewerOptions.originalSize = 1;
    viewerOptions.ditherThreshold = 99.25f;

    EXPECT_EQ(SaveOptions(7), 1);
    const auto bytes = test::ReadFile(cwd.dir().File("lumy.ini"));
    // 124 bytes is the 8-byte header followed by the 116-byte block.
    ASSERT_EQ(bytes.size(), 124u);
    EXPECT_EQ(std::memcmp(bytes.data(), "LUMY.INI", 8), 0);
    // Block offsets are shifted by 8 because the block follows the header.
    EXPECT_EQ(GetU32Le(&bytes[8 + 0]), 1u);     // placementSaved
    EXPECT_EQ(GetU16Le(&bytes[8 + 4]), 120u);   // windowX
    EXPECT_EQ(GetU16Le(&bytes[8 + 6]), 80u);    // windowY
    EXPECT_EQ(GetU16Le(&bytes[8 + 8]), 500u);   // windowCx
    EXPECT_EQ(GetU16Le(&bytes[8 + 10]), 400u);  // windowCy
    EXPECT_EQ(GetU32Le(&bytes[8 + 48]), 1u);    // originalSize
    EXPECT_EQ(GetU32Le(&bytes[8 + 68]), FloatBits(99.25f));
}

TEST_F(OptionsFile, RoundTripRestoresEveryField)
{
    viewerOptions.printLeftMargin = 1.25f;
    viewerOptions.keepAspectRatio = 0;
    viewerOptions.ditherAlgorithm = 5;
    viewerOptions.resizeChoice = IDC_RESIZE_CUSTOM;
    viewerOptions.resizeWidth = 1234;
    viewerOptions.ditherDestination = IDC_DITHER_TO_SCREEN;
    viewerOptions.printUnit = IDC_PRINT_UNIT_CM;
    viewerOptions.paletteCreated = 1;
    viewerOptions.ditherWhiteLightGrey = 0;
    headless::Current().frameRect = {-10, 20, 290, 220};
    ASSERT_EQ(SaveOptions(headless::Current().frame), 1);
    // Serialized after SaveOptions, because saving writes the frame placement into viewerOptions
    // and the loaded block must include it.
    const OptionsBlock saved = SerializeOptions(viewerOptions);

    viewerOptions = ViewerOptions{};
    EXPECT_EQ(LoadOptions(), 1);
    EXPECT_EQ(SerializeOptions(viewerOptions), saved);
    // A negative left edge survives the 16-bit slot as a signed value.
    EXPECT_EQ(viewerOptions.windowX, -10);
    EXPECT_EQ(viewerOptions.resizeChoice, IDC_RESIZE_CUSTOM);
    EXPECT_EQ(viewerOptions.paletteCreated, 1);
}

TEST_F(OptionsFile, MissingFileOrWrongHeaderKeepsDefaults)
{
    EXPECT_EQ(LoadOptions(), 0);
    EXPECT_EQ(SerializeOptions(viewerOptions), SerializeOptions(ViewerOptions{}));

    for (const char* header : {"lumy.ini", "LUMY.IN", "LUMYXINI"}) {
        std::vector<std::uint8_t> bytes(header, header + std::strlen(header));
        // Each header is padded with 0xFF to the full 124 bytes, so only the header is wrong; the
        // check is against a block of all defaults.
        bytes.resize(124, 0xFF);
        test::WriteFile("lumy.ini", bytes);
        EXPECT_EQ(LoadOptions(), 0) << header;
        EXPECT_EQ(SerializeOptions(viewerOptions), SerializeOptions(ViewerOptions{})) << header;
    }
}

TEST_F(OptionsFile, ShortFileSetsOnlyItsLeadingPart)
{
    // Header, placementSaved = 1, windowX = 0x0102, then the file ends in the middle of windowY.
    std::vector<std::uint8_t> bytes = {'L', 'U', 'M', 'Y', '.', 'I', 'N', 'I', 1, 0, 0, 0, 0x02, 0x01, 0x33};
    test::WriteFile("lumy.ini", bytes);
    viewerOptions.windowY = 0x1100;
    // A short file still returns 0, yet the bytes it has are applied in place, field by field.
    EXPECT_EQ(LoadOptions(), 0);
    EXPECT_EQ(viewerOptions.placementSaved, 1);
    EXPECT_EQ(viewerOptions.windowX, 0x0102);
    EXPECT_EQ(viewerOptions.windowY, 0x1133);  // low byte from the file, high byte kept
    // Fields after the point where the file ends keep their defaults.
    EXPECT_EQ(viewerOptions.printWidth, 19.0f);
    EXPECT_EQ(viewerOptions.ditherAlgorithm, 3);
}

TEST_F(OptionsFile, SixteenBitSlotsReadOnlyTheirLowHalf)
{
    OptionsBlock block = SerializeOptions(ViewerOptions{});
    // These two fields take 32-bit slots but only the low 16 bits are read, so the high half is
    // ignored.
    PutU32Le(&block[64], 0xABCD0002);  // ditherAlgorithm 2 with junk above
    PutU32Le(&block[76], 0x7777FFFF);  // resizeChoice -1
    const ViewerOptions o = DeserializeOptions(block);
    EXPECT_EQ(o.ditherAlgorithm, 2);
    // The low half 0xFFFF reads as a signed -1.
    EXPECT_EQ(o.resizeChoice, -1);
    const OptionsBlock again = SerializeOptions(o);
    EXPECT_EQ(GetU32Le(&again[64]), 2u);
    // Written again, the slot holds only the 16-bit value, with its high half zero.
    EXPECT_EQ(GetU32Le(&again[76]), 0xFFFFu);
}

TEST_F(OptionsFile, UnwritableFileStillRecordsPlacement)
{
    std::filesystem::create_directory("lumy.ini");  // a directory cannot be opened for writing
    headless::Current().frameRect = {30, 40, 330, 240};
    // Opening fails, so the result is 0, but the placement is recorded before the write is tried;
    // 240 - 40 gives a height of 200.
    EXPECT_EQ(SaveOptions(headless::Current().frame), 0);
    EXPECT_EQ(viewerOptions.placementSaved, 1);
    EXPECT_EQ(viewerOptions.windowX, 30);
    EXPECT_EQ(viewerOptions.windowCy, 200);
}

TEST_F(OptionsFile, PlacementBeyondSixteenBitsIsHeldAtTheEdge)
{
    // Each value is clamped to the signed 16-bit range: 40000 becomes 32767, -40000 becomes
    // -32768, and a width of 70000 becomes 32767.
    headless::Current().frameRect = {40000, -40000, 40000 + 70000, -40000 + 100};
    SaveOptions(headless::Current().frame);
    EXPECT_EQ(viewerOptions.windowX, 32767);
    EXPECT_EQ(viewerOptions.windowY, -32768);
    EXPECT_EQ(viewerOptions.windowCx, 32767);
    EXPECT_EQ(viewerOptions.windowCy, 100);
}

}  // namespace
