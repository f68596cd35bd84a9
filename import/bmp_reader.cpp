// OS/2 and Windows bitmap files. Every variant is first read into a BmpLayout
// (where the table and the rows are, how a pixel is stored), checked whole,
// and only then decoded. Palette and 24-bit rows are already bottom-up and
// padded to 4 bytes, the layout of a picture, so they are copied; 16- and
// 32-bit pixels are unpacked through their channel masks into 24 bits.
#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "image/endian.h"
#include "image/image_limits.h"
#include "import/bmp_rle.h"
#include "import/decoders.h"

namespace {

constexpr std::uint32_t kFileHeaderBytes = 14;
constexpr std::uint32_t kOs2InfoHeaderBytes = 12;
constexpr std::uint32_t kOs2TableStart = kFileHeaderBytes + kOs2InfoHeaderBytes;  // 26

// Compression values of the info header. OS/2 2.x uses 3 and 4 for its own
// Huffman and RLE24 schemes, Windows for bit fields and embedded JPEG.
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kBiJpeg = 4;
constexpr std::uint32_t kBiPng = 5;
constexpr std::uint32_t kBiAlphaBitfields = 6;
constexpr std::uint32_t kOs2Huffman = 3;
constexpr std::uint32_t kOs2Rle24 = 4;

constexpr const char* kOs2Name = "OS/2 1.2 BMP";
constexpr const char* kWindowsName = "Windows BMP";

enum class PixelCoding { Plain, Rle, Masked };

// Where a channel sits in a 16- or 32-bit pixel.
struct Channel {
    std::uint32_t mask = 0;
    unsigned shift = 0;
    std::uint64_t max = 0;  // the mask shifted down: the channel's full value

