// Sun Release 4.0 PM files: a 28-byte big-endian header behind the "VIEW"
// magic, then one plane of gray bytes, the top row first and no padding
// between rows. A comment may follow the rows; it is never read.
#include <cstdint>
#include <cstring>

#include "image/endian.h"
#include "image/image_limits.h"
#include "app/image_record.h"
#include "import/file_input.h"
#include "import/readers.h"

namespace {

constexpr std::size_t kMagicBytes = 4;
constexpr std::size_t kHeaderBytes = 28;  // the magic and six 32-bit numbers
constexpr std::uint32_t kImportantColors = 64;

}  // namespace

int ReadSunPm(const std::string& path)
{
    image.imageHeader = NewHeader2();
    if (!image.imageHeader)
        return -1;
    UniqueFile file = OpenForReading(path);
    if (!file)
        return -1;

    std::uint8_t head[kHeaderBytes];
    if (!ReadExactly(file.get(), head, kMagicBytes) || std::memcmp(head, "VIEW", kMagicBytes) != 0)
        return -1;
    image.formatName = "Sun PM";
    if (!ReadExactly(file.get(), head + kMagicBytes, kHeaderBytes - kMagicBytes))
        return -1;

    // The numbers at 4, 16, 20 and 24 (planes, depth, comment length) play no part.
    const std::uint32_t rows = GetU32Be(head + 8);
    const std::uint32_t columns = GetU32Be(head + 12);

    // Refuse before allocating: no pixels, an image over the limit, or more
    // pixel bytes than the file holds.
    ImageSize size;
    const std::int64_t fileLength = FileLength(file.get());
    if (!CheckImageSize(columns, rows, 8, &size) || fileLength < static_cast<std::int64_t>(kHeaderBytes) ||
        std::uint64_t{columns} * rows > static_cast<std::uint64_t>(fileLength) - kHeaderBytes)
        return -1;

    BITMAPINFOHEADER2& header = *image.imageHeader;
    header.cx = columns;
    header.cy = rows;
    header.cBitCount = 8;
    header.cbImage = static_cast<std::uint32_t>(size.totalBytes);
    header.cclrUsed = 256;
    header.cclrImportant = kImportantColors;
    image.imageInfo = NewInfo2(header, 256);
    if (!image.imageInfo)
        return -1;
    for (unsigned i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        image.imageInfo->colors[i] = RGB2{v, v, v, 0};
    }
    if (!image.imageBits.Allocate(size.totalBytes))
        return -1;

    // Each file row goes straight into the first cx bytes of its memory row,
    // the top row first. A short row is noted and the rest still attempted.
    bool failed = false;
    for (std::uint32_t row = rows; row-- > 0;) {
        if (!ReadExactly(file.get(), image.imageBits.data() + row * size.rowSize, columns))
            failed = true;
    }
    return failed ? -1 : 0;
}
