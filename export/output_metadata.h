// The metadata a writer puts in its file: the source's, made true of the
// picture being written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/picture.h"

struct OutputMetadata {
    std::vector<std::uint8_t> exif;  // a TIFF structure, without "Exif\0\0"
    std::string xmp;
    std::vector<std::uint8_t> iptc;  // a JPEG APP13 segment's contents

    bool empty() const { return exif.empty() && xmp.empty() && iptc.empty(); }
};

// The picture's metadata for a new file: Exif with Orientation 1, the pixel
// dimensions of the picture, and its thumbnail only while the pixels are the
// ones the source stored; XMP with its orientation 1 as well; IPTC as it
// was. An Exif block larger than mostExifBytes is left out. Empty for a
// picture without metadata.
OutputMetadata MetadataToWrite(const PictureView& picture, std::size_t mostExifBytes = kMostMetadataBytes);

// The same for a picture of width × height that is not at hand as pixels
// (a JPEG turned without decoding); metadata may be nullptr.
OutputMetadata MetadataToWrite(const Metadata* metadata, std::uint32_t width, std::uint32_t height, bool pixelsEdited,
                               std::size_t mostExifBytes = kMostMetadataBytes);
