// 1-bit pictures as the program holds them: table entry 0 white, entry 1
// black, a set bit black (the display, the operations and the writers read
// a set bit as black without looking at the table). A file's own two colours
// decide how its bits become such a picture.
#pragma once

#include <cstdint>

#include "image/bitmap_types.h"

enum class TwoColourForm {
    SetBitBlack,   // the file's colours for bits 0 and 1 are white and black: its bits as they are
    SetBitWhite,   // black and white: every bit inverted
    OtherColours,  // anything else: a 4-bit picture of the two colours, so that none is lost
};

inline TwoColourForm ClassifyTwoColours(const RGB2& bitZero, const RGB2& bitOne)
{
    const RGB2 white{255, 255, 255, 0};
    const RGB2 black{0, 0, 0, 0};
    auto same = [](const RGB2& a, const RGB2& b) {
        return a.bRed == b.bRed && a.bGreen == b.bGreen && a.bBlue == b.bBlue;
    };
    if (same(bitZero, white) && same(bitOne, black))
        return TwoColourForm::SetBitBlack;
    if (same(bitZero, black) && same(bitOne, white))
        return TwoColourForm::SetBitWhite;
    return TwoColourForm::OtherColours;
}

// Inverts the first `width` bits of a 1-bit row, most significant bit first.
inline void InvertBits(std::uint8_t* row, std::uint32_t width)
{
    const std::uint32_t whole = width / 8;
    for (std::uint32_t i = 0; i < whole; ++i)
        row[i] = static_cast<std::uint8_t>(~row[i]);
    if (const unsigned rest = width % 8; rest != 0)
        row[whole] = static_cast<std::uint8_t>(row[whole] ^ (0xFFu << (8 - rest)));
}
