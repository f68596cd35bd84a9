// Convert to gray and invert: two whole-image edits of the display side.
// Both end by remaking the display bitmap and invalidating the window; the
// command handler sizes the window to the image afterwards when the
// "Adjust window size" option asks for it.
#pragma once

#include <cstdint>

#include "shell/platform.h"

// Gray level of a colour: 0.30 red + 0.59 green + 0.11 blue in double
// precision, rounded to single precision, then truncated.
std::uint8_t GrayLevel(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// Makes the image 8 bits per pixel with the 256-step gray table. False (the
// image unchanged) when no image is loaded or memory is short.
bool ConvertToGray(pf::Window window);

// Makes the image its negative: the pixel bytes of 1- and 24-bit images, the
// colour table of the others. False when no image is loaded.
bool InvertImage(pf::Window window);
