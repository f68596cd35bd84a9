// Exif blocks rebuilt for a new file. An Exif block is a small TIFF
// structure: IFD0 with the camera's description, an Exif IFD (exposure,
// dates, pixel dimensions), a GPS IFD, an interoperability IFD, and IFD1 with
// a JPEG thumbnail. Rebuilding it, rather than patching it in place, lets the
// orientation, the dimensions and the thumbnail change freely and leaves
// nothing unreferenced behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct ExifRewrite {
    // The block is a TIFF file's own header: the tags that describe its
    // strips, tiles and colours are left out, and its IFD1 (a second page,
    // not a thumbnail) is not followed.
    bool fromTiffFile = false;
    // Orientation becomes 1 (the pixels it goes with are upright).
    bool upright = false;
    // The thumbnail is kept (only when the pixels are those the source
    // stored: no edit, and the source's orientation 1).
    bool keepThumbnail = true;
    // PixelXDimension and PixelYDimension become these when not 0.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // The largest block to give back; a larger one is given up.
    std::size_t mostBytes = std::size_t{4} << 20;
};

// The block rebuilt in its own byte order with the tags that still apply;
// empty when tiff is not a TIFF structure, its IFD0 cannot be read, or the
// result would exceed how.mostBytes. Damaged entries and sub-IFDs are left out.
std::vector<std::uint8_t> RewriteExif(std::span<const std::uint8_t> tiff, const ExifRewrite& how);

// The value bytes of a tag of IFD0 (its first entry with the tag), empty when
// tiff is not a TIFF structure or the tag is absent or out of bounds.
std::span<const std::uint8_t> ExifTagBytes(std::span<const std::uint8_t> tiff, std::uint16_t tag);

inline constexpr std::uint16_t kTiffXmpTag = 0x02BC;
inline constexpr std::uint16_t kExifMakeTag = 0x010F;
inline constexpr std::uint16_t kExifModelTag = 0x0110;
inline constexpr std::uint16_t kExifIfdTag = 0x8769;
inline constexpr std::uint16_t kExifGpsIfdTag = 0x8825;
