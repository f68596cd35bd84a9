/*
 * Stores the live ViewerOptions as a fixed 116-byte little-endian block behind an 8-byte header.
 * SerializeOptions and DeserializeOptions fix each field's offset and must agree field by field.
 * LoadOptions and WriteOptionsFile move the block between the live options and the file named by a
 * resource string. Both file functions return 1 or 0 and close the file on every path that opened
 * it.
 */
#include "app/options.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <limits>

#include "image/endian.h"
#include "resources/ids.h"
#include "resources/resources.h"

ViewerOptions viewerOptions;

namespace {

// Written before the block and compared byte for byte on load; a mismatch leaves the live options
// untouched.
constexpr char HEADER[8] = {'L', 'U', 'M', 'Y', '.', 'I', 'N', 'I'};

// Signed values are stored as their two's-complement bits, so GetI32 gives back the same value: -1
// is stored as FF FF FF FF.
void PutI32(std::uint8_t* p, std::int32_t v)
{
    PutU32Le(p, static_cast<std::uint32_t>(v));
}

void PutI16(std::uint8_t* p, std::int16_t v)
{
    PutU16Le(p, static_cast<std::uint16_t>(v));
}

// The float's raw bits are stored, so any value, 127.5f included, reads back exactly.
void PutFloat(std::uint8_t* p, float v)
{
    PutU32Le(p, std::bit_cast<std::uint32_t>(v));
}

// A 16-bit value in a 32-bit slot: the high half is written as 0.
void PutLow16(std::uint8_t* p, std::uint16_t v)
{
    PutU32Le(p, v);
}

std::int32_t GetI32(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(GetU32Le(p));
}

std::int16_t GetI16(const std::uint8_t* p)
{
    return static_cast<std::int16_t>(GetU16Le(p));
}

float GetFloat(const std::uint8_t* p)
{
    return std::bit_cast<float>(GetU32Le(p));
}

// A null name makes both LoadOptions and WriteOptionsFile return 0 without opening any file.
const char* OptionsFileName()
{
    return res::LoadString(STR_OPTIONS_FILE);
}

}  // namespace

OptionsBlock SerializeOptions(const ViewerOptions& o)
{
    OptionsBlock b{};
    std::uint8_t* p = b.data();
    PutI32(p + 0, o.placementSaved);
    PutI16(p + 4, o.windowX);
    PutI16(p + 6, o.windowY);
    PutI16(p + 8, o.windowCx);
    PutI16(p + 10, o.windowCy);
    PutFloat(p + 12, o.printWidth);
    PutFloat(p + 16, o.printHeight);
    PutFloat(p + 20, o.printLeftMargin);
    PutFloat(p + 24, o.printTopMargin);
    PutI32(p + 28, o.printKeepAspect);
    PutI32(p + 32, o.printUsePrinterResolution);
    // Offsets 36 to 39 are written as 0 whatever o.reserved holds.
    PutI32(p + 36, 0);  // reserved
    PutI32(p + 40, o.printCenterHorizontally);
    PutI32(p + 44, o.printCenterVertically);
    PutI32(p + 48, o.originalSize);
    PutI32(p + 52, o.adjustWindowSize);
    PutI32(p + 56, o.keepAspectRatio);
    PutI32(p + 60, o.usePaletteManager);
    // Offsets 64 and 76 hold a 16-bit value in a 32-bit slot, while 96 and 98 share one slot as
    // two 16-bit fields; the last field ends at 116, the block's size.
    PutLow16(p + 64, o.ditherAlgorithm);
    PutFloat(p + 68, o.ditherThreshold);
    PutFloat(p + 72, o.ditherRandomFactor);
    PutLow16(p + 76, static_cast<std::uint16_t>(o.resizeChoice));
    PutI32(p + 80, o.resizeWidth);
    PutI32(p + 84, o.resizeHeight);
    PutFloat(p + 88, o.resizeFactor);
    PutI32(p + 92, o.resizeKeepAspect);
    PutI16(p + 96, o.ditherDestination);
    PutI16(p + 98, o.printUnit);
    PutI32(p + 100, o.devicePaletteManager);
    PutI32(p + 104, o.paletteCreated);
    PutU32Le(p + 108, o.deviceColors);
    PutI32(p + 112, o.ditherWhiteLightGrey);
    return b;
}

