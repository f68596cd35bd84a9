#include "export/writers.h"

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
    default:
        return kSaveNoWriter;
    }
}
