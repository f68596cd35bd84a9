// Truevision Targa files: colour-mapped, true-colour and black-and-white
// images, raw or run-length coded. Pixels are read one at a time from a
// buffered stream and stored straight into the record's bottom-up rows.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "image/image_limits.h"
#include "app/image_record.h"
#include "import/converter_fail.h"
#include "import/file_input.h"
#include "import/readers.h"

namespace {

constexpr int kHeaderBytes = 18;
// Map entries the reader holds; a map must end below the last one.
constexpr std::uint32_t kColorMapEntries = 16384;

struct TgaColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

// The stream the reader works on. A failed read hands the stream to
// ConverterFail (which closes it) and leaves failed set; later reads yield 0
// without touching the file, and the caller stops at its next check.
struct TgaStream {
    std::FILE* file = nullptr;
    bool failed = false;

    ~TgaStream()
    {
        if (file)
            std::fclose(file);
    }
    int Fail(const char* message)
    {
        if (!failed)
            ConverterFail(message, file);
        file = nullptr;
        failed = true;
        return -1;
    }
};

// What the reader knows about the file and the pixel it is on.
struct TgaState {
    // Header fields.
    std::uint8_t idLength = 0;
    std::uint8_t mapType = 0;
    std::uint8_t imageType = 0;
    std::uint16_t mapFirst = 0;
    std::uint16_t mapLength = 0;
    std::uint8_t mapEntryBits = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t pixelBits = 0;
    bool topOrigin = false;
    int interleave = 0;  // 0 none, 1 two-way, 2 four-way

    bool mapped = false;
    bool runLength = false;
    bool blackAndWhite = false;
    int depth = 24;  // bit count of the record

