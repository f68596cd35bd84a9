// Sun Release 4.0 PM files: a 28-byte big-endian header behind the "VIEW"
// magic, then one plane of gray bytes, the top row first and no padding
// between rows. A comment may follow the rows; it is never read.
#include <cstdint>
#include <cstring>

#include "image/endian.h"
#include "image/image_limits.h"
#include "import/decoders.h"

namespace {

constexpr std::size_t kMagicBytes = 4;
constexpr std::size_t kHeaderBytes = 28;  // the magic and six 32-bit numbers
constexpr std::uint32_t kImportantColors = 64;
constexpr const char* kFormatName = "Sun PM";

DecodeResult RefuseSunPm(const char* reason)
{
    DecodeResult result = Refuse(reason);
    result.formatName = kFormatName;
    return result;
}

}  // namespace

DecodeResult DecodeSunPm(ByteSpan bytes)
{
    ByteSource source(bytes);
    const std::uint8_t* head = source.Take(kHeaderBytes);
    if (bytes.size() < kMagicBytes || std::memcmp(bytes.data(), "VIEW", kMagicBytes) != 0)
        return Refuse("not a Sun PM file");
    if (!head)
        return RefuseSunPm("the file ends inside the header");

    // The numbers at 4, 16, 20 and 24 (planes, depth, comment length) play no part.
    const std::uint32_t rows = GetU32Be(head + 8);
    const std::uint32_t columns = GetU32Be(head + 12);

    // Refuse before allocating: no pixels, an image over the limit, or more
    // pixel bytes than the file holds.
    ImageSize size;
    if (!CheckImageSize(columns, rows, 8, &size))
        return RefuseSunPm("image has no pixels or is too large");
    const std::uint8_t* pixels = source.Take(std::uint64_t{columns} * rows);
    if (!pixels)
        return RefuseSunPm("pixel data runs past the end of the file");

    Picture picture;
    if (!MakePicture(columns, rows, 8, 256, &picture))
        return RefuseSunPm("out of memory");
    picture.header.cclrImportant = kImportantColors;
    for (unsigned i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        picture.colors[i] = RGB2{v, v, v, 0};
    }
    // Each file row goes into the first cx bytes of its picture row, the top row first.
    for (std::uint32_t y = 0; y < rows; ++y)
        std::memcpy(picture.TopRow(y), pixels + std::size_t{y} * columns, columns);
    return Decoded(std::move(picture), kFormatName);
}
