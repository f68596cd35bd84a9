// OS/2 1.x and Windows 3.x bitmap files. Both already hold bottom-up rows
// padded to 4 bytes, the layout of a picture, so plain pixel data is copied
// row by row and not converted.
#include <algorithm>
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
constexpr std::uint32_t kWinInfoHeaderBytes = 40;
constexpr std::uint32_t kWinTableStart = kFileHeaderBytes + kWinInfoHeaderBytes;  // 54

constexpr const char* kOs2Name = "OS/2 1.2 BMP";
constexpr const char* kWindowsName = "Windows BMP";

// A refusal after the signature matched: the format name goes with it.
DecodeResult RefuseAs(const char* formatName, const char* reason)
{
    DecodeResult result = Refuse(reason);
    result.formatName = formatName;
    return result;
}

// Colour entries a depth can index; deeper images may carry any table the file holds.
bool ColorCountFitsDepth(std::uint64_t count, std::uint32_t bitCount)
{
    return bitCount > 16 || count <= (std::uint64_t{1} << bitCount);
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

}  // namespace

DecodeResult DecodeOs2Bmp(ByteSpan bytes)
{
    ByteSource source(bytes);
    const std::uint8_t* fileHeader = source.Take(kFileHeaderBytes);
    if (!fileHeader || fileHeader[0] != 'B' || fileHeader[1] != 'M')
        return Refuse("not a BMP file");

    // The colour count follows from where the pixel data starts: 3 bytes an entry.
    const std::uint32_t storedOffset = GetU32Le(fileHeader + 10);
    if (storedOffset < kOs2TableStart)
        return RefuseAs(kOs2Name, "pixel data offset inside the headers");
    const std::uint32_t colorCount = (storedOffset - kOs2TableStart) / 3;

    const std::uint8_t* info = source.Take(kOs2InfoHeaderBytes);
    if (!info)
        return RefuseAs(kOs2Name, "the file ends inside the header");
    if (GetU32Le(info) != kOs2InfoHeaderBytes)
        return RefuseAs(kOs2Name, "unsupported info header size");
    const std::uint32_t cx = GetU16Le(info + 4);
    const std::uint32_t cy = GetU16Le(info + 6);
    const std::uint16_t planes = GetU16Le(info + 8);
    const std::uint16_t bitCount = GetU16Le(info + 10);
    if (planes != 1)
        return RefuseAs(kOs2Name, "more than one plane");

    ImageSize size;
    if (!CheckImageSize(cx, cy, bitCount, &size))
        return RefuseAs(kOs2Name, "image has no pixels or is too large");
    if (!ColorCountFitsDepth(colorCount, bitCount))
        return RefuseAs(kOs2Name, "colour table larger than the depth allows");
    const std::uint64_t tableEnd = kOs2TableStart + std::uint64_t{3} * colorCount;
    const std::int64_t pixelStart = PixelDataStart(storedOffset, tableEnd, size.totalBytes, bytes.size());
    if (pixelStart < 0)
        return RefuseAs(kOs2Name, "pixel data runs past the end of the file");

    Picture picture;
    if (!MakePicture(cx, cy, bitCount, colorCount, &picture))
        return RefuseAs(kOs2Name, "out of memory");
    picture.header.cclrImportant = colorCount;
    const std::uint8_t* table = source.Take(std::uint64_t{3} * colorCount);
    if (!table)
        return RefuseAs(kOs2Name, "colour table runs past the end of the file");
    for (std::uint32_t i = 0; i < colorCount; ++i) {
        const std::uint8_t* entry = table + std::size_t{3} * i;
        picture.colors[i] = RGB2{entry[0], entry[1], entry[2], 0};
    }
    CopyRows(bytes.data() + pixelStart, false, picture);
    NormaliseOneBitPicture(picture);
    return Decoded(std::move(picture), kOs2Name);
}