    std::uint32_t Raw(std::uint32_t pixel) const { return (pixel & mask) >> shift; }
    // The value scaled to 0..255, rounded.
    std::uint8_t Level(std::uint32_t pixel) const
    {
        return static_cast<std::uint8_t>((Raw(pixel) * std::uint64_t{255} + max / 2) / max);
    }
};

struct BmpLayout {
    const char* formatName = kWindowsName;
    std::uint32_t cx = 0;
    std::uint32_t cy = 0;
    bool topDown = false;
    std::uint16_t bitCount = 0;
    PixelCoding coding = PixelCoding::Plain;
    std::uint64_t colorCount = 0;  // entries the file declares
    unsigned entryBytes = 4;
    std::uint64_t tableStart = 0;
    std::uint64_t storedOffset = 0;
    Channel red, green, blue, alpha;  // Masked coding only; alpha.mask 0 when none
    std::uint32_t cxResolution = 0;
    std::uint32_t cyResolution = 0;
    std::uint32_t important = 0;
    bool importantIsCount = false;  // OS/2 1.x: important colours = the table size
};

// A refusal after the signature matched: the format name goes with it.
DecodeResult RefuseAs(const char* formatName, const char* reason)
{
    DecodeResult result = Refuse(reason);
    result.formatName = formatName;
    return result;
}

bool IsWindowsHeaderSize(std::uint32_t size)
{
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// OS/2 2.x headers are 16 to 64 bytes, cut after any field; the sizes Windows uses are its own.
bool IsOs2v2HeaderSize(std::uint32_t size)
{
    return size >= 16 && size <= 64 && !IsWindowsHeaderSize(size);
}

// A mask of one run of set bits: its shift and full value; false when it has gaps or is empty.
bool MakeChannel(std::uint32_t mask, Channel* channel)
{
    if (mask == 0)
        return false;
    const unsigned shift = static_cast<unsigned>(std::countr_zero(mask));
    const std::uint64_t shifted = mask >> shift;
    if ((shifted & (shifted + 1)) != 0)
        return false;  // not contiguous
    *channel = Channel{mask, shift, shifted};
    return true;
}

// Masks of red, green, blue and (optionally, 0 for none) alpha within bitCount bits.
const char* SetMasks(BmpLayout& layout, const std::uint32_t masks[4])
{
    const std::uint64_t inside = layout.bitCount == 32 ? 0xFFFFFFFFu : (std::uint64_t{1} << layout.bitCount) - 1;
    std::uint64_t seen = 0;
    for (int i = 0; i < 4; ++i) {
        if ((masks[i] & ~inside) != 0 || (masks[i] & seen) != 0)
            return "bad colour masks";
        seen |= masks[i];
    }
    if (!MakeChannel(masks[0], &layout.red) || !MakeChannel(masks[1], &layout.green) ||
        !MakeChannel(masks[2], &layout.blue))
        return "bad colour masks";
    layout.alpha = Channel{};
    if (masks[3] != 0 && !MakeChannel(masks[3], &layout.alpha))
        return "bad colour masks";
    layout.coding = PixelCoding::Masked;
    return nullptr;
}

// Where the pixel data starts: at the stored offset when the writer put it
// behind the colour table and the whole data lies inside the file, else right
// behind the table. -1 when the data does not fit in the file either way.
std::int64_t PixelDataStart(std::uint64_t storedOffset, std::uint64_t tableEnd, std::uint64_t dataBytes,
                            std::uint64_t length)
{
    if (storedOffset >= tableEnd && storedOffset <= length && dataBytes <= length - storedOffset)
        return static_cast<std::int64_t>(storedOffset);
    if (tableEnd <= length && dataBytes <= length - tableEnd)
        return static_cast<std::int64_t>(tableEnd);
    return -1;
}

// The program holds 1-bit images with entry 0 white and entry 1 black, so a
// set bit is black everywhere. A file with the dark colour first is turned
// round: every bit inverted and the two entries swapped, the same picture.
void NormaliseOneBitPicture(Picture& picture)
{
    if (picture.bitCount() != 1 || picture.colors.size() < 2)
        return;
    auto& colors = picture.colors;
    if (Luma100(colors[0]) >= Luma100(colors[1]))
        return;
    std::swap(colors[0], colors[1]);
    std::uint8_t* bits = picture.bits.data();
    for (std::size_t i = 0, n = picture.bits.size(); i < n; ++i)
        bits[i] = static_cast<std::uint8_t>(~bits[i]);
}

// Copies rows of rowSize bytes from data into the picture; the file's first
// row is the bottom one unless topDown.
void CopyRows(const std::uint8_t* data, bool topDown, Picture& picture)
{
    const std::uint64_t rowSize = picture.rowSize();
    for (std::uint32_t y = 0; y < picture.height(); ++y) {
        std::uint8_t* row = topDown ? picture.TopRow(y) : picture.Row(y);
        std::memcpy(row, data + y * rowSize, rowSize);
    }
}

std::uint32_t PixelAt(const std::uint8_t* row, std::uint32_t x, unsigned bitCount)
{
    return bitCount == 16 ? GetU16Le(row + 2 * std::size_t{x}) : GetU32Le(row + 4 * std::size_t{x});
}

// A bitmap whose alpha is 0 everywhere was written without alpha: it counts as opaque.
bool AnyAlpha(const BmpLayout& layout, const std::uint8_t* data, std::uint64_t fileRowSize)
{
    if (layout.alpha.mask == 0)
        return false;
    for (std::uint32_t y = 0; y < layout.cy; ++y) {
        const std::uint8_t* row = data + y * fileRowSize;
        for (std::uint32_t x = 0; x < layout.cx; ++x) {
            if (layout.alpha.Raw(PixelAt(row, x, layout.bitCount)) != 0)
                return true;
        }
    }
    return false;
}

// 16- and 32-bit rows into blue, green, red bytes, composited over white when
// the alpha channel is used: out = a·c + (1 − a)·255, rounded.
void UnpackMaskedRows(const BmpLayout& layout, const std::uint8_t* data, Picture& picture)
{
    const std::uint64_t fileRowSize = RowSize(layout.cx, layout.bitCount);
    const bool composite = AnyAlpha(layout, data, fileRowSize);
    const std::uint64_t alphaMax = layout.alpha.max;
    for (std::uint32_t y = 0; y < layout.cy; ++y) {
        const std::uint8_t* in = data + y * fileRowSize;
        std::uint8_t* out = layout.topDown ? picture.TopRow(y) : picture.Row(y);
        for (std::uint32_t x = 0; x < layout.cx; ++x, out += 3) {
            const std::uint32_t pixel = PixelAt(in, x, layout.bitCount);
            std::uint8_t levels[3] = {layout.blue.Level(pixel), layout.green.Level(pixel), layout.red.Level(pixel)};
            if (composite) {
                const std::uint64_t a = layout.alpha.Raw(pixel);
                for (std::uint8_t& c : levels)
                    c = static_cast<std::uint8_t>((a * c + (alphaMax - a) * 255 + alphaMax / 2) / alphaMax);
            }
            std::memcpy(out, levels, 3);
        }
    }
}

// Everything after the header: the size checks, the table and the rows.
DecodeResult DecodeLayout(ByteSpan bytes, const BmpLayout& layout)
{
    const char* name = layout.formatName;
    const bool masked = layout.coding == PixelCoding::Masked;
    const std::uint32_t pictureBits = masked ? 24 : layout.bitCount;
    ImageSize fileSize;
    if (!CheckImageSize(layout.cx, layout.cy, layout.bitCount, &fileSize) ||
        !CheckImageSize(layout.cx, layout.cy, pictureBits, nullptr))
        return RefuseAs(name, "image has no pixels or is too large");
    // A table longer than the depth needs is allowed; the first 2^depth entries are used.
    std::uint64_t usedColors = layout.colorCount;
    if (masked)
        usedColors = 0;
    else if (layout.bitCount <= 16)
        usedColors = std::min(usedColors, std::uint64_t{1} << layout.bitCount);
    const std::uint64_t tableEnd = layout.tableStart + layout.entryBytes * layout.colorCount;
    // Encoded data has no fixed size: it only has to start inside the file.
    const std::uint64_t dataBytes = layout.coding == PixelCoding::Rle ? 0 : fileSize.totalBytes;
    const std::int64_t pixelStart = PixelDataStart(layout.storedOffset, tableEnd, dataBytes, bytes.size());
    if (pixelStart < 0) {
        return RefuseAs(name, tableEnd > bytes.size() ? "colour table runs past the end of the file"
                                                      : "pixel data runs past the end of the file");
    }

    Picture picture;
    if (!MakePicture(layout.cx, layout.cy, pictureBits, static_cast<std::size_t>(usedColors), &picture))
        return RefuseAs(name, "out of memory");
    picture.header.cxResolution = layout.cxResolution;
    picture.header.cyResolution = layout.cyResolution;
    picture.header.cclrImportant = layout.importantIsCount ? static_cast<std::uint32_t>(usedColors) : layout.important;
    const std::uint8_t* table = bytes.data() + layout.tableStart;
    for (std::size_t i = 0; i < picture.colors.size(); ++i) {
        const std::uint8_t* entry = table + layout.entryBytes * i;
        picture.colors[i] = RGB2{entry[0], entry[1], entry[2], layout.entryBytes == 4 ? entry[3] : std::uint8_t{0}};
    }

    const std::uint8_t* data = bytes.data() + pixelStart;
    switch (layout.coding) {
    case PixelCoding::Plain:
        CopyRows(data, layout.topDown, picture);
        break;
    case PixelCoding::Rle:
        ExpandBmpRle(data, bytes.size() - static_cast<std::size_t>(pixelStart), layout.bitCount, layout.cx, layout.cy,
                     fileSize.rowSize, picture.bits.data());
        break;
    case PixelCoding::Masked:
        UnpackMaskedRows(layout, data, picture);
        break;
    }
    NormaliseOneBitPicture(picture);
    return Decoded(std::move(picture), name);
}

// Width and height of the 16- to 124-byte headers: signed, a negative height
// meaning rows stored top-down. False for an empty or negative width.
bool ReadSignedSize(const std::uint8_t* info, BmpLayout& layout)
{
    const auto width = static_cast<std::int32_t>(GetU32Le(info + 4));
    const auto height = static_cast<std::int32_t>(GetU32Le(info + 8));
    if (width <= 0 || height == 0)
        return false;
    layout.topDown = height < 0;
    layout.cx = static_cast<std::uint32_t>(width);
    layout.cy = static_cast<std::uint32_t>(layout.topDown ? -static_cast<std::int64_t>(height) : height);
    return true;
}

// The field at offset of a header of infoSize bytes; 0 when the header was cut before it.
std::uint32_t FieldOrZero(const std::uint8_t* info, std::uint32_t infoSize, std::uint32_t offset)
{
    return offset + 4 <= infoSize ? GetU32Le(info + offset) : 0;
}

// Run-length coding where the depth matches the scheme; false when it does not.
bool SetRunLength(BmpLayout& layout, std::uint32_t compression)
{
    const bool rle = (compression == 1 && layout.bitCount == 8) || (compression == 2 && layout.bitCount == 4);
    if (rle)
        layout.coding = PixelCoding::Rle;
    return rle;
}

DecodeResult DecodeOs2v1(ByteSpan bytes, const std::uint8_t* info, std::uint32_t storedOffset)
{
    // The colour count follows from where the pixel data starts: 3 bytes an entry.
    if (storedOffset < kOs2TableStart)
        return RefuseAs(kOs2Name, "pixel data offset inside the headers");
    BmpLayout layout;
    layout.formatName = kOs2Name;
    layout.cx = GetU16Le(info + 4);
    layout.cy = GetU16Le(info + 6);
    layout.bitCount = GetU16Le(info + 10);
    if (GetU16Le(info + 8) != 1)
        return RefuseAs(kOs2Name, "more than one plane");
    layout.colorCount = (storedOffset - kOs2TableStart) / 3;
    layout.entryBytes = 3;
    layout.tableStart = kOs2TableStart;
    layout.storedOffset = storedOffset;
    layout.importantIsCount = true;
    return DecodeLayout(bytes, layout);
}

DecodeResult DecodeOs2v2(ByteSpan bytes, const std::uint8_t* info, std::uint32_t infoSize, std::uint32_t storedOffset)
{
    BmpLayout layout;
    layout.formatName = kOs2Name;
    if (!ReadSignedSize(info, layout))
        return RefuseAs(kOs2Name, "image has no pixels or is too large");
    if (GetU16Le(info + 12) != 1)
        return RefuseAs(kOs2Name, "more than one plane");
    layout.bitCount = GetU16Le(info + 14);
    const std::uint32_t compression = FieldOrZero(info, infoSize, 16);
    if (compression == kOs2Huffman)
        return RefuseAs(kOs2Name, "OS/2 Huffman compression is not supported");
    if (compression == kOs2Rle24)
        return RefuseAs(kOs2Name, "RLE24 compression is not supported");
    if (compression != kBiRgb && !SetRunLength(layout, compression))
        return RefuseAs(kOs2Name, "unsupported compression");
    if (layout.coding == PixelCoding::Rle && layout.topDown)
        return RefuseAs(kOs2Name, "run-length data stored top-down");
    if (layout.bitCount != 1 && layout.bitCount != 4 && layout.bitCount != 8 && layout.bitCount != 24)
        return RefuseAs(kOs2Name, "unsupported depth");
    layout.cxResolution = FieldOrZero(info, infoSize, 24);
    layout.cyResolution = FieldOrZero(info, infoSize, 28);
    layout.colorCount = FieldOrZero(info, infoSize, 32);
    layout.important = FieldOrZero(info, infoSize, 36);
    if (layout.bitCount != 24 && layout.colorCount == 0)
        layout.colorCount = std::uint64_t{1} << layout.bitCount;
    layout.tableStart = kFileHeaderBytes + infoSize;
    layout.storedOffset = storedOffset;
    return DecodeLayout(bytes, layout);
}

}  // namespace

DecodeResult DecodeOs2Bmp(ByteSpan bytes)
{
    ByteSource source(bytes);
    const std::uint8_t* fileHeader = source.Take(kFileHeaderBytes);
    if (!fileHeader || fileHeader[0] != 'B' || fileHeader[1] != 'M')
        return Refuse("not a BMP file");
    const std::uint32_t storedOffset = GetU32Le(fileHeader + 10);
    std::uint32_t infoSize = 0;
    if (!source.U32Le(&infoSize))
        return RefuseAs(kOs2Name, "the file ends inside the header");
    if (infoSize != kOs2InfoHeaderBytes && !IsOs2v2HeaderSize(infoSize))
        return RefuseAs(kOs2Name, "unsupported info header size");
    source.Seek(kFileHeaderBytes);
    const std::uint8_t* info = source.Take(infoSize);
    if (!info)
        return RefuseAs(kOs2Name, "the file ends inside the header");
    if (infoSize == kOs2InfoHeaderBytes)
        return DecodeOs2v1(bytes, info, storedOffset);
    return DecodeOs2v2(bytes, info, infoSize, storedOffset);
}

DecodeResult DecodeWindowsBmp(ByteSpan bytes)
{
    ByteSource source(bytes);
    const std::uint8_t* fileHeader = source.Take(kFileHeaderBytes);
    if (!fileHeader || fileHeader[0] != 'B' || fileHeader[1] != 'M')
        return Refuse("not a BMP file");
    std::uint32_t infoSize = 0;
    if (!source.U32Le(&infoSize))
        return RefuseAs(kWindowsName, "the file ends inside the header");
    if (!IsWindowsHeaderSize(infoSize))
        return RefuseAs(kWindowsName, "unsupported info header size");
    source.Seek(kFileHeaderBytes);
    const std::uint8_t* info = source.Take(infoSize);
    if (!info)
        return RefuseAs(kWindowsName, "the file ends inside the header");

    BmpLayout layout;
    layout.storedOffset = GetU32Le(fileHeader + 10);
    if (!ReadSignedSize(info, layout))
        return RefuseAs(kWindowsName, "image has no pixels or is too large");
    if (GetU16Le(info + 12) != 1)
        return RefuseAs(kWindowsName, "more than one plane");
    layout.bitCount = GetU16Le(info + 14);
    const std::uint32_t compression = GetU32Le(info + 16);
    layout.cxResolution = GetU32Le(info + 24);
    layout.cyResolution = GetU32Le(info + 28);
    layout.colorCount = GetU32Le(info + 32);
    layout.important = GetU32Le(info + 36);
    layout.tableStart = kFileHeaderBytes + infoSize;

    const bool deep = layout.bitCount == 16 || layout.bitCount == 32;
    if (compression == kBiJpeg || compression == kBiPng)
        return RefuseAs(kWindowsName, "embedded JPEG or PNG is not supported");
    if (compression == kBiBitfields || compression == kBiAlphaBitfields) {
        if (!deep)
            return RefuseAs(kWindowsName, "unsupported compression");
        // After a 40-byte header the masks follow it (three, or four with
        // alpha); larger headers hold red, green, blue and from 56 bytes alpha.
        std::uint32_t masks[4] = {};
        unsigned maskCount = infoSize >= 56 ? 4 : 3;
        const std::uint8_t* maskBytes = info + 40;
        if (infoSize == 40) {
            maskCount = compression == kBiAlphaBitfields ? 4 : 3;
            maskBytes = source.Take(4 * maskCount);
            if (!maskBytes)
                return RefuseAs(kWindowsName, "the file ends inside the colour masks");
            layout.tableStart += 4 * maskCount;
        }
        for (unsigned i = 0; i < maskCount; ++i)
            masks[i] = GetU32Le(maskBytes + 4 * i);
        if (const char* fault = SetMasks(layout, masks))
            return RefuseAs(kWindowsName, fault);
    } else if (compression == kBiRgb && deep) {
        // 16 bits: 5-5-5; 32 bits: 8-8-8 and a fourth byte that means nothing.
        const std::uint32_t masks16[4] = {0x7C00, 0x03E0, 0x001F, 0};
        const std::uint32_t masks32[4] = {0xFF0000, 0xFF00, 0xFF, 0};
        SetMasks(layout, layout.bitCount == 16 ? masks16 : masks32);
    } else if (compression != kBiRgb && !SetRunLength(layout, compression)) {
        return RefuseAs(kWindowsName, "unsupported compression");
    }
    if (layout.coding == PixelCoding::Rle && layout.topDown)
        return RefuseAs(kWindowsName, "run-length data stored top-down");
    if (layout.coding == PixelCoding::Masked)
        layout.colorCount = GetU32Le(info + 32);  // a table for the screen's palette: skipped
    else if (layout.bitCount != 24 && layout.colorCount == 0)
        layout.colorCount = std::uint64_t{1} << std::min<unsigned>(layout.bitCount, 32);
    return DecodeLayout(bytes, layout);
}
