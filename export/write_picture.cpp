/*
 * Sends a picture view to the writer of its format code and returns that writer's result. JPEG is
 * written at the default quality 90, and codes this switch lacks, WebP, AVIF and JPEG XL among
 * them, give -1 without creating a file.
 */
#include "export/writable_picture.h"
#include "export/writers.h"

bool IsWritableDepth(std::uint32_t bitCount)
{
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24;
}

bool HasPicture(const PictureView& picture)
{
    return picture.header && picture.colors && picture.bits && picture.cx != 0 && picture.cy != 0 &&
           picture.bitCount != 0 && picture.rowSize != 0;
}

int WritePicture(const PictureView& picture, const std::string& path, FormatCode format)
{
    switch (format) {
    case FORMAT_WIN3_BMP:
        return WriteWindowsBmp(picture, path);
    case FORMAT_OS2_BMP:
        return WriteOs2Bmp(picture, path);
    case FORMAT_SUN_PM:
        return WriteSunPm(picture, path);
    case FORMAT_GIF:
        return WriteGif(picture, path);
    case FORMAT_PCX:
        return WritePcx(picture, path);
    case FORMAT_PNG:
        return WritePng(picture, path);
    case FORMAT_JPEG:
        return WriteJpeg(picture, path, kDefaultJpegQuality);
    default:
        return kSaveNoWriter;
    }
}
