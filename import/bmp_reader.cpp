// OS/2 1.x and Windows 3.x bitmap files. Both already hold bottom-up rows
// padded to 4 bytes, the layout of the record, so the pixel data is read in
// one piece and not converted.
#include <algorithm>
#include <new>
#include <cstring>
#include <utility>
#include <vector>

#include "image/endian.h"
#include "image/image_limits.h"
#include "app/image_record.h"
#include "import/bmp_rle.h"
#include "import/file_input.h"
#include "import/readers.h"

namespace {

constexpr std::uint32_t kOs2FileHeaderBytes = 14;
constexpr std::uint32_t kOs2InfoHeaderBytes = 12;
constexpr std::uint32_t kOs2TableStart = kOs2FileHeaderBytes + kOs2InfoHeaderBytes;  // 26
constexpr std::uint32_t kWinFileHeaderBytes = 14;
constexpr std::uint32_t kWinInfoHeaderBytes = 40;
constexpr std::uint32_t kWinTableStart = kWinFileHeaderBytes + kWinInfoHeaderBytes;  // 54

// Colour entries a depth can index; deeper images may carry any table the file holds.
bool ColorCountFitsDepth(std::uint64_t count, std::uint32_t bitCount)
{
    return bitCount > 16 || count <= (std::uint64_t{1} << bitCount);
}

// Where the pixel data starts: at the stored offset when the writer put it
// behind the colour table and the whole data lies inside the file, else right
// behind the table. -1 when the data does not fit in the file either way.
std::int64_t PixelDataStart(std::uint64_t storedOffset, std::uint64_t tableEnd, std::uint64_t dataBytes,
                            std::int64_t fileLength)
{
    const auto length = static_cast<std::uint64_t>(fileLength);
    if (storedOffset >= tableEnd && storedOffset <= length && dataBytes <= length - storedOffset)
        return static_cast<std::int64_t>(storedOffset);
    if (tableEnd <= length && dataBytes <= length - tableEnd)
        return static_cast<std::int64_t>(tableEnd);
    return -1;
}

bool SkipTo(std::FILE* file, std::int64_t position)
{
    return std::fseek(file, static_cast<long>(position), SEEK_SET) == 0;
}

// Puts rows stored top-down into the record's bottom-up order.
void FlipRows(PixelBuffer& bits, std::uint64_t rowSize, std::uint32_t rows)
{
    std::vector<std::uint8_t> spare(rowSize);
    for (std::uint32_t top = 0, bottom = rows - 1; top < bottom; ++top, --bottom) {
        std::uint8_t* a = bits.data() + top * rowSize;
        std::uint8_t* b = bits.data() + bottom * rowSize;
        std::memcpy(spare.data(), a, rowSize);
        std::memcpy(a, b, rowSize);
        std::memcpy(b, spare.data(), rowSize);
    }
}

// The program holds 1-bit images with entry 0 white and entry 1 black, so a
// set bit is black everywhere. A file with the dark colour first is turned
// round: every bit inverted and the two entries swapped, the same picture.
void NormaliseOneBitImage()
{
    if (image.imageHeader->cBitCount != 1 || image.imageInfo->colors.size() < 2)
        return;
    auto& colors = image.imageInfo->colors;
    if (Luma100(colors[0]) >= Luma100(colors[1]))
        return;
    std::swap(colors[0], colors[1]);
    std::uint8_t* bits = image.imageBits.data();
    for (std::size_t i = 0, n = image.imageBits.size(); i < n; ++i)
        bits[i] = static_cast<std::uint8_t>(~bits[i]);
}

// Allocates the pixel rows and reads them.
bool ReadPixelRows(std::FILE* file, std::int64_t start, std::uint64_t size)
{
    if (!image.imageBits.Allocate(size))
        return false;
    return SkipTo(file, start) && ReadExactly(file, image.imageBits.data(), image.imageBits.size());
}

// Allocates the pixel rows and expands the run-length data that fills the rest of the file.
bool ReadEncodedRows(std::FILE* file, std::int64_t start, std::int64_t fileLength, const ImageSize& size)
{
    const BITMAPINFOHEADER2& header = *image.imageHeader;
    if (!image.imageBits.Allocate(size.totalBytes) || !SkipTo(file, start))
        return false;
    std::vector<std::uint8_t> encoded;
    try {
        encoded.resize(static_cast<std::size_t>(fileLength - start));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!ReadExactly(file, encoded.data(), encoded.size()))
        return false;
    ExpandBmpRle(encoded.data(), encoded.size(), header.cBitCount, header.cx, header.cy, size.rowSize,
                 image.imageBits.data());
    return true;
}

}  // namespace

