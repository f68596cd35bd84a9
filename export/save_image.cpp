/*
 * Saves the record's image side to a path in the chosen format and returns the writers' result
 * codes. PNG and JPEG first get a picture view of the record; without its header or colour
 * information they give -3 before any file is opened, and an unknown format gives -1.
 */
#include "export/writers.h"
#include "image/image_record.h"

namespace {

// The record's image side as a view for the writers that take one.
bool ImageSideView(PictureView* view)
{
    return image.imageHeader && image.imageInfo &&
           MakePictureView(*image.imageHeader, image.imageInfo->colors, image.imageBits.data(),
                           image.imageBits.size(), view);
}

}  // namespace

int SaveJpegFile(const std::string& path, int quality)
{
    PictureView view;
    return ImageSideView(&view) ? WriteJpeg(view, path, quality) : kSaveBadImageOrWrite;
}

int SaveImageFile(const std::string& path, FormatCode format)
{
    switch (format) {
    case FORMAT_WIN3_BMP:
        return WriteWindowsBmp(path);
    case FORMAT_OS2_BMP:
        return WriteOs2Bmp(path);
    case FORMAT_SUN_PM:
        return WriteSunPm(path);
    case FORMAT_GIF:
        return WriteGif(path);
    case FORMAT_PCX:
        return WritePcx(path);
    case FORMAT_PNG: {
        PictureView view;
        return ImageSideView(&view) ? WritePng(view, path) : kSaveBadImageOrWrite;
    }
    case FORMAT_JPEG:
        // The format switch always saves JPEG at quality 90; SaveJpegFile alone takes another
        // quality.
        return SaveJpegFile(path, kDefaultJpegQuality);
    default:
        return kSaveNoWriter;
    }
}
