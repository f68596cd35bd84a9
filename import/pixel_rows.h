// Small pixel helpers the PNG and JPEG decoders share.
#pragma once

#include <cstdint>

#include "image/picture.h"

// A sample with alpha a (0..255) composited over white, rounded.
inline std::uint8_t OverWhite(unsigned sample, unsigned alpha)
{
    return static_cast<std::uint8_t>((sample * alpha + 255u * (255u - alpha) + 127u) / 255u);
}

// Entry i = grey level i, for the 256 entries of an 8-bit grey picture.
inline void FillGreyRamp(Picture* picture)
{
    for (unsigned i = 0; i < picture->colors.size() && i < 256; ++i) {
        const auto level = static_cast<std::uint8_t>(i);
        picture->colors[i] = RGB2{level, level, level, 0};
    }
}
