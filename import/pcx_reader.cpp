// ZSoft PCX files of 1 bit in 1 to 4 planes, or 2, 4 or 8 bits in one plane.
// The run-length data of the whole image is decoded first, then each scan
// line becomes one colour index per pixel and is packed into a 1-, 4- or
// 8-bit row of the record.
#include "import/pcx_reader.h"

#include <cstring>
#include <cstdio>
#include <new>
#include <vector>

#include "image/image_limits.h"
#include "app/image_record.h"
#include "import/converter_fail.h"
#include "import/file_input.h"
#include "import/readers.h"

namespace {

constexpr std::size_t kInputBufferBytes = 1 << 16;
constexpr int kManufacturer = 10;
constexpr int kRunLengthEncoding = 1;
constexpr long kImageDataOffset = 128;
constexpr int kPaletteSignature = 12;
// A run is two bytes of the file and writes at most 63 bytes.
constexpr std::uint64_t kLongestRun = 63;

struct PcxHeader {
    int bitsPerPixel = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t palette[48] = {};
    int planes = 0;
    std::uint32_t bytesPerLine = 0;
};

int ReadHeader(PcxStream& stream, PcxHeader& header)
{
    const int manufacturer = PcxNextByte(stream);
    if (manufacturer < 0)
        return -1;
    if (manufacturer != kManufacturer)
        return PcxFail(stream, "The file is not a PCX file");
    if (PcxNextByte(stream) < 0)  // version: any
        return -1;
    const int encoding = PcxNextByte(stream);
    if (encoding < 0)
        return -1;
    if (encoding != kRunLengthEncoding)
        return PcxFail(stream, "The file has unknown encoding scheme");

    header.bitsPerPixel = PcxNextByte(stream);
    const int xMin = PcxNextWord(stream);
    const int yMin = PcxNextWord(stream);
    const int xMax = PcxNextWord(stream);
    const int yMax = PcxNextWord(stream);
    if (header.bitsPerPixel < 0 || xMin < 0 || yMin < 0 || xMax < 0 || yMax < 0)
        return -1;
    image.formatName = "PCX";
    if (xMax < xMin || yMax < yMin)
        return PcxFail(stream, "image has no pixels");
    header.width = static_cast<std::uint32_t>(xMax - xMin + 1);
    header.height = static_cast<std::uint32_t>(yMax - yMin + 1);

    if (PcxNextWord(stream) < 0 || PcxNextWord(stream) < 0)  // resolution: not used
        return -1;
    for (std::uint8_t& value : header.palette) {
        const int c = PcxNextByte(stream);
        if (c < 0)
            return -1;
        value = static_cast<std::uint8_t>(c);
    }
    if (PcxNextByte(stream) < 0)  // reserved
        return -1;
    header.planes = PcxNextByte(stream);
    const int bytesPerLine = PcxNextWord(stream);
    if (header.planes < 0 || bytesPerLine < 0 || PcxNextWord(stream) < 0)  // palette information: not used
        return -1;
    header.bytesPerLine = static_cast<std::uint32_t>(bytesPerLine);
    return 0;
}

// Refuses the forms the reader cannot show, with the message for each.
int CheckForm(PcxStream& stream, const PcxHeader& header)
{
    const int b = header.bitsPerPixel;
    const int p = header.planes;
    if (b == 1 && p > 4)
        return PcxFail(stream, "can't handle image with more than 4 planes");
    if (b != 1 && b != 2 && b != 4 && b != 8) {
        char message[80];
        std::snprintf(message, sizeof message, "can't handle %d bits per pixel image with %d planes", b, p);
        return PcxFail(stream, message);
    }
    if (b != 1 && p != 1) {
        char message[80];
        std::snprintf(message, sizeof message, "can't handle %d bits per pixel image with %d planes", b, p);
        return PcxFail(stream, message);
    }
    if (p == 0)
        return PcxFail(stream, "can't handle image with no planes");
    // A scan line must hold an index for every pixel of the width.
    const std::uint64_t indicesPerLine = std::uint64_t{8} * header.bytesPerLine / static_cast<std::uint64_t>(b);
    if (indicesPerLine < header.width)
        return PcxFail(stream, "bytes per line too few for the image width");
    return 0;
}

int DepthOf(const PcxHeader& header)
{
    if (header.bitsPerPixel == 8)
        return 8;
    if (header.bitsPerPixel == 1 && header.planes == 1)
        return 1;
    return 4;
}

// The run-length data cannot expand beyond 63 bytes for every two bytes left in the file.
bool FileCanHold(std::FILE* file, std::uint64_t decodedBytes)
{
    const std::int64_t length = FileLength(file);
    if (length < 0)
        return true;  // not a regular file: the size limit alone guards it
    const std::uint64_t left = length > kImageDataOffset ? static_cast<std::uint64_t>(length - kImageDataOffset) : 0;
    return decodedBytes <= (left / 2) * kLongestRun + left % 2;
}

void FillColorTable(const PcxHeader& header, const std::uint8_t* bigPalette, std::vector<RGB2>& colors)
{
    if (DepthOf(header) == 1) {
        // The program's own 1-bit table: a set bit is black.
        colors[0] = RGB2{255, 255, 255, 0};
        colors[1] = RGB2{0, 0, 0, 0};
        return;
    }
    const std::uint8_t* palette = header.bitsPerPixel == 8 ? bigPalette : header.palette;
    for (std::size_t i = 0; i < colors.size(); ++i)
        colors[i] = RGB2{palette[3 * i + 2], palette[3 * i + 1], palette[3 * i], 0};
}

std::size_t ColorCountOf(const PcxHeader& header)
{
    if (header.bitsPerPixel == 8)
        return 256;
    if (header.bitsPerPixel == 1)
        return std::size_t{1} << header.planes;  // 2, 4, 8 or 16
    return 16;
}

// Packs the indices of scan line y (0 at the top) into its memory row.
void StoreLine(const std::uint8_t* indices, std::uint32_t width, int depth, std::uint8_t* row)
{
    switch (depth) {
    case 1:
        // The byte starts as 0xFF; a file bit 1 becomes a clear (white) bit.
        for (std::uint32_t x = 0; x < width; ++x) {
            if (indices[x] == 1)
                row[x / 8] = static_cast<std::uint8_t>(row[x / 8] & ~(0x80u >> (x % 8)));
        }
        break;
    case 4:
        for (std::uint32_t x = 0; x < width; ++x)
            row[x / 2] = static_cast<std::uint8_t>(row[x / 2] | (indices[x] << ((x % 2 == 0) ? 4 : 0)));
        break;
    default:
        std::memcpy(row, indices, width);
        break;
    }
}

}  // namespace

