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
