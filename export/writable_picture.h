// What every writer checks of the picture it is given.
#pragma once

#include <cstdint>

#include "image/picture.h"

// True for the depths every writer takes: 1, 4, 8 and 24 bits per pixel.
bool IsWritableDepth(std::uint32_t bitCount);

// True when the view holds a picture: header, table and rows present and the
// size not empty (MakePictureView has checked the buffer against the rows).
// The depth is not checked here.
bool HasPicture(const PictureView& picture);

// True when the picture is 1, 4 or 8 bits and its table is the grey ramp of
// its depth: entry i is grey level i × 255 / (2^depth − 1) for all 2^depth
// entries (for 8 bits, entry i = i, i, i).
bool IsGreyRamp(const PictureView& picture);
