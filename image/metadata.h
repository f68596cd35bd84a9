// What a file says about its picture besides the pixels: its Exif block, its
// XMP packet and (from JPEG) its IPTC segment. A reader fills what its
// format holds; the writers of formats that hold metadata put it back. Shared
// and never changed once made, so edits and copies carry it for free.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Metadata {
    // A TIFF structure: byte order mark, 42, IFD0 and its sub-IFDs (no
    // "Exif\0\0" prefix), offsets counted from its first byte.
    std::vector<std::uint8_t> exif;
    // The XMP packet as text.
    std::string xmp;
    // A JPEG APP13 segment's contents ("Photoshop 3.0" and its resource
    // blocks); only JPEG reads and writes it.
    std::vector<std::uint8_t> iptc;

    bool empty() const { return exif.empty() && xmp.empty() && iptc.empty(); }
};

using SharedMetadata = std::shared_ptr<const Metadata>;

// The most metadata of one kind a reader keeps; more is passed over, as the
// pixels do not depend on it.
inline constexpr std::size_t kMostMetadataBytes = std::size_t{4} << 20;

// A metadata record of what a reader found; nullptr when it found nothing.
inline SharedMetadata ShareMetadata(Metadata metadata)
{
    if (metadata.empty())
        return nullptr;
    return std::make_shared<const Metadata>(std::move(metadata));
}
