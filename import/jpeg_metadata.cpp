#include "import/jpeg_metadata.h"

#include <cstring>
#include <functional>

namespace {

constexpr std::uint8_t kApp1 = 0xE1;
constexpr std::uint8_t kApp2 = 0xE2;
constexpr std::uint8_t kApp13 = 0xED;
constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kEndOfImage = 0xD9;

// Calls visit with each marker and its segment's contents, from the start
// of the file to the first scan. Stops at anything that is not a marker
// segment, so every segment it visits lies inside the file.
void WalkSegments(ByteSpan file, const std::function<void(std::uint8_t, ByteSpan)>& visit)
{
    ByteSource source(file);
    std::uint16_t startOfImage = 0;
    if (!source.U16Be(&startOfImage) || startOfImage != 0xFFD8)
        return;
    for (;;) {
        std::uint8_t fill = 0;
        std::uint8_t marker = 0;
        if (!source.U8(&fill) || fill != 0xFF || !source.U8(&marker))
            return;
        while (marker == 0xFF)  // fill bytes before a marker; each read moves on, so this ends
            if (!source.U8(&marker))
                return;
        if (marker == kStartOfScan || marker == kEndOfImage || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
            return;
        std::uint16_t length = 0;
        if (!source.U16Be(&length) || length < 2)
            return;
        const std::uint8_t* contents = source.Take(length - 2u);
        if (!contents)
            return;
        visit(marker, ByteSpan(contents, length - 2u));
    }
}

// True when contents start with the signature and its terminating zero.
bool StartsWith(ByteSpan contents, const char* signature)
{
    const std::size_t length = std::strlen(signature) + 1;
    return contents.size() >= length && std::memcmp(contents.data(), signature, length) == 0;
}

}  // namespace

SharedMetadata ReadJpegMetadata(ByteSpan file)
{
    Metadata metadata;
    WalkSegments(file, [&metadata](std::uint8_t marker, ByteSpan contents) {
        if (marker == kApp1 && metadata.exif.empty() && contents.size() >= 6 &&
            std::memcmp(contents.data(), "Exif\0\0", 6) == 0) {
            const ByteSpan tiff = contents.subspan(6);
            metadata.exif.assign(tiff.begin(), tiff.end());
        } else if (marker == kApp1 && metadata.xmp.empty() && StartsWith(contents, kXmpSignature)) {
            const ByteSpan packet = contents.subspan(sizeof kXmpSignature);
            metadata.xmp.assign(packet.begin(), packet.end());
        } else if (marker == kApp13 && metadata.iptc.empty() && StartsWith(contents, kIptcSignature)) {
            metadata.iptc.assign(contents.begin(), contents.end());
        }
    });
    return ShareMetadata(std::move(metadata));
}

std::vector<ByteSpan> JpegIccSegments(ByteSpan file)
{
    std::vector<ByteSpan> segments;
    WalkSegments(file, [&segments](std::uint8_t marker, ByteSpan contents) {
        if (marker == kApp2 && StartsWith(contents, "ICC_PROFILE"))
            segments.push_back(contents);
    });
    return segments;
}
