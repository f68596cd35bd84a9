/*
 * Builds the metadata marker segments, each a fixed identifying head followed by the bytes
 * MetadataToWrite produced; XMP or IPTC larger than a segment's contents limit is dropped.
 */
#include "export/jpeg_segments.h"

#include "export/output_metadata.h"

std::vector<JpegSegment> MetadataSegments(const Metadata* metadata, std::uint32_t width, std::uint32_t height,
                                          bool pixelsEdited)
{
    // sizeof is 6, so the Exif head ends in two zero bytes.
    static constexpr char kExifHead[] = "Exif\0";  // and the literal's own zero
    static constexpr char kXmpHead[] = "http://ns.adobe.com/xap/1.0/";
    static constexpr int kApp1 = 0xE1;
    static constexpr int kApp13 = 0xED;
    // The last argument is the segment room left after the six-byte Exif head, 65527 bytes.
    const OutputMetadata output =
        MetadataToWrite(metadata, width, height, pixelsEdited, kMostSegmentBytes - sizeof kExifHead);
    std::vector<JpegSegment> segments;
    if (!output.exif.empty()) {
        JpegSegment& exif = segments.emplace_back(JpegSegment{kApp1, {kExifHead, kExifHead + sizeof kExifHead}});
        exif.contents.insert(exif.contents.end(), output.exif.begin(), output.exif.end());
    }
    if (!output.xmp.empty() && output.xmp.size() <= kMostSegmentBytes - sizeof kXmpHead) {
        JpegSegment& xmp = segments.emplace_back(JpegSegment{kApp1, {kXmpHead, kXmpHead + sizeof kXmpHead}});
        xmp.contents.insert(xmp.contents.end(), output.xmp.begin(), output.xmp.end());
    }
    if (!output.iptc.empty() && output.iptc.size() <= kMostSegmentBytes)
        segments.push_back(JpegSegment{kApp13, output.iptc});
    return segments;
}