    // Run state: pixels left in the current packet, and whether it repeats.
    std::uint32_t packetLeft = 0;
    bool packetIsRun = false;
    // The last pixel read, repeated inside a run packet.
    std::uint32_t value = 0;
    TgaColor color;
};

// The colour map; cleared for every file so no colours leak from the last one.
std::array<TgaColor, kColorMapEntries> colorMap;

// 5-bit components of 15- and 16-bit entries and pixels, widened to 8 bits.
inline std::uint8_t Widen5(unsigned c)
{
    return static_cast<std::uint8_t>((c << 3) | (c >> 2));
}

inline TgaColor FromPacked16(unsigned lo, unsigned hi)
{
    return TgaColor{Widen5((hi & 0x7C) >> 2), Widen5(((hi & 3) << 3) | (lo >> 5)), Widen5(lo & 0x1F)};
}

bool IsKnownSize(unsigned bits)
{
    return bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

unsigned BytesPerPixel(unsigned bits)
{
    return (bits + 7) / 8;
}

// The next byte of the file; 0 once a read has failed.
inline unsigned TgaNextByte(TgaStream& stream)
{
    if (stream.failed)
        return 0;
    const int c = getc_unlocked(stream.file);
    if (c == EOF) {
        stream.Fail("EOF / read error");
        return 0;
    }
    return static_cast<unsigned>(c);
}

// One colour map entry by its size in bits; false for a size no entry has.
bool TgaReadMapEntry(TgaStream& stream, TgaColor& entry, unsigned entryBits)
{
    switch (entryBits) {
    case 8: {
        const auto v = static_cast<std::uint8_t>(TgaNextByte(stream));
        entry = TgaColor{v, v, v};
        return true;
    }
    case 15:
    case 16: {
        const unsigned lo = TgaNextByte(stream);
        const unsigned hi = TgaNextByte(stream);
        entry = FromPacked16(lo, hi);
        return true;
    }
    case 24:
    case 32: {
        entry.blue = static_cast<std::uint8_t>(TgaNextByte(stream));
        entry.green = static_cast<std::uint8_t>(TgaNextByte(stream));
        entry.red = static_cast<std::uint8_t>(TgaNextByte(stream));
        if (entryBits == 32)
            TgaNextByte(stream);  // alpha is dropped
        return true;
    }
    default:
        stream.Fail("unknown colormap pixel size (#2)");
        return false;
    }
}

// Reads the pixel at column x (or repeats the last one inside a run packet)
// and stores it in the memory row.
inline void TgaReadPixel(TgaStream& stream, TgaState& state, std::uint32_t x, std::uint8_t* row)
{
    bool readNew = true;
    if (state.runLength) {
        if (state.packetLeft == 0) {
            const unsigned h = TgaNextByte(stream);
            state.packetIsRun = (h & 0x80) != 0;
            state.packetLeft = (h & 0x7F) + 1;
        } else if (state.packetIsRun) {
            readNew = false;
        }
        --state.packetLeft;
    }

    if (readNew) {
        switch (state.pixelBits) {
        case 8: {
            const unsigned v = TgaNextByte(stream);
            state.value = v;
            state.color = TgaColor{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v),
                                   static_cast<std::uint8_t>(v)};
            break;
        }
        case 15:
        case 16: {
            const unsigned lo = TgaNextByte(stream);
            const unsigned hi = TgaNextByte(stream);
            state.value = hi * 256 + lo;
            state.color = FromPacked16(lo, hi);
            break;
        }
        case 24:
        case 32:
            state.value = 0;
            state.color.blue = static_cast<std::uint8_t>(TgaNextByte(stream));
            state.color.green = static_cast<std::uint8_t>(TgaNextByte(stream));
            state.color.red = static_cast<std::uint8_t>(TgaNextByte(stream));
            if (state.pixelBits == 32)
                TgaNextByte(stream);  // alpha is dropped
            break;
        default:
            // Refused before the pixel walk; kept so no path stores garbage.
            stream.Fail("unknown pixel size (#2)");
            return;
        }
    }

    if (state.depth == 8) {
        if (state.blackAndWhite) {
            // A grey level; deeper pixels of these types carry it in all three components.
            const TgaColor& c = state.color;
            row[x] = state.pixelBits == 8 ? static_cast<std::uint8_t>(state.value)
                                          : static_cast<std::uint8_t>((30u * c.red + 59u * c.green + 11u * c.blue) / 100);
        } else {
            row[x] = static_cast<std::uint8_t>(state.value);
        }
        return;
    }
    // A value beyond the colour map shows black.
    static constexpr TgaColor kBlack{};
    const TgaColor& c = !state.mapped ? state.color : state.value < kColorMapEntries ? colorMap[state.value] : kBlack;
    std::uint8_t* p = row + 3 * std::size_t{x};
    p[0] = c.blue;
    p[1] = c.green;
    p[2] = c.red;
}

// True-colour 24-bit pixels land in the 24-bit rows byte for byte (blue,
// green, red): such a row is read a packet at a time, walking the same
// packets, with the same run state, as TgaReadPixel does a pixel at a time.
bool IsPlainTrueColor(const TgaState& s)
{
    return s.pixelBits == 24 && s.depth == 24 && !s.mapped && !s.blackAndWhite;
}

void TgaReadTrueColorRow(TgaStream& stream, TgaState& s, std::uint32_t width, std::uint8_t* row)
{
    std::uint32_t x = 0;
    while (x < width && !stream.failed) {
        bool fresh = true;
        if (s.runLength) {
            fresh = s.packetLeft == 0;
            if (fresh) {
                const unsigned h = TgaNextByte(stream);
                s.packetIsRun = (h & 0x80) != 0;
                s.packetLeft = (h & 0x7F) + 1;
            }
        }
        const std::uint32_t n = s.runLength ? std::min(s.packetLeft, width - x) : width - x;
        std::uint8_t* p = row + 3 * std::size_t{x};
        if (s.runLength && s.packetIsRun) {
            if (fresh) {
                s.color.blue = static_cast<std::uint8_t>(TgaNextByte(stream));
                s.color.green = static_cast<std::uint8_t>(TgaNextByte(stream));
                s.color.red = static_cast<std::uint8_t>(TgaNextByte(stream));
            }
            for (std::uint32_t i = 0; i < n; ++i, p += 3) {
                p[0] = s.color.blue;
                p[1] = s.color.green;
                p[2] = s.color.red;
            }
        } else if (!stream.failed) {
            if (std::fread(p, 3, n, stream.file) != n) {
                stream.Fail("EOF / read error");
                return;
            }
            const std::uint8_t* last = p + 3 * std::size_t{n - 1};
            s.color = TgaColor{last[2], last[1], last[0]};
        }
        s.value = 0;
        if (s.runLength)
            s.packetLeft -= n;
        x += n;
    }
}

// Checks the header; 0 when the image can be read, else the failure result.
int CheckHeader(TgaStream& stream, TgaState& s)
{
    switch (s.imageType) {
    case 1:
    case 9:
        s.mapped = true;
        break;
    case 2:
    case 10:
        break;
    case 3:
    case 11:
        s.blackAndWhite = true;
        break;
    default:
        return stream.Fail("unknown Targa image type");
    }
    s.runLength = s.imageType >= 9;

    if (s.mapped) {
        if (s.mapType != 1)
            return stream.Fail("mapped image with color map type != 1");
        if (!IsKnownSize(s.mapEntryBits))
            return stream.Fail("unknown colormap pixel size");
        // Checked here rather than at the first pixel, so no image is allocated for it.
        if (!IsKnownSize(s.pixelBits))
            return stream.Fail("unknown pixel size (#2)");
    } else if (!IsKnownSize(s.pixelBits)) {
        return stream.Fail("unknown pixel size");
    }

    if (s.width == 0 || s.height == 0)
        return stream.Fail("image has no pixels");

    s.depth = (s.mapped && s.pixelBits == 8) || s.blackAndWhite ? 8 : 24;
    return 0;
}

// Reads the colour map entries the file gives, at their own indices.
int ReadColorMap(TgaStream& stream, const TgaState& s)
{
    colorMap.fill(TgaColor{});
    if (s.mapType == 0)
        return 0;
    const std::uint32_t end = std::uint32_t{s.mapFirst} + s.mapLength;
    if (end + 1 > kColorMapEntries - 1)
        return stream.Fail("too many colors");
    for (std::uint32_t i = s.mapFirst; i < end; ++i) {
        if (!TgaReadMapEntry(stream, colorMap[i], s.mapEntryBits))
            return -1;
    }
    return stream.failed ? -1 : 0;
}

// Whether the pixel data the header promises can come from the bytes left in
// the file: raw data needs every pixel's bytes, run-length data at least one
// packet of header and pixel for every 128 pixels.
bool PixelDataFits(std::FILE* file, const TgaState& s)
{
    const std::int64_t length = FileLength(file);
    const long position = std::ftell(file);
    if (length < 0 || position < 0 || position > length)
        return false;
    const auto left = static_cast<std::uint64_t>(length - position);
    const std::uint64_t pixels = std::uint64_t{s.width} * s.height;
    const unsigned pixelBytes = BytesPerPixel(s.pixelBits);
    if (!s.runLength)
        return pixels * pixelBytes <= left;
    const std::uint64_t packets = (pixels + 127) / 128;
    return packets * (1 + pixelBytes) <= left;
}

// Builds imageHeader and imageInfo and allocates the cleared pixel rows.
bool BuildRecord(const TgaState& s, ImageSize* size)
{
    if (!CheckImageSize(s.width, s.height, static_cast<std::uint32_t>(s.depth), size))
        return false;
    BITMAPINFOHEADER2 header;
    header.cx = s.width;
    header.cy = s.height;
    header.cBitCount = static_cast<std::uint16_t>(s.depth);
    header.cbImage = static_cast<std::uint32_t>(size->totalBytes);
    header.cclrUsed = s.depth == 8 ? 256 : 0;
    image.imageHeader = NewHeader2(header);
    image.imageInfo = NewInfo2(header, header.cclrUsed);
    if (!image.imageHeader || !image.imageInfo)
        return false;
    for (std::uint32_t i = 0; i < header.cclrUsed; ++i) {
        RGB2& entry = image.imageInfo->colors[i];
        if (s.blackAndWhite) {
            const auto v = static_cast<std::uint8_t>(i);
            entry = RGB2{v, v, v, 0};
        } else {
            entry = RGB2{colorMap[i].blue, colorMap[i].green, colorMap[i].red, 0};
        }
    }
    return image.imageBits.Allocate(size->totalBytes);
}

}  // namespace

