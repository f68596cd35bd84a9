// Reading a bitmap into the image side of the record.
#include <memory>

#include "image/image_limits.h"
#include "app/image_record.h"
#include "output/clipboard.h"

int BitmapToImage(pf::Bitmap bitmap)
{
    // A copy of our own: the clipboard's bitmap stays the clipboard's.
    const pf::Bitmap copy = pf::CopyBitmap(bitmap);
    if (!copy)
        return 0;

    pf::BitmapParameters parameters;
    ImageSize size;
    // The record holds single-plane images of 1, 4, 8 or 24 bits only.
    const bool known = pf::QueryBitmapParameters(copy, &parameters) && parameters.cPlanes == 1 &&
                       (parameters.cBitCount == 1 || parameters.cBitCount == 4 || parameters.cBitCount == 8 ||
                        parameters.cBitCount == 24) &&
                       CheckImageSize(parameters.cx, parameters.cy, parameters.cBitCount, &size);
    BITMAPINFOHEADER2 header;
    header.cx = parameters.cx;
    header.cy = parameters.cy;
    header.cPlanes = parameters.cPlanes;
    header.cBitCount = parameters.cBitCount;
    const std::uint32_t colors = ColorCountForDepth(parameters.cBitCount);
    header.cclrUsed = colors;

    // The new image is built beside the current one, which is replaced only
    // once every block exists and the rows were read.
    std::unique_ptr<BITMAPINFOHEADER2> newHeader;
    std::unique_ptr<BITMAPINFO2> newInfo;
    PixelBuffer newBits;
    bool ok = known && (newHeader = NewHeader2(header)) && (newInfo = NewInfo2(header, colors)) &&
              newBits.Allocate(size.totalBytes) && pf::QueryBitmapBits(copy, newBits.data(), newInfo.get());
    pf::DeleteBitmap(copy);
    if (!ok)
        return 0;

    if (image.imageLoaded) {
        ReleaseImage();
        image.imageLoaded = 0;
    }
    image.imageHeader = std::move(newHeader);
    image.imageInfo = std::move(newInfo);
    image.imageBits.Swap(newBits);
    return 1;
}
