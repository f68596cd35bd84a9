// GIF 87a and 89a files. Every image is decoded to its end so the walk stays
// in step with the blocks; only the first one is kept, as an 8-bit image with
// a 256-entry colour table.
#include "import/gif_reader.h"

#include <cstring>

#include "image/endian.h"
#include "image/image_limits.h"
#include "app/image_record.h"
#include "import/file_input.h"
#include "import/gif_decoder.h"
#include "import/readers.h"

namespace {

constexpr int kImageSeparator = 0x2C;
constexpr int kExtensionIntroducer = 0x21;
constexpr int kTrailer = 0x3B;
constexpr std::size_t kStreamBufferBytes = 1 << 16;

// An LZW code of at most 12 bits yields at most 4096 indices, and a byte of
// data holds at most 8 codes: an image needing more than that is a lie of the header.
constexpr std::uint64_t kMostIndicesPerDataByte = 8 * 4096;

// Reset for every file: colours a file does not give are black.
GifColorMap globalMap;

// The four passes of an interlaced image: first row and row step.
constexpr std::uint32_t kPassStart[4] = {0, 4, 2, 1};
constexpr std::uint32_t kPassStep[4] = {8, 8, 4, 2};

void SkipImageData(std::FILE* stream)
{
    std::uint8_t scratch[kGifBlockBufferBytes];
    while (GifNextSubBlock(stream, scratch) > 0) {
    }
}

// True when the rest of the file could hold the data of width × height indices.
bool DataCanFill(std::FILE* stream, std::uint32_t width, std::uint32_t height)
{
    const std::int64_t length = FileLength(stream);
    const long position = std::ftell(stream);
    if (length < 0 || position < 0)
        return true;  // not a regular file: the allocation limit alone guards it
    const std::uint64_t left = length > position ? static_cast<std::uint64_t>(length - position) : 0;
    return std::uint64_t{width} * height <= left * kMostIndicesPerDataByte + 4096;
}

bool BuildRecord(std::uint32_t width, std::uint32_t height, const GifColorMap& map, ImageSize* size)
{
    if (!CheckImageSize(width, height, 8, size))
        return false;
    BITMAPINFOHEADER2 header;
    header.cx = width;
    header.cy = height;
    header.cBitCount = 8;
    header.cbImage = static_cast<std::uint32_t>(size->totalBytes);
    header.cclrUsed = 256;
    image.imageHeader = NewHeader2(header);
    image.imageInfo = NewInfo2(header, 256);
    if (!image.imageHeader || !image.imageInfo)
        return false;
    for (int i = 0; i < 256; ++i)
        image.imageInfo->colors[i] = RGB2{map.blue[i], map.green[i], map.red[i], 0};
    // Zero-filled: rows the data never reaches stay index 0.
    return image.imageBits.Allocate(size->totalBytes);
}

// Fills the rows in file order (the four passes when interlaced) until the
// image is complete or the data ends.
void FillRows(std::FILE* stream, std::uint32_t width, std::uint32_t height, std::uint64_t rowSize, bool interlaced)
{
    std::uint8_t* const bottom = image.imageBits.data();
    std::uint32_t y = 0;
    int pass = 0;
    std::uint8_t* row = bottom + (height - 1 - y) * rowSize;
    for (;;) {
        // A whole row at a time: the same indices as one GifNextIndex call each.
        const std::uint32_t got = GifNextIndices(stream, row, width);
        if (got < width)
            return;
        if (!interlaced) {
            ++y;
        } else {
            y += kPassStep[pass];
            while (y >= height) {
                if (++pass == 4)
                    return;
                y = kPassStart[pass];
            }
        }
        if (y >= height)
            return;
        row = bottom + (height - 1 - y) * rowSize;
    }
}

void DrainIndices(std::FILE* stream)
{
    while (GifNextIndex(stream, false, 0) >= 0) {
    }
}

}  // namespace

void GifReadColorTable(std::FILE* stream, int count, GifColorMap& map)
{
    std::uint8_t entries[3 * 256];
    const std::size_t got = std::fread(entries, 3, static_cast<std::size_t>(count), stream);
    for (std::size_t i = 0; i < got; ++i) {
        map.red[i] = entries[3 * i];
        map.green[i] = entries[3 * i + 1];
        map.blue[i] = entries[3 * i + 2];
    }
}

void GifSkipExtension(std::FILE* stream, int /*label*/)
{
    // Graphic control, comment, plain text, application and unknown labels alike.
    SkipImageData(stream);
}

bool GifDecodeImage(std::FILE* stream, std::uint32_t width, std::uint32_t height, const GifColorMap& map,
                    bool interlaced, bool skip)
{
    const int codeSize = std::getc(stream);
    if (codeSize == EOF)
        return false;
    if (codeSize > kGifMaxInitialCodeSize) {
        // Its clear code would lie outside the tables: the image cannot be decoded.
        SkipImageData(stream);
        return false;
    }
    GifNextIndex(stream, true, codeSize);
    if (skip) {
        DrainIndices(stream);
        return false;
    }

    ImageSize size;
    if (width == 0 || height == 0 || !DataCanFill(stream, width, height) || !BuildRecord(width, height, map, &size))
        return false;
    FillRows(stream, width, height, size.rowSize, interlaced);
    // Read on to the end code, so the block walk resumes behind this image.
    DrainIndices(stream);
    return true;
}

int ReadGif(const std::string& path)
{
    UniqueFile file = OpenForReading(path);
    if (!file)
        return -1;
    std::FILE* stream = file.get();
    std::setvbuf(stream, nullptr, _IOFBF, kStreamBufferBytes);

    std::uint8_t header[6] = {};
    std::fread(header, 1, sizeof header, stream);
    image.formatName = std::memcmp(header + 3, "87a", 3) == 0 ? "GIF 87a" : "GIF 89a";

    globalMap = GifColorMap{};
    std::uint8_t screen[7];
    if (!ReadExactly(stream, screen, sizeof screen))
        return -1;
    if (screen[4] & 0x80)
        GifReadColorTable(stream, 2 << (screen[4] & 7), globalMap);

    int imageCount = 0;
    bool built = false;
    for (;;) {
        const int introducer = std::getc(stream);
        if (introducer == EOF || introducer == kTrailer)
            break;
        if (introducer == kExtensionIntroducer) {
            const int label = std::getc(stream);
            if (label == EOF)
                break;
            GifSkipExtension(stream, label);
        } else if (introducer == kImageSeparator) {
            ++imageCount;
            std::uint8_t descriptor[9];
            if (!ReadExactly(stream, descriptor, sizeof descriptor))
                break;
            // Left and top (bytes 0 to 3) place the image on the screen; they are not used.
            const std::uint32_t width = GetU16Le(descriptor + 4);
            const std::uint32_t height = GetU16Le(descriptor + 6);
            const std::uint8_t flags = descriptor[8];
            GifColorMap localMap;
            if (flags & 0x80)
                GifReadColorTable(stream, 2 << (flags & 7), localMap);
            const bool kept = GifDecodeImage(stream, width, height, (flags & 0x80) ? localMap : globalMap,
                                              (flags & 0x40) != 0, imageCount != 1);
            if (imageCount == 1 && !kept)
                return -1;
            built = built || kept;
        }
        // Any other byte between blocks is passed over.
    }
    return built ? 0 : -1;
}