PcxStream::~PcxStream()
{
    if (file)
        std::fclose(file);
}

int PcxFail(PcxStream& stream, const char* message)
{
    std::FILE* file = stream.file;
    stream.file = nullptr;
    return ConverterFail(message, file);
}

int PcxRefill(PcxStream& stream)
{
    if (!stream.file)
        return -1;
    stream.position = 0;
    stream.end = std::fread(stream.buffer.get(), 1, kInputBufferBytes, stream.file);
    if (stream.end == 0)
        return PcxFail(stream, "unexpected end of file");
    return stream.buffer[stream.position++];
}

int PcxNextWord(PcxStream& stream)
{
    const int low = PcxNextByte(stream);
    if (low < 0)
        return -1;
    const int high = PcxNextByte(stream);
    if (high < 0)
        return -1;
    return low | (high << 8);
}

int PcxExpandRle(PcxStream& stream, std::uint8_t* buffer, std::uint32_t bytesPerLine, std::uint32_t planes,
                 std::uint32_t height)
{
    std::uint64_t remaining = std::uint64_t{bytesPerLine} * planes * height;
    std::uint8_t* out = buffer;
    while (remaining > 0) {
        const int c = PcxNextByte(stream);
        if (c < 0)
            return -1;
        if ((c & 0xC0) != 0xC0) {
            *out++ = static_cast<std::uint8_t>(c);
            --remaining;
            continue;
        }
        // A run: the low six bits count the copies of the next byte. Runs may
        // cross planes and scan lines, never the end of the image.
        const unsigned count = static_cast<unsigned>(c) & 0x3F;
        const int value = PcxNextByte(stream);
        if (value < 0)
            return -1;
        if (count > remaining) {
            char message[96];
            std::snprintf(message, sizeof message, "repeat count spans end of image, count = %u, nbytes = %llu",
                          count, static_cast<unsigned long long>(remaining));
            return PcxFail(stream, message);
        }
        std::memset(out, value, count);
        out += count;
        remaining -= count;
    }
    return 0;
}

void PcxUnpackIndices(std::uint8_t* indices, const std::uint8_t* line, std::uint32_t bytesPerLine,
                      int bitsPerPixel)
{
    const int perByte = 8 / bitsPerPixel;
    const unsigned mask = (1u << bitsPerPixel) - 1;
    for (std::uint32_t i = 0; i < bytesPerLine; ++i) {
        const unsigned byte = line[i];
        for (int field = perByte - 1; field >= 0; --field)
            *indices++ = static_cast<std::uint8_t>((byte >> (field * bitsPerPixel)) & mask);
    }
}

void PcxPlanesToIndices(std::uint8_t* indices, const std::uint8_t* line, std::uint32_t bytesPerLine, int planes)
{
    std::memset(indices, 0, std::size_t{8} * bytesPerLine);
    for (int plane = 0; plane < planes; ++plane) {
        const std::uint8_t* bytes = line + std::size_t{bytesPerLine} * plane;
        const auto bit = static_cast<std::uint8_t>(1u << plane);
        for (std::uint32_t i = 0; i < bytesPerLine; ++i) {
            for (int b = 0; b < 8; ++b) {
                if (bytes[i] & (0x80u >> b))
                    indices[8 * i + b] = static_cast<std::uint8_t>(indices[8 * i + b] | bit);
            }
        }
    }
}

