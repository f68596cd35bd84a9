// What format detection says a file is. The same numbers choose the writer
// on save; each code has one row in the format table (formats/format_table.h).
#pragma once

#include <cstdint>

enum FormatCode : std::int32_t {
    FORMAT_CANNOT_OPEN = -2,
    FORMAT_UNKNOWN = 0,
    FORMAT_MSP = 1,
    FORMAT_WIN3_BMP = 2,
    FORMAT_OS2_BMP = 11,
    FORMAT_OS2_BMP2 = 12,
    FORMAT_OS2_BITMAP_ARRAY = 13,
    FORMAT_SUN_PM = 20,
    FORMAT_GIF = 25,
    FORMAT_PCX = 26,
    FORMAT_TARGA = 30,
    FORMAT_TIFF = 31,
    FORMAT_PNG = 40,
    FORMAT_JPEG = 41,
    FORMAT_WEBP = 42,
    FORMAT_AVIF = 43,
    FORMAT_HEIF = 44,
    FORMAT_JXL = 45,
};
