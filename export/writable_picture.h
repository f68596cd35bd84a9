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
