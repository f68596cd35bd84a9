#include "image/image_limits.h"

namespace {
std::uint64_t byteLimit = kMaxImageBytes;
}

std::uint64_t ImageByteLimit()
{
    return byteLimit;
}

void SetImageByteLimit(std::uint64_t limit)
{
    byteLimit = limit < kMaxImageBytes ? limit : kMaxImageBytes;
}

bool CheckImageSize(std::uint32_t cx, std::uint32_t cy, std::uint32_t bitCount, ImageSize* size)
{
    if (cx == 0 || cy == 0 || bitCount == 0 || bitCount > 32)
        return false;
    // cx and bitCount are below 2^32 and 2^6, so the product cannot overflow 64 bits.
    const std::uint64_t rowSize = RowSize(cx, bitCount);
    if (rowSize > byteLimit)
        return false;
    const std::uint64_t total = rowSize * cy;  // both below 2^32: no overflow
    if (total > byteLimit)
        return false;
    if (size) {
        size->rowSize = rowSize;
        size->totalBytes = total;
    }
    return true;
}
