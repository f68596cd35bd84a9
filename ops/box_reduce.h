// A picture shrunk by a whole factor each way for the screen: each new pixel
// the mean of the block it covers. Only the new picture is allocated.
#pragma once

#include <cstdint>

#include "image/picture.h"

// The size a side of `side` pixels takes at 1/factor: rounded up, so the
// last, narrower block keeps its own pixel.
std::uint32_t BoxReducedSide(std::uint32_t side, std::uint32_t factor);

// The largest factor whose reduced picture still covers the picture fitted
// into a maxWidth × maxHeight box (keeping its shape); 1 when it fits as it is.
std::uint32_t BoxReduceFactor(std::uint32_t width, std::uint32_t height, std::uint32_t maxWidth,
                              std::uint32_t maxHeight);

// The 24-bit source reduced by `factor` (at least 2): every new pixel the
// rounded mean of its factor × factor block, fewer at the right and top edges.
// False for another depth, or when the new picture cannot be made.
bool BoxReduce(const PictureView& source, std::uint32_t factor, Picture* reduced);