ViewerOptions DeserializeOptions(const OptionsBlock& b)
{
    const std::uint8_t* p = b.data();
    ViewerOptions o;
    o.placementSaved = GetI32(p + 0);
    o.windowX = GetI16(p + 4);
    o.windowY = GetI16(p + 6);
    o.windowCx = GetI16(p + 8);
    o.windowCy = GetI16(p + 10);
    o.printWidth = GetFloat(p + 12);
    o.printHeight = GetFloat(p + 16);
    o.printLeftMargin = GetFloat(p + 20);
    o.printTopMargin = GetFloat(p + 24);
    o.printKeepAspect = GetI32(p + 28);
    o.printUsePrinterResolution = GetI32(p + 32);
    // The reserved slot's bytes are ignored on load.
    o.reserved = 0;
    o.printCenterHorizontally = GetI32(p + 40);
    o.printCenterVertically = GetI32(p + 44);
    o.originalSize = GetI32(p + 48);
    o.adjustWindowSize = GetI32(p + 52);
    o.keepAspectRatio = GetI32(p + 56);
    o.usePaletteManager = GetI32(p + 60);
    o.ditherAlgorithm = GetU16Le(p + 64);  // the low half only
    o.ditherThreshold = GetFloat(p + 68);
    o.ditherRandomFactor = GetFloat(p + 72);
    // Being little-endian, the low half sits in the slot's first two bytes, so offsets 78 and 79
    // (like 66 and 67 above) are never read.
    o.resizeChoice = GetI16(p + 76);  // the low half only
    o.resizeWidth = GetI32(p + 80);
    o.resizeHeight = GetI32(p + 84);
    o.resizeFactor = GetFloat(p + 88);
    o.resizeKeepAspect = GetI32(p + 92);
    o.ditherDestination = GetI16(p + 96);
    o.printUnit = GetI16(p + 98);
    o.devicePaletteManager = GetI32(p + 100);
    o.paletteCreated = GetI32(p + 104);
    o.deviceColors = GetU32Le(p + 108);
    o.ditherWhiteLightGrey = GetI32(p + 112);
    return o;
}

int LoadOptions()
{
    const char* name = OptionsFileName();
    std::FILE* file = name ? std::fopen(name, "rb") : nullptr;
    if (!file)
        return 0;
    char header[sizeof HEADER];
    if (std::fread(header, 1, sizeof header, file) != sizeof header ||
        std::memcmp(header, HEADER, sizeof HEADER) != 0) {
        std::fclose(file);
        return 0;
    }
    // A short file overlays only the leading bytes of the live block.
    OptionsBlock block = SerializeOptions(viewerOptions);
    // got counts the bytes actually read: a file with a 50-byte block replaces offsets 0 to 49 and
    // the rest keep their live values; bytes past 116 are not read.
    const std::size_t got = std::fread(block.data(), 1, block.size(), file);
    std::fclose(file);
    viewerOptions = DeserializeOptions(block);
    // The live options are already changed when 0 is returned for a short block.
    return got == block.size() ? 1 : 0;
}

int WriteOptionsFile()
{
    const char* name = OptionsFileName();
    std::FILE* file = name ? std::fopen(name, "wb") : nullptr;
    if (!file)
        return 0;
    const OptionsBlock block = SerializeOptions(viewerOptions);
    const bool headerWritten = std::fwrite(HEADER, 1, sizeof HEADER, file) == sizeof HEADER;
    // The block is written only after a full header.
    const bool blockWritten = headerWritten && std::fwrite(block.data(), 1, block.size(), file) == block.size();
    // fclose runs even after a failed write so the file is never left open; its result is checked
    // since buffered bytes may fail to reach the disk only at close.
    const bool closed = std::fclose(file) == 0;
    return headerWritten && blockWritten && closed ? 1 : 0;
}
