#include "import/jpeg_scan_work.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "image/endian.h"
#include "image/image_limits.h"

namespace {

constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::uint64_t kPassesOfLargestPicture = 16;
constexpr std::uint64_t kBlockBytes = 64;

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

std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b)
{
    return (a + b - 1) / b;
}

// Blocks of each component id, as the decoder sizes them: the image's width
// and height scaled by the component's sampling factors over the largest ones.
void ReadFrameHeader(const std::uint8_t* segment, std::size_t size, std::array<std::uint64_t, 256>& blocksOf)
{
    if (size < 6)
        return;
    const std::uint64_t height = GetU16Be(segment + 1);
    const std::uint64_t width = GetU16Be(segment + 3);
    const std::size_t count = segment[5];
    if (size < 6 + 3 * count)
        return;
    unsigned maxH = 1;
    unsigned maxV = 1;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned factors = segment[6 + 3 * i + 1];
        maxH = std::max(maxH, factors >> 4);
        maxV = std::max(maxV, factors & 15u);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t id = segment[6 + 3 * i];
        const unsigned factors = segment[6 + 3 * i + 1];
        blocksOf[id] = CeilDiv(width * (factors >> 4), maxH * 8u) * CeilDiv(height * (factors & 15u), maxV * 8u);
    }
}

// Where the entropy-coded data that starts at `at` ends: the first 0xFF that
// is neither a stuffed 0xFF 00 nor a restart marker.
std::size_t EndOfEntropyData(ByteSpan bytes, std::size_t at)
{
    const std::uint8_t* const data = bytes.data();
    const std::size_t size = bytes.size();
    while (at < size) {
        const void* found = std::memchr(data + at, 0xFF, size - at);
        if (!found)
            return size;
        at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - data);
        if (at + 1 >= size)
            return size;
        const std::uint8_t next = data[at + 1];
        if (next != 0x00 && !(next >= 0xD0 && next <= 0xD7))
            return at;
        at += 2;
    }
    return size;
}

}  // namespace

JpegScanWork CountJpegScanWork(ByteSpan bytes)
{
    JpegScanWork work;
    std::array<std::uint64_t, 256> blocksOf{};
    bool frameSeen = false;
    const std::size_t size = bytes.size();
    std::size_t at = 2;  // past the start of image
    while (at < size) {
        // A marker is 0xFF, any number of fill bytes 0xFF, and its code; other
        // bytes between segments are skipped, as the decoder skips them.
        if (bytes[at] != 0xFF) {
            ++at;
            continue;
        }
        while (at < size && bytes[at] == 0xFF)
            ++at;
        if (at >= size)
            break;
        const std::uint8_t code = bytes[at++];
        if (code == kEndOfImage)
            break;
        if (code == 0x00 || IsStandalone(code))
            continue;
        if (size - at < 2)
            break;
        const std::size_t length = GetU16Be(bytes.data() + at);
        if (length < 2 || length > size - at)
            break;
        const std::uint8_t* segment = bytes.data() + at + 2;
        const std::size_t segmentSize = length - 2;
        at += length;
        if (IsFrameHeader(code) && !frameSeen) {
            ReadFrameHeader(segment, segmentSize, blocksOf);
            frameSeen = true;
        } else if (code == kStartOfScan) {
            ++work.scans;
            const std::size_t components = segmentSize >= 1 ? segment[0] : 0;
            for (std::size_t i = 0; i < components && 1 + 2 * i < segmentSize; ++i)
                work.blockPasses += blocksOf[segment[1 + 2 * i]];
            at = EndOfEntropyData(bytes, at);
        }
    }
    return work;
}

std::uint64_t JpegBlockPassBudget()
{
    return kPassesOfLargestPicture * (ImageByteLimit() / kBlockBytes);
}
