// Truevision Targa files: colour-mapped, true-colour and black-and-white
// images, raw or run-length coded. The pixels of a row are taken a stretch
// at a time, a stretch being the part of one packet that falls in the row
// (raw data is one stretch per row), and stored straight into the picture.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "image/picture.h"
#include "import/decoders.h"

namespace {

constexpr std::size_t kHeaderBytes = 18;
// Map entries the reader holds; a map must end below the last one.
constexpr std::uint32_t kColorMapEntries = 16384;
constexpr char kPixelsCut[] = "pixel data runs past the end of the file";

struct TgaColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

using TgaColorMap = std::array<TgaColor, kColorMapEntries>;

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
    std::uint32_t depth = 24;  // bit count of the picture

    // Run state: pixels left in the current packet, and whether it repeats.
    std::uint32_t packetLeft = 0;
    bool packetIsRun = false;
    // The last pixel read, repeated inside a run packet.
    std::uint32_t value = 0;
    TgaColor color;
};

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

// One colour map entry of a known size from its bytes.
TgaColor MapEntry(const std::uint8_t* p, unsigned entryBits)
{
    switch (entryBits) {
    case 8:
        return TgaColor{p[0], p[0], p[0]};
    case 15:
    case 16:
        return FromPacked16(p[0], p[1]);
    default:
        return TgaColor{p[2], p[1], p[0]};  // blue, green, red; a fourth byte (alpha) is dropped
    }
}

// Takes one pixel of a known size from its bytes as the current pixel.
inline void TakePixel(TgaState& s, const std::uint8_t* p)
{
    switch (s.pixelBits) {
    case 8:
        s.value = p[0];
        s.color = TgaColor{p[0], p[0], p[0]};
        break;
    case 15:
    case 16:
        s.value = p[1] * 256u + p[0];
        s.color = FromPacked16(p[0], p[1]);
        break;
    default:
        s.value = 0;
        s.color = TgaColor{p[2], p[1], p[0]};  // alpha of 32-bit pixels is dropped
        break;
    }
}

// Stores the current pixel at column x of the row.
inline void StorePixel(const TgaState& s, const TgaColorMap& map, std::uint32_t x, std::uint8_t* row)
{
    if (s.depth == 8) {
        if (s.blackAndWhite && s.pixelBits != 8) {
            // A grey level that deeper pixels of these types carry in all three components.
            const TgaColor& c = s.color;
            row[x] = static_cast<std::uint8_t>((30u * c.red + 59u * c.green + 11u * c.blue) / 100);
        } else {
            row[x] = static_cast<std::uint8_t>(s.value);
        }
        return;
    }
    // A value beyond the colour map shows black.
    static constexpr TgaColor kBlack{};
    const TgaColor& c = !s.mapped ? s.color : s.value < kColorMapEntries ? map[s.value] : kBlack;
    std::uint8_t* p = row + 3 * std::size_t{x};
    p[0] = c.blue;
    p[1] = c.green;
    p[2] = c.red;
}

// True-colour 24-bit pixels are the row's bytes as they stand (blue, green, red).
bool IsPlainTrueColor(const TgaState& s)
{
    return s.pixelBits == 24 && s.depth == 24 && !s.mapped && !s.blackAndWhite;
}

// The part of the current packet that falls in the next wanted pixels of a
// row: a run of one pixel repeated, or raw pixels each read. Raw data is all
// one stretch. fresh tells whether a run's pixel is still to be read.
struct Stretch {
    std::uint32_t count = 0;
    bool repeat = false;
    bool fresh = true;
};

// The next stretch; false when the packet header cannot be read.
bool NextStretch(ByteSource& source, TgaState& s, std::uint32_t wanted, Stretch* stretch)
{
    if (!s.runLength) {
        *stretch = Stretch{wanted, false, true};
        return true;
    }
    bool fresh = false;
    if (s.packetLeft == 0) {
        std::uint8_t h;
        if (!source.U8(&h))
            return false;
        s.packetIsRun = (h & 0x80) != 0;
        s.packetLeft = (h & 0x7Fu) + 1;
        fresh = true;
    }
    const std::uint32_t n = std::min(s.packetLeft, wanted);
    s.packetLeft -= n;
    *stretch = Stretch{n, s.packetIsRun, fresh};
    return true;
}

// Reads the pixels of one row; false when the data ends first.
bool ReadRow(ByteSource& source, TgaState& s, const TgaColorMap& map, std::uint8_t* row)
{
    const unsigned pixelBytes = BytesPerPixel(s.pixelBits);
    const bool plain = IsPlainTrueColor(s);
    std::uint32_t x = 0;
    while (x < s.width) {
        Stretch stretch;
        if (!NextStretch(source, s, s.width - x, &stretch))
            return false;
        const std::uint32_t n = stretch.count;
        if (stretch.repeat) {
            // A run read in an earlier row goes on with the pixel it holds.
            if (stretch.fresh) {
                const std::uint8_t* p = source.Take(pixelBytes);
                if (!p)
                    return false;
                TakePixel(s, p);
            }
            for (std::uint32_t i = 0; i < n; ++i)
                StorePixel(s, map, x + i, row);
        } else {
            const std::uint8_t* p = source.Take(std::uint64_t{n} * pixelBytes);
            if (!p)
                return false;
            if (plain) {
                std::memcpy(row + 3 * std::size_t{x}, p, 3 * std::size_t{n});
            } else {
                for (std::uint32_t i = 0; i < n; ++i, p += pixelBytes) {
                    TakePixel(s, p);
                    StorePixel(s, map, x + i, row);
                }
            }
        }
        x += n;
    }
    return true;
}

