// The marker segments that carry a JPEG file's metadata, for the writer and
// for a lossless copy alike.
#pragma once

#include <cstdint>
#include <vector>

#include "image/metadata.h"

struct JpegSegment {
    int marker = 0;  // 0xE1 for APP1 ...
    std::vector<std::uint8_t> contents;
};

// The most contents a segment holds: its 16-bit length counts itself.
inline constexpr std::size_t kMostSegmentBytes = 65533;

// Exif (APP1), XMP (APP1) and IPTC (APP13) for a picture of width × height,
// as MetadataToWrite makes them; one that does not fit a segment is left out.
std::vector<JpegSegment> MetadataSegments(const Metadata* metadata, std::uint32_t width, std::uint32_t height,
                                          bool pixelsEdited);
