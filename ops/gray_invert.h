// Convert to gray and invert: two whole-picture edits, each computing a new
// picture from a source it only reads.
#pragma once

#include <cstdint>

#include "image/picture.h"
#include "image/work_pool.h"

// Gray level of a colour: 0.30 red + 0.59 green + 0.11 blue in double
// precision, rounded to single precision, then truncated.
std::uint8_t GrayLevel(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// The source at 8 bits per pixel with the 256-step gray table (cclrUsed 256,
// cclrImportant 64; the other header fields kept). Depths other than 1, 4, 8
// and 24 give zero rows. False when the size limit refuses the rows or
// memory is short.
bool GrayPicture(const PictureView& source, Picture* gray, work::Sharing sharing = {});

// The source's negative: every byte of the rows (pad bytes too) of 1- and
// 24-bit pictures, the colour table of the others. False when memory is short.
bool InvertPicture(const PictureView& source, Picture* inverted, work::Sharing sharing = {});
