// The choice of scale for a reduced JPEG decode, and the frame header read
// from the file's head to make that choice before anything is decoded.
#include <algorithm>
#include <cstring>

#include "image/endian.h"
#include "import/exif_orientation.h"
#include "import/jpeg_scaled.h"

namespace {

std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b)
{
    return (a + b - 1) / b;
}

// SOF0 to SOF15 but DHT (C4), JPG (C8) and DAC (CC), which share the range.
bool IsFrameHeader(std::uint8_t code)
{
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

// Markers that stand alone, without a length: TEM, RST0 to RST7, SOI.
bool IsStandalone(std::uint8_t code)
{
    return code == 0x01 || (code >= 0xD0 && code <= 0xD8);
}

}  // namespace

unsigned ReducedJpegDenominator(std::uint32_t width, std::uint32_t height, std::uint32_t maxWidth,
                                std::uint32_t maxHeight)
{
    if (width == 0 || height == 0 || maxWidth == 0 || maxHeight == 0)
        return 1;
    if (width <= maxWidth && height <= maxHeight)
        return 1;
    // The fitted size: the side that meets the box first decides the scale.
    std::uint64_t shownWidth = maxWidth;
    std::uint64_t shownHeight = maxHeight;
    if (std::uint64_t{width} * maxHeight > std::uint64_t{height} * maxWidth)
        shownHeight = CeilDiv(std::uint64_t{height} * maxWidth, width);
    else
        shownWidth = CeilDiv(std::uint64_t{width} * maxHeight, height);
    for (unsigned denominator : {8u, 4u, 2u})
        if (CeilDiv(width, denominator) >= shownWidth && CeilDiv(height, denominator) >= shownHeight)
            return denominator;
    return 1;
}

ReducedJpeg DecodeJpegReduced(ByteSpan bytes, std::uint32_t maxWidth, std::uint32_t maxHeight,
                              const std::atomic<bool>* cancel)
{
    ReducedJpeg reduced;
    JpegScaling scaling;
    scaling.maxWidth = std::max<std::uint32_t>(maxWidth, 1);
    scaling.maxHeight = std::max<std::uint32_t>(maxHeight, 1);
    scaling.cancel = cancel;
    reduced.decoded = DecodeJpegScaled(bytes, scaling, &reduced.fullSize);
    return reduced;
}

bool ReadJpegShownSize(ByteSpan bytes, JpegShownSize* size)
{
    const std::uint8_t* const data = bytes.data();
    const std::size_t end = bytes.size();
    if (end < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return false;
    int orientation = 1;
    std::size_t at = 2;
    while (at + 4 <= end) {
        if (data[at] != 0xFF)
            return false;
        const std::uint8_t code = data[at + 1];
        if (code == 0xFF) {  // fill bytes before a marker
            ++at;
            continue;
        }
        if (IsStandalone(code)) {
            at += 2;
            continue;
        }
        const std::size_t length = GetU16Be(data + at + 2);
        if (length < 2 || at + 2 + length > end)
            return false;
        const std::uint8_t* segment = data + at + 4;
        const std::size_t segmentSize = length - 2;
        if (code == 0xE1 && orientation == 1 && segmentSize >= 6 && std::memcmp(segment, "Exif\0\0", 6) == 0)
            orientation = ExifOrientation(ByteSpan(segment, segmentSize));
        if (IsFrameHeader(code)) {
            if (segmentSize < 5)
                return false;
            const std::uint32_t height = GetU16Be(segment + 1);
            const std::uint32_t width = GetU16Be(segment + 3);
            if (width == 0 || height == 0)
                return false;
            const bool turned = orientation >= 5 && orientation <= 8;
            size->width = turned ? height : width;
            size->height = turned ? width : height;
            return true;
        }
        if (code == 0xDA || code == 0xD9)
            return false;  // scans before any frame header
        at += 2 + length;
    }
    return false;
}
