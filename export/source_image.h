// The image side of the record as the writers see it, checked once: every
// block present, the pixel buffer as large as the header says, and a colour
// entry for every index (entries the table lacks read as black, as the
// display shows them).
#pragma once

#include <cstdint>
#include <vector>

#include "image/bitmap_types.h"

struct SourceImage {
    const BITMAPINFOHEADER2* header = nullptr;
    const std::vector<RGB2>* colors = nullptr;
    const std::uint8_t* bits = nullptr;
    std::uint32_t cx = 0;
    std::uint32_t cy = 0;
    std::uint32_t bitCount = 0;
    std::uint64_t rowSize = 0;
    std::uint64_t totalBytes = 0;

    // Row y of the picture, 0 at the top (the buffer holds the bottom row first).
    const std::uint8_t* TopRow(std::uint32_t y) const { return bits + (cy - 1 - y) * rowSize; }
    RGB2 Color(unsigned index) const { return index < colors->size() ? (*colors)[index] : RGB2{}; }
};

// True for the depths every writer takes: 1, 4, 8 and 24 bits per pixel.
bool IsWritableDepth(std::uint32_t bitCount);

// Fills source from the record's image side. False when a block is missing,
// the image is empty, or the pixel buffer is shorter than its rows; the depth
// is not checked here.
bool GetSourceImage(SourceImage* source);