int ReadTarga(const std::string& path)
{
    TgaStream stream;
    stream.file = std::fopen(path.c_str(), "rb");
    if (!stream.file)
        return -1;
    TgaState s;  // run state starts empty for every file

    std::uint8_t h[kHeaderBytes];
    for (auto& byte : h)
        byte = static_cast<std::uint8_t>(TgaNextByte(stream));
    if (stream.failed)
        return -1;
    s.idLength = h[0];
    s.mapType = h[1];
    s.imageType = h[2];
    s.mapFirst = static_cast<std::uint16_t>(h[3] | (h[4] << 8));
    s.mapLength = static_cast<std::uint16_t>(h[5] | (h[6] << 8));
    s.mapEntryBits = h[7];
    s.width = static_cast<std::uint16_t>(h[12] | (h[13] << 8));
    s.height = static_cast<std::uint16_t>(h[14] | (h[15] << 8));
    s.pixelBits = h[16];
    s.topOrigin = (h[17] & 0x20) != 0;
    const int interleaveBits = h[17] >> 6;
    s.interleave = interleaveBits == 3 ? 0 : interleaveBits;
    for (unsigned i = 0; i < s.idLength; ++i)
        TgaNextByte(stream);
    if (stream.failed)
        return -1;

    if (CheckHeader(stream, s) != 0 || ReadColorMap(stream, s) != 0)
        return -1;
    if (!PixelDataFits(stream.file, s))
        return stream.Fail("EOF / read error");

    image.formatName = "Targa";
    ImageSize size;
    if (!BuildRecord(s, &size))
        return stream.Fail("out of memory");

    const std::uint32_t step = s.interleave == 2 ? 4 : s.interleave == 1 ? 2 : 1;
    std::uint32_t t = 0;
    std::uint32_t base = 0;
    for (std::uint32_t fileRow = 0; fileRow < s.height; ++fileRow) {
        const std::uint32_t fromTop = s.topOrigin ? t : s.height - 1u - t;
        std::uint8_t* row = image.imageBits.data() + (s.height - 1u - fromTop) * size.rowSize;
        if (IsPlainTrueColor(s)) {
            TgaReadTrueColorRow(stream, s, s.width, row);
        } else {
            for (std::uint32_t x = 0; x < s.width; ++x)
                TgaReadPixel(stream, s, x, row);
        }
        if (stream.failed)
            return -1;
        t += step;
        if (t >= s.height)
            t = ++base;
    }
    std::fclose(stream.file);
    stream.file = nullptr;
    return 0;
}