DecodeResult DecodeWindowsBmp(ByteSpan bytes)
{
    ByteSource source(bytes);
    const std::uint8_t* fileHeader = source.Take(kFileHeaderBytes);
    if (!fileHeader || fileHeader[0] != 'B' || fileHeader[1] != 'M')
        return Refuse("not a BMP file");
    const std::uint32_t storedOffset = GetU32Le(fileHeader + 10);

    const std::uint8_t* info = source.Take(kWinInfoHeaderBytes);
    if (!info)
        return RefuseAs(kWindowsName, "the file ends inside the header");
    if (GetU32Le(info) != kWinInfoHeaderBytes)
        return RefuseAs(kWindowsName, "unsupported info header size");

    // Width and height are signed; a negative height means rows stored top-down.
    const auto width = static_cast<std::int32_t>(GetU32Le(info + 4));
    const auto height = static_cast<std::int32_t>(GetU32Le(info + 8));
    if (width <= 0 || height == 0)
        return RefuseAs(kWindowsName, "image has no pixels or is too large");
    const bool topDown = height < 0;
    const auto cx = static_cast<std::uint32_t>(width);
    const auto cy = static_cast<std::uint32_t>(topDown ? -static_cast<std::int64_t>(height) : height);
    const std::uint16_t planes = GetU16Le(info + 12);
    const std::uint16_t bitCount = GetU16Le(info + 14);
    const std::uint32_t compression = GetU32Le(info + 16);
    std::uint64_t colorCount = GetU32Le(info + 32);
    if (planes != 1)
        return RefuseAs(kWindowsName, "more than one plane");
    // Run-length data is expanded on reading; a picture always holds plain rows.
    const bool runLength =
        (compression == kBmpRle8 && bitCount == 8) || (compression == kBmpRle4 && bitCount == 4);
    if (compression != 0 && !runLength)
        return RefuseAs(kWindowsName, "unsupported compression");
    if (runLength && topDown)
        return RefuseAs(kWindowsName, "run-length data stored top-down");

    ImageSize size;
    if (!CheckImageSize(cx, cy, bitCount, &size))
        return RefuseAs(kWindowsName, "image has no pixels or is too large");
    if (bitCount != 24 && colorCount == 0)
        colorCount = std::uint64_t{1} << bitCount;
    if (!ColorCountFitsDepth(colorCount, bitCount))
        return RefuseAs(kWindowsName, "colour table larger than the depth allows");
    const std::uint64_t tableEnd = kWinTableStart + 4 * colorCount;
    // Encoded data has no fixed size: it only has to start inside the file.
    const std::uint64_t dataBytes = runLength ? 0 : size.totalBytes;
    const std::int64_t pixelStart = PixelDataStart(storedOffset, tableEnd, dataBytes, bytes.size());
    if (pixelStart < 0) {
        return RefuseAs(kWindowsName, tableEnd > bytes.size() ? "colour table runs past the end of the file"
                                                              : "pixel data runs past the end of the file");
    }

    Picture picture;
    if (!MakePicture(cx, cy, bitCount, static_cast<std::size_t>(colorCount), &picture))
        return RefuseAs(kWindowsName, "out of memory");
    picture.header.cxResolution = GetU32Le(info + 24);
    picture.header.cyResolution = GetU32Le(info + 28);
    picture.header.cclrImportant = GetU32Le(info + 36);
    // The entries are stored as blue, green, red, reserved: the picture's own layout.
    const std::uint8_t* table = source.Take(4 * colorCount);
    if (!table)
        return RefuseAs(kWindowsName, "colour table runs past the end of the file");
    for (std::size_t i = 0; i < picture.colors.size(); ++i) {
        const std::uint8_t* entry = table + 4 * i;
        picture.colors[i] = RGB2{entry[0], entry[1], entry[2], entry[3]};
    }

    const std::uint8_t* data = bytes.data() + pixelStart;
    if (runLength) {
        ExpandBmpRle(data, bytes.size() - static_cast<std::size_t>(pixelStart), bitCount, cx, cy, size.rowSize,
                     picture.bits.data());
    } else {
        CopyRows(data, topDown, picture);
    }
    NormaliseOneBitPicture(picture);
    return Decoded(std::move(picture), kWindowsName);
}
