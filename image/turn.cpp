/*
 * Holds each of the eight mirrors and quarter turns as a 2×2 integer matrix from kMatrices,
 * indexed by Kind. Then multiplies two matrices, and kind() finds the product in the table again.
 */
#include "image/turn.h"

#include <array>

namespace {

struct Matrix {
    int xx, xy, yx, yy;
};

// Indexed by Turn::Kind.
constexpr std::array<Matrix, 8> kMatrices = {{
    {1, 0, 0, 1},    // None
    {-1, 0, 0, 1},   // MirrorLeftRight
    {1, 0, 0, -1},   // MirrorTopBottom
    {0, 1, 1, 0},    // Transpose
    {0, -1, -1, 0},  // Transverse
    {0, -1, 1, 0},   // Right: the right edge comes to the bottom
    {-1, 0, 0, -1},  // Half
    {0, 1, -1, 0},   // Left
}};

}  // namespace

Turn::Turn(Kind kind)
{
    // An out-of-range Kind gets the identity rather than reading past the table.
    const Matrix& m = kMatrices[kind < kMatrices.size() ? kind : None];
    xx_ = m.xx;
    xy_ = m.xy;
    yx_ = m.yx;
    yy_ = m.yy;
}

Turn Turn::FromExifOrientation(int orientation)
{
    static constexpr std::array<Kind, 9> kUpright = {None,      None,  MirrorLeftRight, Half, MirrorTopBottom,
                                                     Transpose, Right, Transverse,      Left};
    // Entry 0 pads the table so the orientation indexes it directly: orientation 6 gives Right.
    return Turn(orientation >= 1 && orientation <= 8 ? kUpright[static_cast<std::size_t>(orientation)] : None);
}

// For example Right then Right: xx = 0·0 + (−1)·1 = −1, yy = −1, the others 0, which is Half.
Turn Turn::Then(Turn next) const
{
    // next · this, as matrices.
    return Turn(next.xx_ * xx_ + next.xy_ * yx_, next.xx_ * xy_ + next.xy_ * yy_, next.yx_ * xx_ + next.yy_ * yx_,
                next.yx_ * xy_ + next.yy_ * yy_);
}

Turn::Kind Turn::kind() const
{
    for (std::size_t i = 0; i < kMatrices.size(); ++i) {
        const Matrix& m = kMatrices[i];
        if (m.xx == xx_ && m.xy == xy_ && m.yx == yx_ && m.yy == yy_)
            return static_cast<Kind>(i);
    }
    return None;
}
