// Mirrors and quarter turns as one value: the eight ways to lay a picture
// on a grid. Composing any number of them gives one of the eight, so a chain
// of edits and an Exif orientation can be applied in one step.
#pragma once

#include <cstdint>

class Turn {
public:
    enum Kind : std::uint8_t {
        None,
        MirrorLeftRight,  // each row reversed
        MirrorTopBottom,  // the rows in reverse order
        Transpose,        // across the top-left to bottom-right diagonal
        Transverse,       // across the top-right to bottom-left diagonal
        Right,            // a quarter turn clockwise
        Half,
        Left,  // a quarter turn counter-clockwise
    };

    Turn() = default;
    explicit Turn(Kind kind);

    // The turn that makes a picture stored with this Exif orientation (1 to
    // 8; others count as 1) upright.
    static Turn FromExifOrientation(int orientation);

    // This turn followed by next.
    Turn Then(Turn next) const;

    Kind kind() const;
    bool SwapsSides() const { return xx_ == 0; }

private:
    Turn(int xx, int xy, int yx, int yy) : xx_(xx), xy_(xy), yx_(yx), yy_(yy) {}
    // Where the turn sends the offsets (x, y) from the centre, y downwards:
    // (xx·x + xy·y, yx·x + yy·y).
    int xx_ = 1;
    int xy_ = 0;
    int yx_ = 0;
    int yy_ = 1;
};