int ReadPcx(const std::string& path)
{
    PcxStream stream;
    stream.file = std::fopen(path.c_str(), "rb");
    if (!stream.file)
        return -1;
    stream.buffer.reset(new (std::nothrow) std::uint8_t[kInputBufferBytes]);
    if (!stream.buffer)
        return PcxFail(stream, "out of memory");

    PcxHeader header;
    if (ReadHeader(stream, header) < 0 || CheckForm(stream, header) < 0)
        return -1;
    const int depth = DepthOf(header);

    // The image data starts behind the 128-byte header.
    if (std::fseek(stream.file, kImageDataOffset, SEEK_SET) != 0)
        return PcxFail(stream, "unexpected end of file");
    stream.position = stream.end = 0;

    ImageSize size;
    const std::uint64_t lineBytes = std::uint64_t{header.bytesPerLine} * static_cast<std::uint64_t>(header.planes);
    const std::uint64_t decodedBytes = lineBytes * header.height;
    if (!CheckImageSize(header.width, header.height, static_cast<std::uint32_t>(depth), &size) ||
        decodedBytes > ImageByteLimit())
        return PcxFail(stream, "image too large");
    if (!FileCanHold(stream.file, decodedBytes))
        return PcxFail(stream, "unexpected end of file");
    std::unique_ptr<std::uint8_t[]> decoded(new (std::nothrow) std::uint8_t[decodedBytes]);
    if (!decoded)
        return PcxFail(stream, "out of memory");
    if (PcxExpandRle(stream, decoded.get(), header.bytesPerLine, static_cast<std::uint32_t>(header.planes),
                     header.height) < 0)
        return -1;

    // Eight-bit images carry their 256 colours right behind the image data.
    std::uint8_t bigPalette[768] = {};
    if (header.bitsPerPixel == 8) {
        const int signature = PcxNextByte(stream);
        if (signature < 0)
            return -1;
        if (signature != kPaletteSignature)
            return PcxFail(stream, "bad color map signature");
        for (std::uint8_t& value : bigPalette) {
            const int c = PcxNextByte(stream);
            if (c < 0)
                return -1;
            value = static_cast<std::uint8_t>(c);
        }
    }

    const std::uint64_t indexCount = header.planes == 1
                                         ? std::uint64_t{8} * header.bytesPerLine / header.bitsPerPixel
                                         : std::uint64_t{8} * header.bytesPerLine;
    std::unique_ptr<std::uint8_t[]> indices(new (std::nothrow) std::uint8_t[indexCount]);
    if (!indices)
        return PcxFail(stream, "out of memory");

    BITMAPINFOHEADER2 bitmap;
    bitmap.cx = header.width;
    bitmap.cy = header.height;
    bitmap.cBitCount = static_cast<std::uint16_t>(depth);
    bitmap.cbImage = static_cast<std::uint32_t>(size.totalBytes);
    bitmap.cclrUsed = static_cast<std::uint32_t>(ColorCountOf(header));
    image.imageHeader = NewHeader2(bitmap);
    image.imageInfo = NewInfo2(bitmap, bitmap.cclrUsed);
    if (!image.imageHeader || !image.imageInfo || !image.imageBits.Allocate(size.totalBytes))
        return PcxFail(stream, "out of memory");
    FillColorTable(header, bigPalette, image.imageInfo->colors);
    if (depth == 1)
        std::memset(image.imageBits.data(), 0xFF, image.imageBits.size());

    // One plane of one bit: the bytes are the picture's, inverted (a file
    // bit 1 is white); what StoreLine does a pixel at a time, a byte at a time.
    const bool bytewise = header.planes == 1 && header.bitsPerPixel == 1 &&
                          std::uint64_t{8} * header.bytesPerLine >= header.width;
    for (std::uint32_t y = 0; y < header.height; ++y) {
        const std::uint8_t* line = decoded.get() + y * lineBytes;
        if (bytewise) {
            std::uint8_t* row = image.imageBits.data() + (header.height - 1 - y) * size.rowSize;
            const std::uint32_t whole = header.width / 8;
            for (std::uint32_t i = 0; i < whole; ++i)
                row[i] = static_cast<std::uint8_t>(~line[i]);
            if (const unsigned rest = header.width % 8; rest != 0) {
                const unsigned used = 0xFFu << (8 - rest) & 0xFFu;
                row[whole] = static_cast<std::uint8_t>(~(line[whole] & used));
            }
            continue;
        }
        if (header.planes == 1)
            PcxUnpackIndices(indices.get(), line, header.bytesPerLine, header.bitsPerPixel);
        else
            PcxPlanesToIndices(indices.get(), line, header.bytesPerLine, header.planes);
        StoreLine(indices.get(), header.width, depth, image.imageBits.data() + (header.height - 1 - y) * size.rowSize);
    }
    return 0;
}
