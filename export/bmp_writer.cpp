// Windows 3.x and OS/2 1.x bitmap files. Both hold bottom-up rows padded to
// 4 bytes, the layout of the record, so the pixel rows are written as they are.
#include <cstdint>
#include <vector>

#include "export/safe_output.h"
#include "export/writable_picture.h"
#include "export/writers.h"
#include "image/endian.h"

namespace {

constexpr std::uint32_t kFileHeaderBytes = 14;
constexpr std::uint32_t kWinInfoHeaderBytes = 40;
constexpr std::uint32_t kOs2InfoHeaderBytes = 12;
constexpr std::uint32_t kPixelsPerMetre = 3125;

// Colour entries a bitmap of this depth carries; -1 for a depth not written.
int TableEntries(std::uint32_t bitCount)
{
    switch (bitCount) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    case 24:
        return 0;
    default:
        return -1;
    }
}

// The header of the file and, for Windows, the info header; all but the table and pixels.
void PutFileHeader(std::uint8_t* out, std::uint32_t fileSize, std::uint32_t pixelOffset, std::uint32_t infoBytes)
{
    out[0] = 'B';
    out[1] = 'M';
    PutU32Le(out + 2, fileSize);
    PutU32Le(out + 6, 0);  // two reserved words (the OS/2 hot spot)
    PutU32Le(out + 10, pixelOffset);
    PutU32Le(out + 14, infoBytes);
}

// Writes the headers, the table (entryBytes 4 with a zero pad byte, or 3) and the rows.
int WriteBmp(const std::string& path, const std::vector<std::uint8_t>& headers, const PictureView& source, int entries,
             int entryBytes)
{
    std::vector<std::uint8_t> table(static_cast<std::size_t>(entries) * entryBytes);
    for (int i = 0; i < entries; ++i) {
        const RGB2 c = source.Color(static_cast<unsigned>(i));
        std::uint8_t* entry = table.data() + static_cast<std::size_t>(i) * entryBytes;
        entry[0] = c.bBlue;
        entry[1] = c.bGreen;
        entry[2] = c.bRed;
        if (entryBytes == 4)
            entry[3] = 0;
    }

    SafeOutput out;
    if (!out.Open(path))
        return kSaveCannotCreate;
    out.Write(headers.data(), headers.size());
    out.Write(table.data(), table.size());
    out.Write(source.bits, source.totalBytes);
    return out.Commit() ? kSaveOk : kSaveBadImageOrWrite;
}

}  // namespace

int WriteWindowsBmp(const PictureView& source, const std::string& path)
{
    if (!HasPicture(source))
        return kSaveBadImageOrWrite;
    const int entries = TableEntries(source.bitCount);
    if (entries < 0)
        return kSaveBadImageOrWrite;
    const std::uint64_t pixelOffset = kFileHeaderBytes + kWinInfoHeaderBytes + 4ull * entries;
    const std::uint64_t fileSize = pixelOffset + source.totalBytes;
    if (fileSize > UINT32_MAX)
        return kSaveBadImageOrWrite;

    const BITMAPINFOHEADER2& h = *source.header;
    std::vector<std::uint8_t> headers(kFileHeaderBytes + kWinInfoHeaderBytes);
    std::uint8_t* p = headers.data();
    PutFileHeader(p, static_cast<std::uint32_t>(fileSize), static_cast<std::uint32_t>(pixelOffset),
                  kWinInfoHeaderBytes);
    PutU32Le(p + 18, h.cx);
    PutU32Le(p + 22, h.cy);  // positive: rows bottom-up
    PutU16Le(p + 26, h.cPlanes);
    PutU16Le(p + 28, h.cBitCount);
    PutU32Le(p + 30, h.ulCompression);
    PutU32Le(p + 34, static_cast<std::uint32_t>(source.totalBytes));
    PutU32Le(p + 38, kPixelsPerMetre);
    PutU32Le(p + 42, kPixelsPerMetre);
    PutU32Le(p + 46, h.cclrUsed);
    PutU32Le(p + 50, h.cclrImportant);
    return WriteBmp(path, headers, source, entries, 4);
}

int WriteOs2Bmp(const PictureView& source, const std::string& path)
{
    if (!HasPicture(source))
        return kSaveBadImageOrWrite;
    const int entries = TableEntries(source.bitCount);
    // The info header holds 16-bit sizes: a larger image would be written as another picture.
    if (entries < 0 || source.cx > UINT16_MAX || source.cy > UINT16_MAX)
        return kSaveBadImageOrWrite;
    const std::uint64_t pixelOffset = kFileHeaderBytes + kOs2InfoHeaderBytes + 3ull * entries;
    const std::uint64_t fileSize = pixelOffset + source.totalBytes;
    if (fileSize > UINT32_MAX)
        return kSaveBadImageOrWrite;

    const BITMAPINFOHEADER2& h = *source.header;
    std::vector<std::uint8_t> headers(kFileHeaderBytes + kOs2InfoHeaderBytes);
    std::uint8_t* p = headers.data();
    PutFileHeader(p, static_cast<std::uint32_t>(fileSize), static_cast<std::uint32_t>(pixelOffset),
                  kOs2InfoHeaderBytes);
    PutU16Le(p + 18, static_cast<std::uint16_t>(h.cx));
    PutU16Le(p + 20, static_cast<std::uint16_t>(h.cy));
    PutU16Le(p + 22, h.cPlanes);
    PutU16Le(p + 24, h.cBitCount);
    return WriteBmp(path, headers, source, entries, 3);
}
