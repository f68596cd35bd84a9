/*
 * Finds the orientation tag in an Exif block's first IFD. It reads the byte order from the TIFF
 * header, then walks the 12-byte entries until the tag appears. Any short read, bad header or
 * out-of-range value yields 1.
 */
#include "import/exif_orientation.h"

#include <cstring>

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kTypeShort = 3;
constexpr std::size_t kIfdEntryBytes = 12;

}  // namespace

int ExifOrientation(ByteSpan app1)
{
    // "Exif\0\0", then a TIFF header whose offsets count from its first byte.
    if (app1.size() < 6 || std::memcmp(app1.data(), "Exif\0\0", 6) != 0)
        return 1;
    return ExifBlockOrientation(app1.subspan(6));
}

int ExifBlockOrientation(ByteSpan tiffBlock)
{
    ByteSource tiff(tiffBlock);
    const std::uint8_t* order = tiff.Take(2);
    if (!order || order[0] != order[1] || (order[0] != 'I' && order[0] != 'M'))
        return 1;
    const bool little = order[0] == 'I';
    auto u16 = [&](std::uint16_t* value) { return little ? tiff.U16Le(value) : tiff.U16Be(value); };
    auto u32 = [&](std::uint32_t* value) { return little ? tiff.U32Le(value) : tiff.U32Be(value); };

    std::uint16_t magic = 0;
    std::uint32_t ifdOffset = 0;
    std::uint16_t entries = 0;
    if (!u16(&magic) || magic != 42 || !u32(&ifdOffset) || !tiff.Seek(ifdOffset) || !u16(&entries))
        return 1;
    for (std::uint16_t i = 0; i < entries; ++i) {
        const std::size_t entryStart = tiff.position();
        std::uint16_t tag = 0;
        std::uint16_t type = 0;
        std::uint32_t count = 0;
        std::uint16_t value = 0;
        // A SHORT value sits in the first two bytes of the four-byte value field, so one u16 read
        // suffices.
        if (!u16(&tag) || !u16(&type) || !u32(&count) || !u16(&value))
            return 1;
        if (tag == kOrientationTag)
            return type == kTypeShort && count == 1 && value >= 1 && value <= 8 ? value : 1;
        // Jumps past the unread two bytes of the value field to the next entry.
        if (!tiff.Seek(entryStart + kIfdEntryBytes))
            return 1;
    }
    return 1;
}
