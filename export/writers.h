// One writer per format. Each writes the picture it is given to the path and
// returns 0, or a negative value when the file could not be written
// completely. No writer leaves a partial file: the target is replaced only by
// a complete file. An empty view (no header, table or rows) gives -3.
#pragma once

#include <string>

#include "image/picture.h"

// Writer results shared by the BMP and Sun PM writers (the GIF and PCX
// writers add their own, below).
inline constexpr int kSaveOk = 0;
inline constexpr int kSaveNoWriter = -1;         // no writer for the format
inline constexpr int kSaveCannotCreate = -2;     // the file could not be created
inline constexpr int kSaveBadImageOrWrite = -3;  // unsupported depth or size, or a short write

// JPEG quality of the viewer's saves and the converter's default.
inline constexpr int kDefaultJpegQuality = 90;

// Windows 3.x bitmap: 14-byte file header, 40-byte info header, 4-byte
// colour entries, the rows as held in memory. -2 cannot create, -3 depth
// other than 1, 4, 8, 24 or a short write.
int WriteWindowsBmp(const PictureView& picture, const std::string& path);

// OS/2 1.x bitmap: 14-byte file header, 12-byte info header, 3-byte colour
// entries, the rows as held in memory. Results as WriteWindowsBmp; also -3
// for a width or height beyond the format's 16 bits.
int WriteOs2Bmp(const PictureView& picture, const std::string& path);

// Sun Release 4.0 PM, one gray byte per pixel, top row first. The gray level
// of a pixel is 0.30 red + 0.59 green + 0.11 blue, so an 8-bit image with the
// gray table (entry i = i, i, i) is written with its pixel values unchanged.
// -2 cannot create, -3 depth other than 1, 4, 8, 24 or a short write.
int WriteSunPm(const PictureView& picture, const std::string& path);

// GIF87a with a global colour map and LZW-compressed data. -1 more than 256
// colours or a write error, -2 cannot create, -3 depth other than 1, 4, 8, 24
// or a size beyond the format's 16 bits (nothing is created for -1 on
// colours, -2 or -3).
int WriteGif(const PictureView& picture, const std::string& path);

// ZSoft PCX version 5, run-length encoded: 1 to 4 planes of 1 bit for up to
// 16 colours (black first), else 8 bits with a 256-entry palette at the end.
// -1 more than 256 colours, -2 cannot create, -3 depth other than 1, 4, 8, 24,
// a size beyond the format's 16 bits, or a write error.
int WritePcx(const PictureView& picture, const std::string& path);

// PNG that keeps the depth: 1-, 4- and 8-bit pictures as palette PNG of that
// depth with an entry for every index (a grey-ramp table as grey PNG), 24-bit
// as RGB. -2 cannot create, -3 depth other than 1, 4, 8, 24 or a write error.
int WritePng(const PictureView& picture, const std::string& path);

// Baseline JPEG at quality 1 to 100 (clamped): 24-bit as colour, 8-bit with
// the grey ramp as grey, other palette pictures expanded to colour. -2 cannot
// create, -3 depth other than 1, 4, 8, 24, a side beyond 65500 or a write error.
int WriteJpeg(const PictureView& picture, const std::string& path, int quality);

// WebP: lossy (VP8) at quality 1 to 100 (clamped), or lossless (VP8L) with
// exact pixels; libwebp's method 4 either way. WebP has no grey and no
// palette: every picture is written as colour. -2 cannot create, -3 depth
// other than 1, 4, 8, 24, a side beyond 16383 or a write error.
int WriteWebP(const PictureView& picture, const std::string& path, int quality, bool lossless);

// JPEG XL at effort 7: lossy (VarDCT) at the distance cjxl gives the quality
// 1 to 100 (90 is distance 1), or lossless (modular, distance 0). 24-bit and
// palette pictures as colour, 8-bit with the grey ramp as grey. -2 cannot
// create, -3 depth other than 1, 4, 8, 24 or an encoder or write error.
int WriteJxl(const PictureView& picture, const std::string& path, int quality, bool lossless);

// AVIF, one still image through libavif at speed 6: a grey-ramp picture as
// 8-bit 4:0:0, others as 8-bit colour (palette pictures expanded), 4:2:0 at
// quality 1 to 100 (clamped) or, lossless, 4:4:4 with exact samples. -2
// cannot create, -3 depth other than 1, 4, 8, 24, a side beyond 65536, an
// encoder failure or a write error.
int WriteAvif(const PictureView& picture, const std::string& path, int quality, bool lossless);
