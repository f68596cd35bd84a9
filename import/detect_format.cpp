#include "import/detect_format.h"

#include <cstdio>

#include "image/endian.h"

namespace {

// Signatures of the OS/2 2.0 bitmap family: bitmap, icon, pointer, colour icon, colour pointer.
bool IsOs2BitmapFamilyTag(std::uint8_t a, std::uint8_t b)
{
    static const char* const tags[] = {"BM", "IC", "PT", "CI", "CP"};
    for (const char* tag : tags) {
        if (a == static_cast<std::uint8_t>(tag[0]) && b == static_cast<std::uint8_t>(tag[1]))
            return true;
    }
    return false;
}

bool IsTiff(const std::uint8_t* b)
{
    const bool byteOrder = (b[0] == 'I' && b[1] == 'I') || (b[0] == 'M' && b[1] == 'M');
    return byteOrder && (b[2] == 42 || b[3] == 42);
}

bool IsMsp(const std::uint8_t* b)
{
    const std::uint16_t key1 = GetU16Le(b + 0);
    const std::uint16_t key2 = GetU16Le(b + 2);
    return (key1 == 0x6144 || key1 == 0x694C) && (key2 == 0x4D6E || key2 == 0x536E) &&
           GetU32Le(b + 20) == 0 && GetU32Le(b + 26) == 0 && GetU16Le(b + 30) == 0;
}

bool IsWindowsBmp(const std::uint8_t* b)
{
    return GetU16Le(b) == 0x4D42 && GetU32Le(b + 6) == 0 && GetU32Le(b + 14) == 40;
}

bool IsOs2Bmp(const std::uint8_t* b)
{
    // Only the low bytes of the hot spot x and the info header size.
    return b[0] == 'B' && b[1] == 'M' && b[6] == 0 && b[14] == 12;
}

bool IsOs2Bmp2(const std::uint8_t* b)
{
    return IsOs2BitmapFamilyTag(b[0], b[1]) && GetU32Le(b + 2) == 14 && GetU32Le(b + 14) == 64;
}

bool IsOs2BitmapArray(const std::uint8_t* b)
{
    return b[0] == 'B' && b[1] == 'A' && IsOs2BitmapFamilyTag(b[14], b[15]);
}

bool IsGif(const std::uint8_t* b)
{
    return b[0] == 'G' && b[1] == 'I' && b[2] == 'F' && b[3] == '8' && (b[4] == '7' || b[4] == '9') &&
           b[5] == 'a';
}

bool IsPcx(const std::uint8_t* b)
{
    return b[0] == 10 && (b[1] == 0 || b[1] == 2 || b[1] == 3 || b[1] == 5) && (b[2] == 0 || b[2] == 1);
}

bool IsSunPm(const std::uint8_t* b)
{
    return GetU32Le(b) == 0x57454956;  // "VIEW"
}

bool IsTarga(const std::uint8_t* b)
{
    switch (b[2]) {
    case 0:
    case 2:
    case 3:
    case 10:
    case 11:
        return true;
    case 1:
    case 9:
    case 32:
    case 33:
        return b[1] == 1;  // colour-mapped types need a colour map
    default:
        return false;
    }
}

// The formats below are recognised only after every older test.
bool IsPng(const std::uint8_t* b)
{
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (int i = 0; i < 8; ++i)
        if (b[i] != signature[i])
            return false;
    return true;
}

bool IsJpeg(const std::uint8_t* b)
{
    return b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;  // start of image, then the next marker
}

}  // namespace

FormatCode DetectFormatFromHead(const std::uint8_t* b)
{
    if (IsTiff(b))
        return FORMAT_TIFF;
    if (IsMsp(b))
        return FORMAT_MSP;
    if (IsWindowsBmp(b))
        return FORMAT_WIN3_BMP;
    if (IsOs2Bmp(b))
        return FORMAT_OS2_BMP;
    if (IsOs2Bmp2(b))
        return FORMAT_OS2_BMP2;
    if (IsOs2BitmapArray(b))
        return FORMAT_OS2_BITMAP_ARRAY;
    if (IsGif(b))
        return FORMAT_GIF;
    if (IsPcx(b))
        return FORMAT_PCX;
    if (IsSunPm(b))
        return FORMAT_SUN_PM;
    if (IsTarga(b))
        return FORMAT_TARGA;
    if (IsPng(b))
        return FORMAT_PNG;
    if (IsJpeg(b))
        return FORMAT_JPEG;
    return FORMAT_UNKNOWN;
}

FormatCode DetectFormat(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return FORMAT_CANNOT_OPEN;
    std::uint8_t head[kDetectionHeadBytes];
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    if (got < sizeof head)
        return FORMAT_SHORT_FILE;
    return DetectFormatFromHead(head);
}
