// A picture as a value: its header fields, colour table and pixel rows
// (bottom row first, each padded to 4 bytes). Readers return one, operations
// compute one from another, writers take one. Only MakePicture allocates a
// picture, so the size limit is applied in one place.
#pragma once

#include <cstdint>
#include <vector>

#include "image/bitmap_types.h"
#include "image/image_limits.h"
#include "image/metadata.h"
#include "image/pixel_buffer.h"

// A picture seen without owning it: the record's picture, a Picture, or
// any rows a caller holds. Colours the table lacks read as black.
struct PictureView {
    const BITMAPINFOHEADER2* header = nullptr;
    const std::vector<RGB2>* colors = nullptr;
    const std::uint8_t* bits = nullptr;
    std::uint32_t cx = 0;
    std::uint32_t cy = 0;
    std::uint32_t bitCount = 0;
    std::uint64_t rowSize = 0;
    std::uint64_t totalBytes = 0;
    // The source file's metadata, when the picture came from one that had it.
    const Metadata* metadata = nullptr;
    // True once an edit changed the pixels from what the source file stored
    // (after which the source's Exif thumbnail no longer shows them).
    bool pixelsEdited = false;

    // Row y counted from the bottom (the order the buffer holds them).
    const std::uint8_t* Row(std::uint32_t y) const { return bits + y * rowSize; }
    // Row y of the picture, 0 at the top.
    const std::uint8_t* TopRow(std::uint32_t y) const { return bits + (cy - 1 - y) * rowSize; }
    RGB2 Color(unsigned index) const { return index < colors->size() ? (*colors)[index] : RGB2{}; }
};

// Fills view from a header, a table and a buffer of bufferBytes. False when
// the header is empty or the buffer is shorter than the header's rows.
bool MakePictureView(const BITMAPINFOHEADER2& header, const std::vector<RGB2>& colors, const std::uint8_t* bits,
                     std::uint64_t bufferBytes, PictureView* view);

class Picture {
public:
    Picture() = default;
    Picture(Picture&&) noexcept = default;
    Picture& operator=(Picture&&) noexcept = default;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // Header fields as the record holds them: cx, cy, cBitCount, cbImage,
    // cclrUsed and whatever a reader or operation chose to keep.
    BITMAPINFOHEADER2 header;
    std::vector<RGB2> colors;
    PixelBuffer bits;
    // The file's metadata and whether the pixels were edited since (see
    // PictureView); operations leave both for their callers to carry over.
    SharedMetadata metadata;
    bool pixelsEdited = false;

    std::uint32_t width() const { return header.cx; }
    std::uint32_t height() const { return header.cy; }
    std::uint32_t bitCount() const { return header.cBitCount; }
    std::uint64_t rowSize() const { return rowSize_; }

    std::uint8_t* Row(std::uint32_t y) { return bits.data() + y * rowSize_; }
    const std::uint8_t* Row(std::uint32_t y) const { return bits.data() + y * rowSize_; }
    std::uint8_t* TopRow(std::uint32_t y) { return Row(header.cy - 1 - y); }
    const std::uint8_t* TopRow(std::uint32_t y) const { return Row(header.cy - 1 - y); }

    PictureView View() const;
    explicit operator bool() const { return static_cast<bool>(bits); }

private:
    friend bool MakePicture(std::uint32_t, std::uint32_t, std::uint32_t, std::size_t, Picture*);
    std::uint64_t rowSize_ = 0;
};

// The one way a picture is made: cx × cy pixels of bitCount bits, rows
// zero-filled, colorCount zero entries. Checks the size limit before any
// allocation; false (picture left empty) when it is exceeded, a dimension or
// the depth is zero, or memory is short. The header gets cx, cy, cBitCount,
// cbImage and cclrUsed (= colorCount); its other fields keep their defaults.
bool MakePicture(std::uint32_t cx, std::uint32_t cy, std::uint32_t bitCount, std::size_t colorCount, Picture* picture);

// The view's header and table as one info block, as the platform's bitmap
// calls take them.
BITMAPINFO2 InfoOf(const PictureView& view);

// A copy of view with the same header fields, table and rows.
bool CopyPicture(const PictureView& view, Picture* copy);

// Makes a loaded picture what the viewer's record holds once it is shown:
// cclrUsed set to the depth's colour count (2^bitCount up to 23 bits, else 0)
// and the table cut to that count or padded with black entries. False when
// memory is short.
bool AsDisplayed(Picture* picture);
