// Reading a bitmap into the record's picture.
#include <memory>
#include <string>

#include "image/image_limits.h"
#include "app/image_record.h"
#include "image/picture.h"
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

    // The new picture is built beside the current image, which is replaced
    // (InstallPicture) only once the rows were read.
    Picture picture;
    std::unique_ptr<BITMAPINFO2> info;
    const bool ok = known && MakePicture(header.cx, header.cy, header.cBitCount, 0, &picture) &&
                    (info = NewInfo2(header, colors)) && pf::QueryBitmapBits(copy, picture.bits.data(), info.get());
    pf::DeleteBitmap(copy);
    if (!ok)
        return 0;
    picture.header = header;
    picture.colors = std::move(info->colors);
    // A pasted image keeps the format name the record had.
    const std::string formatName = Record().formatName();
    return InstallPicture(std::move(picture), formatName) ? 1 : 0;
}
