/*
 * Checks the record's image side once and fills a SourceImage with pointers into it and its size,
 * depth and row layout; the depth is left to IsWritableDepth.
 */
#include "export/source_image.h"

#include "image/image_limits.h"
#include "app/image_record.h"

bool IsWritableDepth(std::uint32_t bitCount)
{
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24;
}

bool GetSourceImage(SourceImage* source)
{
    if (!image.imageHeader || !image.imageInfo || !image.imageBits)
        return false;
    const BITMAPINFOHEADER2& header = *image.imageHeader;
    if (header.cx == 0 || header.cy == 0 || header.cBitCount == 0)
        return false;
    const std::uint64_t rowSize = RowSize(header.cx, header.cBitCount);
    const std::uint64_t totalBytes = rowSize * header.cy;
    // rowSize × cy wrapped around when the division does not give rowSize back.
    if (rowSize == 0 || totalBytes / header.cy != rowSize || totalBytes > image.imageBits.size())
        return false;
    // The view points into the record without copying, so it holds only while the record's blocks
    // stay in place.
    source->header = &header;
    source->colors = &image.imageInfo->colors;
    source->bits = image.imageBits.data();
    source->cx = header.cx;
    source->cy = header.cy;
    source->bitCount = header.cBitCount;
    source->rowSize = rowSize;
    source->totalBytes = totalBytes;
    return true;
}
