/*
 * Checks the writers share before touching a PictureView: a depth they take, a picture present and
 * not empty, and a palette that is exactly the grey ramp of its depth.
 */
#include "export/writable_picture.h"

bool IsWritableDepth(std::uint32_t bitCount)
{
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24;
}

bool HasPicture(const PictureView& picture)
{
    return picture.header && picture.colors && picture.bits && picture.cx != 0 && picture.cy != 0 &&
           picture.bitCount != 0 && picture.rowSize != 0;
}

bool IsGreyRamp(const PictureView& picture)
{
    if (picture.bitCount != 1 && picture.bitCount != 4 && picture.bitCount != 8)
        return false;
    const unsigned count = 1u << picture.bitCount;
    if (picture.colors->size() != count)
        return false;
    for (unsigned i = 0; i < count; ++i) {
        const RGB2 c = picture.Color(i);
        // For 4 bits there are 16 entries, and entry 5 must be 5 × 255 / 15 = 85 in all three
        // channels.
        const unsigned level = i * 255u / (count - 1);
        if (c.bRed != level || c.bGreen != level || c.bBlue != level)
            return false;
    }
    return true;
}
