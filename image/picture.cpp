/*
 * Builds and inspects pictures. MakePicture is the only allocator and sizes rows and buffer
 * through CheckImageSize before anything is reserved. MakePictureView checks a borrowed buffer
 * against its header's rows. View and CopyPicture build on these two, and AsDisplayed reshapes the
 * colour table afterwards.
 */
#include "image/picture.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

bool MakePictureView(const BITMAPINFOHEADER2& header, const std::vector<RGB2>& colors, const std::uint8_t* bits,
                     std::uint64_t bufferBytes, PictureView* view)
{
    if (!bits || header.cx == 0 || header.cy == 0 || header.cBitCount == 0 || header.cBitCount > 32)
        return false;
    // Both factors are below 2^32, so the product fits 64 bits.
    const std::uint64_t rowSize = RowSize(header.cx, header.cBitCount);
    const std::uint64_t totalBytes = rowSize * header.cy;
    // For example, cx 3 at 24 bits gives rowSize ((72+31)/32)*4 = 12, so cy 2 needs 24 bytes and a
    // shorter buffer is refused.
    if (totalBytes > bufferBytes)
        return false;
    *view = PictureView{&header, &colors, bits, header.cx, header.cy, header.cBitCount, rowSize, totalBytes};
    return true;
}

PictureView Picture::View() const
{
    PictureView view;
    if (!MakePictureView(header, colors, bits.data(), bits.size(), &view))
        return PictureView{};
    view.metadata = metadata.get();
    view.pixelsEdited = pixelsEdited;
    return view;
}

bool MakePicture(std::uint32_t cx, std::uint32_t cy, std::uint32_t bitCount, std::size_t colorCount, Picture* picture)
{
    *picture = Picture{};
    ImageSize size;
    if (!CheckImageSize(cx, cy, bitCount, &size) || colorCount > (std::size_t{1} << 16))
        return false;
    Picture made;
    if (!made.bits.Allocate(size.totalBytes))
        return false;
    try {
        made.colors.resize(colorCount);
    } catch (const std::bad_alloc&) {
        return false;
    }
    made.header.cx = cx;
    made.header.cy = cy;
    made.header.cBitCount = static_cast<std::uint16_t>(bitCount);
    made.header.cbImage = static_cast<std::uint32_t>(size.totalBytes);
    made.header.cclrUsed = static_cast<std::uint32_t>(colorCount);
    made.rowSize_ = size.rowSize;
    *picture = std::move(made);
    return true;
}

BITMAPINFO2 InfoOf(const PictureView& view)
{
    BITMAPINFO2 info;
    if (view.header)
        info.header = *view.header;
    if (view.colors)
        info.colors = *view.colors;
    return info;
}

bool CopyPicture(const PictureView& view, Picture* copy)
{
    // view.colors is dereferenced here, so a view with bits must also carry a table.
    if (!view.bits || !MakePicture(view.cx, view.cy, view.bitCount, view.colors->size(), copy))
        return false;
    // The whole source header replaces the one MakePicture filled, so its other fields come along
    // too.
    copy->header = *view.header;
    std::copy(view.colors->begin(), view.colors->end(), copy->colors.begin());
    std::memcpy(copy->bits.data(), view.bits, view.totalBytes);
    return true;
}

bool AsDisplayed(Picture* picture)
{
    const std::uint32_t count = ColorCountForDepth(picture->header.cBitCount);
    try {
        picture->colors.resize(count);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    picture->header.cclrUsed = count;
    return true;
}