// Reads the header and skips the identification field; nullptr, or the
// reason when the file ends first.
const char* ReadHeader(ByteSource& source, TgaState& s)
{
    const std::uint8_t* h = source.Take(kHeaderBytes);
    if (!h)
        return "file ends inside the header";
    s.idLength = h[0];
    s.mapType = h[1];
    s.imageType = h[2];
    s.mapFirst = GetU16Le(h + 3);
    s.mapLength = GetU16Le(h + 5);
    s.mapEntryBits = h[7];
    // X and Y origin (8 to 11) are not used.
    s.width = GetU16Le(h + 12);
    s.height = GetU16Le(h + 14);
    s.pixelBits = h[16];
    s.topOrigin = (h[17] & 0x20) != 0;
    const int interleaveBits = h[17] >> 6;
    s.interleave = interleaveBits == 3 ? 0 : interleaveBits;
    return source.Skip(s.idLength) ? nullptr : "file ends inside the identification field";
}

// Checks the header; nullptr when the image can be read, else the reason.
const char* CheckHeader(TgaState& s)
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
        return "unknown Targa image type";
    }
    s.runLength = s.imageType >= 9;

    if (s.mapped) {
        if (s.mapType != 1)
            return "mapped image with color map type != 1";
        if (!IsKnownSize(s.mapEntryBits))
            return "unknown colormap pixel size";
        if (!IsKnownSize(s.pixelBits))
            return "unknown pixel size (#2)";
    } else if (!IsKnownSize(s.pixelBits)) {
        return "unknown pixel size";
    }

    if (s.width == 0 || s.height == 0)
        return "image has no pixels";

    s.depth = (s.mapped && s.pixelBits == 8) || s.blackAndWhite ? 8 : 24;
    return nullptr;
}

// Reads the colour map entries the file gives, at their own indices; the
// others stay black. nullptr, or the reason of a refusal.
const char* ReadColorMap(ByteSource& source, const TgaState& s, TgaColorMap& map)
{
    if (s.mapType == 0)
        return nullptr;
    const std::uint32_t end = std::uint32_t{s.mapFirst} + s.mapLength;
    if (end + 1 > kColorMapEntries - 1)
        return "too many colors";
    if (s.mapLength > 0 && !IsKnownSize(s.mapEntryBits))
        return "unknown colormap pixel size (#2)";  // only an image that uses no map gets here
    const unsigned entryBytes = BytesPerPixel(s.mapEntryBits);
    const std::uint8_t* entries = source.Take(std::uint64_t{s.mapLength} * entryBytes);
    if (!entries)
        return "file ends inside the colour map";
    for (std::uint32_t i = s.mapFirst; i < end; ++i, entries += entryBytes)
        map[i] = MapEntry(entries, s.mapEntryBits);
    return nullptr;
}

// Whether the pixel data the header promises can come from the bytes left:
// raw data needs every pixel's bytes, run-length data at least one packet
// of header and pixel for every 128 pixels.
bool PixelDataFits(const ByteSource& source, const TgaState& s)
{
    const std::uint64_t pixels = std::uint64_t{s.width} * s.height;
    const unsigned pixelBytes = BytesPerPixel(s.pixelBits);
    if (!s.runLength)
        return pixels * pixelBytes <= source.remaining();
    const std::uint64_t packets = (pixels + 127) / 128;
    return packets * (1 + pixelBytes) <= source.remaining();
}

// Refusals once the header, the map and the size of the pixel data have
// passed name the format.
DecodeResult RefuseAsTarga(const char* reason)
{
    DecodeResult result = Refuse(reason);
    result.formatName = "Targa";
    return result;
}

}  // namespace

DecodeResult DecodeTarga(ByteSpan bytes)
{
    ByteSource source(bytes);
    TgaState s;  // run state starts empty for every file
    if (const char* reason = ReadHeader(source, s))
        return Refuse(reason);
    if (const char* reason = CheckHeader(s))
        return Refuse(reason);
    TgaColorMap map{};  // colours a file does not give are black
    if (const char* reason = ReadColorMap(source, s, map))
        return Refuse(reason);
    if (!PixelDataFits(source, s))
        return Refuse(kPixelsCut);

    ImageSize size;
    if (!CheckImageSize(s.width, s.height, s.depth, &size))
        return RefuseAsTarga("image too large");
    Picture picture;
    const std::size_t colorCount = s.depth == 8 ? 256 : 0;
    if (!MakePicture(s.width, s.height, s.depth, colorCount, &picture))
        return RefuseAsTarga("out of memory");
    for (std::size_t i = 0; i < colorCount; ++i) {
        if (s.blackAndWhite) {
            const auto v = static_cast<std::uint8_t>(i);
            picture.colors[i] = RGB2{v, v, v, 0};
        } else {
            picture.colors[i] = RGB2{map[i].blue, map[i].green, map[i].red, 0};
        }
    }

    // Rows in file order; interleaved files give every second or fourth row
    // first, counted from the origin.
    const std::uint32_t step = s.interleave == 2 ? 4 : s.interleave == 1 ? 2 : 1;
    std::uint32_t t = 0;
    std::uint32_t base = 0;
    for (std::uint32_t fileRow = 0; fileRow < s.height; ++fileRow) {
        const std::uint32_t fromTop = s.topOrigin ? t : s.height - 1u - t;
        if (!ReadRow(source, s, map, picture.TopRow(fromTop)))
            return RefuseAsTarga(kPixelsCut);
        t += step;
        if (t >= s.height)
            t = ++base;
    }
    return Decoded(std::move(picture), "Targa");
}