int ReadOs2Bmp(const std::string& path)
{
    image.imageHeader = NewHeader2();
    if (!image.imageHeader)
        return -1;
    UniqueFile file = OpenForReading(path);
    if (!file)
        return -1;

    std::uint8_t fileHeader[kOs2FileHeaderBytes];
    if (!ReadExactly(file.get(), fileHeader, sizeof fileHeader) || fileHeader[0] != 'B' || fileHeader[1] != 'M')
        return -1;
    image.formatName = "OS/2 1.2 BMP";

    // The colour count follows from where the pixel data starts: 3 bytes an entry.
    const std::uint32_t storedOffset = GetU32Le(fileHeader + 10);
    if (storedOffset < kOs2TableStart)
        return -1;
    const std::uint32_t colorCount = (storedOffset - kOs2TableStart) / 3;

    std::uint8_t info[kOs2InfoHeaderBytes];
    if (!ReadExactly(file.get(), info, sizeof info) || GetU32Le(info) != kOs2InfoHeaderBytes)
        return -1;

    BITMAPINFOHEADER2& header = *image.imageHeader;
    header.cx = GetU16Le(info + 4);
    header.cy = GetU16Le(info + 6);
    header.cPlanes = GetU16Le(info + 8);
    header.cBitCount = GetU16Le(info + 10);
    if (header.cPlanes != 1)
        return -1;

    ImageSize size;
    const std::int64_t fileLength = FileLength(file.get());
    if (!CheckImageSize(header.cx, header.cy, header.cBitCount, &size) || fileLength < 0 ||
        !ColorCountFitsDepth(colorCount, header.cBitCount))
        return -1;
    const std::uint64_t tableEnd = kOs2TableStart + std::uint64_t{3} * colorCount;
    const std::int64_t pixelStart = PixelDataStart(storedOffset, tableEnd, size.totalBytes, fileLength);
    if (pixelStart < 0)
        return -1;
    header.cbImage = static_cast<std::uint32_t>(size.totalBytes);
    header.cclrUsed = colorCount;
    header.cclrImportant = colorCount;

    image.imageInfo = NewInfo2(header, colorCount);
    if (!image.imageInfo)
        return -1;
    std::vector<std::uint8_t> table(std::size_t{3} * colorCount);
    if (!ReadExactly(file.get(), table.data(), table.size()))
        return -1;
    for (std::uint32_t i = 0; i < colorCount; ++i) {
        const std::uint8_t* entry = &table[std::size_t{3} * i];
        image.imageInfo->colors[i] = RGB2{entry[0], entry[1], entry[2], 0};
    }

    if (!ReadPixelRows(file.get(), pixelStart, size.totalBytes))
        return -1;
    NormaliseOneBitImage();
    return 0;
}

int ReadWindowsBmp(const std::string& path)
{
    image.imageHeader = NewHeader2();
    if (!image.imageHeader)
        return -1;
    UniqueFile file = OpenForReading(path);
    if (!file)
        return -1;

    std::uint8_t fileHeader[kWinFileHeaderBytes];
    if (!ReadExactly(file.get(), fileHeader, sizeof fileHeader) || fileHeader[0] != 'B' || fileHeader[1] != 'M')
        return -1;
    image.formatName = "Windows BMP";
    const std::uint32_t storedOffset = GetU32Le(fileHeader + 10);

    std::uint8_t info[kWinInfoHeaderBytes];
    if (!ReadExactly(file.get(), info, sizeof info) || GetU32Le(info) != kWinInfoHeaderBytes)
        return -1;

    // Width and height are signed; a negative height means rows stored top-down.
    const auto width = static_cast<std::int32_t>(GetU32Le(info + 4));
    const auto height = static_cast<std::int32_t>(GetU32Le(info + 8));
    if (width <= 0 || height == 0)
        return -1;
    const bool topDown = height < 0;

    BITMAPINFOHEADER2& header = *image.imageHeader;
    header.cx = static_cast<std::uint32_t>(width);
    header.cy = topDown ? static_cast<std::uint32_t>(-static_cast<std::int64_t>(height))
                        : static_cast<std::uint32_t>(height);
    header.cPlanes = GetU16Le(info + 12);
    header.cBitCount = GetU16Le(info + 14);
    header.ulCompression = GetU32Le(info + 16);
    header.cxResolution = GetU32Le(info + 24);
    header.cyResolution = GetU32Le(info + 28);
    std::uint64_t colorCount = GetU32Le(info + 32);
    header.cclrImportant = GetU32Le(info + 36);
    if (header.cPlanes != 1)
        return -1;
    // Run-length data is expanded on reading; the record always holds plain rows.
    const bool runLength = (header.ulCompression == kBmpRle8 && header.cBitCount == 8) ||
                           (header.ulCompression == kBmpRle4 && header.cBitCount == 4);
    if ((header.ulCompression != 0 && !runLength) || (runLength && topDown))
        return -1;

    ImageSize size;
    if (!CheckImageSize(header.cx, header.cy, header.cBitCount, &size))
        return -1;
    if (header.cBitCount != 24 && colorCount == 0)
        colorCount = std::uint64_t{1} << header.cBitCount;
    const std::int64_t fileLength = FileLength(file.get());
    if (fileLength < 0 || !ColorCountFitsDepth(colorCount, header.cBitCount))
        return -1;
    const std::uint64_t tableEnd = kWinTableStart + 4 * colorCount;
    // Encoded data has no fixed size: it only has to start inside the file.
    const std::uint64_t dataBytes = runLength ? 0 : size.totalBytes;
    const std::int64_t pixelStart = PixelDataStart(storedOffset, tableEnd, dataBytes, fileLength);
    if (pixelStart < 0)
        return -1;
    header.ulCompression = 0;
    header.cbImage = static_cast<std::uint32_t>(size.totalBytes);
    header.cclrUsed = static_cast<std::uint32_t>(colorCount);

    image.imageInfo = NewInfo2(header, header.cclrUsed);
    if (!image.imageInfo)
        return -1;
    // The entries are stored as blue, green, red, reserved: the record's own layout.
    std::vector<std::uint8_t> table(4 * image.imageInfo->colors.size());
    if (!ReadExactly(file.get(), table.data(), table.size()))
        return -1;
    for (std::size_t i = 0; i < image.imageInfo->colors.size(); ++i) {
        const std::uint8_t* entry = &table[4 * i];
        image.imageInfo->colors[i] = RGB2{entry[0], entry[1], entry[2], entry[3]};
    }

    const bool rowsRead = runLength ? ReadEncodedRows(file.get(), pixelStart, fileLength, size)
                                    : ReadPixelRows(file.get(), pixelStart, size.totalBytes);
    if (!rowsRead)
        return -1;
    if (topDown)
        FlipRows(image.imageBits, size.rowSize, header.cy);
    NormaliseOneBitImage();
    return 0;
}
