/*
 * Loads a file by its path: the format detected from the path picks the matching Read function,
 * whose int result is passed straight back, and any other format gives -1.
 */
#include "import/detect_format.h"
#include "import/readers.h"

int LoadImageFile(const std::string& path)
{
    switch (DetectFormat(path)) {
    case FORMAT_WIN3_BMP:
        return ReadWindowsBmp(path);
    case FORMAT_OS2_BMP:
        return ReadOs2Bmp(path);
    case FORMAT_SUN_PM:
        return ReadSunPm(path);
    case FORMAT_GIF:
        return ReadGif(path);
    case FORMAT_PCX:
        return ReadPcx(path);
    case FORMAT_TARGA:
        return ReadTarga(path);
    case FORMAT_TIFF:
        return ReadTiff(path);
    case FORMAT_PNG:
        return ReadPng(path);
    case FORMAT_JPEG:
        return ReadJpeg(path);
    default:
        return -1;
    }
}
