/*
 * Allocates bitmap headers and info blocks without throwing, and gives the colour-table size of a
 * depth.
 */
#include "image/bitmap_types.h"

#include <new>

std::unique_ptr<BITMAPINFOHEADER2> NewHeader2(const BITMAPINFOHEADER2& init)
{
    return std::unique_ptr<BITMAPINFOHEADER2>(new (std::nothrow) BITMAPINFOHEADER2(init));
}

std::unique_ptr<BITMAPINFO2> NewInfo2(const BITMAPINFOHEADER2& header, std::size_t colorCount)
{
    std::unique_ptr<BITMAPINFO2> info(new (std::nothrow) BITMAPINFO2);
    if (!info)
        return nullptr;
    info->header = header;
    // resize throws bad_alloc when memory is short and length_error past the vector's maximum
    // size; both become nullptr.
    try {
        info->colors.resize(colorCount);
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const std::length_error&) {
        return nullptr;
    }
    return info;
}

std::uint32_t ColorCountForDepth(std::uint32_t bitCount)
{
    // For example, 8 bits give 256 entries, while 24 or 32 bits give 0.
    return bitCount > 23 ? 0 : (std::uint32_t{1} << bitCount);
}
