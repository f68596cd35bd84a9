// TIFF files through libtiff. The library handles the directory, byte order,
// strips, tiles and decompression; this file decides from a few tags what the
// image becomes in the record and unpacks each decoded row into it:
//   bilevel grey           -> 1-bit (set bit black)
//   grey, palette <= 8 bit -> 8-bit with a 256-entry table
//   RGB, palette 9-10 bit  -> 24-bit
#include <tiffio.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "image/image_limits.h"
#include "app/image_record.h"
#include "import/converter_fail.h"
#include "import/readers.h"

namespace {

enum class TiffKind { Bilevel, Grey, Rgb, Palette, DeepPalette };

// Samples are read up to two bytes past their own; buffers carry this much slack.
constexpr std::size_t kBufferSlack = 4;
constexpr std::uint32_t kMaxPaletteColors = 1024;

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using UniqueTiff = std::unique_ptr<TIFF, TiffCloser>;

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

// What a decoded row holds and how its samples map to the record.
struct TiffLayout {
    TiffKind kind = TiffKind::Grey;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    unsigned bps = 1;
    unsigned spp = 1;
    unsigned sampleMask = 1;
    bool separatePlanes = false;
    // Sample to stored byte: widened grey or colour level, palette index, or bit.
    std::array<std::uint8_t, 256> level{};
    // Colours of a palette image, already scaled to 8 bits.
    std::array<Rgb, kMaxPaletteColors> palette{};
    std::uint64_t rowSize = 0;
};

// Samples of bps bits taken most significant bits first, across byte boundaries.
class BitCursor {
public:
    BitCursor(const std::uint8_t* data, unsigned bps) : data_(data), bps_(bps), mask_((1u << bps) - 1) {}
    unsigned Next()
    {
        const std::uint8_t* p = data_ + (bit_ >> 3);
        const unsigned window = (unsigned{p[0]} << 16) | (unsigned{p[1]} << 8) | p[2];
        const unsigned shift = 24 - static_cast<unsigned>(bit_ & 7) - bps_;
        bit_ += bps_;
        return (window >> shift) & mask_;
    }
    void Skip(unsigned samples) { bit_ += std::uint64_t{samples} * bps_; }

private:
    const std::uint8_t* data_;
    std::uint64_t bit_ = 0;
    unsigned bps_;
    unsigned mask_;
};

// The common case, one byte per sample.
class ByteCursor {
public:
    ByteCursor(const std::uint8_t* data, unsigned) : data_(data) {}
    unsigned Next() { return *data_++; }
    void Skip(unsigned samples) { data_ += samples; }

private:
    const std::uint8_t* data_;
};

// Stores count pixels of a decoded row, starting at column first of the
// memory row. plane is the sample a separate-plane row holds, or -1 when the
// row holds every sample of each pixel.
template <class Cursor>
void StorePixels(const TiffLayout& t, const std::uint8_t* source, int plane, std::uint8_t* row, std::uint32_t first,
                 std::uint32_t count)
{
    Cursor cursor(source, t.bps);
    const unsigned skip = plane < 0 ? t.spp - 1 : 0;
    switch (t.kind) {
    case TiffKind::Bilevel:
        for (std::uint32_t x = first; x < first + count; ++x) {
            const auto bit = static_cast<std::uint8_t>(0x80 >> (x & 7));
            if (t.level[cursor.Next()])
                row[x >> 3] |= bit;
            else
                row[x >> 3] &= static_cast<std::uint8_t>(~bit);
            cursor.Skip(skip);
        }
        break;
    case TiffKind::Grey:
    case TiffKind::Palette:
        for (std::uint32_t x = first; x < first + count; ++x) {
            row[x] = t.level[cursor.Next()];
            cursor.Skip(skip);
        }
        break;
    case TiffKind::Rgb:
        if (plane < 0) {
            for (std::uint32_t x = first; x < first + count; ++x) {
                std::uint8_t* p = row + 3 * std::size_t{x};
                p[2] = t.level[cursor.Next()];
                p[1] = t.level[cursor.Next()];
                p[0] = t.level[cursor.Next()];
                cursor.Skip(t.spp - 3);  // a fourth sample (alpha) is dropped
            }
        } else {
            // Red, green and blue planes land on bytes 2, 1 and 0 of each pixel.
            std::uint8_t* p = row + 3 * std::size_t{first} + (2 - plane);
            for (std::uint32_t i = 0; i < count; ++i, p += 3)
                *p = t.level[cursor.Next()];
        }
        break;
    case TiffKind::DeepPalette:
        for (std::uint32_t x = first; x < first + count; ++x) {
            const Rgb& c = t.palette[cursor.Next()];
            std::uint8_t* p = row + 3 * std::size_t{x};
            p[0] = c.blue;
            p[1] = c.green;
            p[2] = c.red;
            cursor.Skip(skip);
        }
        break;
    }
}

void StoreRow(const TiffLayout& t, const std::uint8_t* source, int plane, std::uint32_t fileRow,
              std::uint32_t first, std::uint32_t count)
{
    std::uint8_t* row = image.imageBits.data() + (t.height - 1 - fileRow) * t.rowSize;
    if (t.bps == 8)
        StorePixels<ByteCursor>(t, source, plane, row, first, count);
    else
        StorePixels<BitCursor>(t, source, plane, row, first, count);
}

int Fail(const char* message)
{
    return ConverterFail(message, nullptr);
}

// Bits a decoded row of pixels needs: every sample, or one plane's.
std::uint64_t RowBits(const TiffLayout& t, std::uint32_t pixels)
{
    return std::uint64_t{pixels} * t.bps * (t.separatePlanes ? 1 : t.spp);
}

// The samples the reader needs: with separate planes the three colour planes
// of an RGB image, else only the first.
int PlanesToRead(const TiffLayout& t)
{
    return t.separatePlanes && t.kind == TiffKind::Rgb ? 3 : 1;
}

std::unique_ptr<std::uint8_t[]> NewBuffer(std::uint64_t size)
{
    if (size == 0 || size > ImageByteLimit())
        return nullptr;
    return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[size + kBufferSlack]());
}

std::string LineMessage(std::uint32_t row)
{
    return "bad data read on line " + std::to_string(row);
}

int ReadStrips(TIFF* tif, const TiffLayout& t)
{
    const tmsize_t lineBytes = TIFFScanlineSize(tif);
    if (lineBytes <= 0 || static_cast<std::uint64_t>(lineBytes) * 8 < RowBits(t, t.width))
        return Fail("can't allocate memory for scanline buffer");
    std::unique_ptr<std::uint8_t[]> line = NewBuffer(static_cast<std::uint64_t>(lineBytes));
    if (!line)
        return Fail("can't allocate memory for scanline buffer");
    // Plane by plane: libtiff decodes each plane's strips front to back.
    for (int plane = 0; plane < PlanesToRead(t); ++plane) {
        for (std::uint32_t r = 0; r < t.height; ++r) {
            if (TIFFReadScanline(tif, line.get(), r, static_cast<std::uint16_t>(plane)) < 0)
                return Fail(LineMessage(r).c_str());
            StoreRow(t, line.get(), t.separatePlanes ? plane : -1, r, 0, t.width);
        }
    }
    return 0;
}

int ReadTiles(TIFF* tif, const TiffLayout& t)
{
    std::uint32_t tileWidth = 0;
    std::uint32_t tileLength = 0;
    if (!TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth) || !TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength) ||
        tileWidth == 0 || tileLength == 0)
        return Fail("bad tile size");
    const tmsize_t tileBytes = TIFFTileSize(tif);
    const tmsize_t tileRowBytes = TIFFTileRowSize(tif);
    if (tileBytes <= 0 || tileRowBytes <= 0 ||
        static_cast<std::uint64_t>(tileRowBytes) * 8 < RowBits(t, tileWidth) ||
        static_cast<std::uint64_t>(tileRowBytes) * tileLength > static_cast<std::uint64_t>(tileBytes))
        return Fail("bad tile size");
    std::unique_ptr<std::uint8_t[]> tile = NewBuffer(static_cast<std::uint64_t>(tileBytes));
    if (!tile)
        return Fail("can't allocate memory for scanline buffer");
    for (int plane = 0; plane < PlanesToRead(t); ++plane) {
        for (std::uint32_t y = 0; y < t.height; y += std::min(tileLength, t.height - y)) {
            const std::uint32_t rows = std::min(tileLength, t.height - y);
            for (std::uint32_t x = 0; x < t.width; x += std::min(tileWidth, t.width - x)) {
                if (TIFFReadTile(tif, tile.get(), x, y, 0, static_cast<std::uint16_t>(plane)) < 0)
                    return Fail(LineMessage(y).c_str());
                const std::uint32_t columns = std::min(tileWidth, t.width - x);
                for (std::uint32_t ty = 0; ty < rows; ++ty)
                    StoreRow(t, tile.get() + ty * static_cast<std::size_t>(tileRowBytes),
                             t.separatePlanes ? plane : -1, y + ty, x, columns);
            }
        }
    }
    return 0;
}

// Uncompressed pixel data cannot be larger than its file: refuse such a
// header before the image is allocated. Compressed data may expand far
// (a blank fax page is a few hundred bytes), so it is held only to the size limit.
bool UncompressedDataFits(TIFF* tif, const TiffLayout& t)
{
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
    if (compression != COMPRESSION_NONE)
        return true;
    struct stat info;
    if (fstat(TIFFFileno(tif), &info) != 0)
        return false;
    const std::uint64_t dataBits = RowBits(t, t.width) * (t.separatePlanes ? t.spp : 1);
    return (dataBits + 7) / 8 * t.height <= static_cast<std::uint64_t>(info.st_size);
}

// Works out the kind of image and its sample tables; 0, or the failure result.
int ClassifyImage(TIFF* tif, std::uint16_t photometric, TiffLayout& t)
{
    const bool bilevel = t.bps == 1 && t.spp == 1;
    if (bilevel) {
        // Set bits are black: the sample for min-is-white, 1 - sample for min-is-black.
        switch (photometric) {
        case PHOTOMETRIC_MINISWHITE:
            t.kind = TiffKind::Bilevel;
            t.level[1] = 1;
            return 0;
        case PHOTOMETRIC_MINISBLACK:
            t.kind = TiffKind::Bilevel;
            t.level[0] = 1;
            return 0;
        case PHOTOMETRIC_RGB:
            return Fail("can only handle 1-channel gray scale or 1- or 3-channel color");
        case PHOTOMETRIC_PALETTE:
            break;  // two colours from the map, below
        default:
            return Fail("unknown photometric");
        }
    }

    switch (photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
        t.kind = TiffKind::Grey;
        break;
    case PHOTOMETRIC_RGB:
        if (t.spp < 3)
            return Fail("can only handle 1-channel gray scale or 1- or 3-channel color");
        t.kind = TiffKind::Rgb;
        break;
    case PHOTOMETRIC_PALETTE: {
        if (t.bps > 10)
            return Fail("too many colors");
        std::uint16_t* red = nullptr;
        std::uint16_t* green = nullptr;
        std::uint16_t* blue = nullptr;
        if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
            return Fail("error getting colormaps");
        const std::uint32_t colors = t.sampleMask + 1;
        for (std::uint32_t i = 0; i < colors; ++i) {
            t.palette[i] = Rgb{static_cast<std::uint8_t>(red[i] * 255u / 65535u),
                               static_cast<std::uint8_t>(green[i] * 255u / 65535u),
                               static_cast<std::uint8_t>(blue[i] * 255u / 65535u)};
        }
        t.kind = t.bps <= 8 ? TiffKind::Palette : TiffKind::DeepPalette;
        break;
    }
    case PHOTOMETRIC_MASK:
        return Fail("don't know how to handle PHOTOMETRIC_MASK");
    case 32768:
        return Fail("don't know how to handle PHOTOMETRIC_DEPTH");
    default:
        return Fail("unknown photometric");
    }

    if (t.kind != TiffKind::Palette && t.kind != TiffKind::DeepPalette && t.sampleMask > 255)
        return Fail("bits/sample is too large - try reconfiguring with PGM_BIGGRAYS or without PPM_PACKCOLORS");

    // Grey and colour levels widened to 0..255; palette indices kept.
    const unsigned m = t.sampleMask;
    for (unsigned s = 0; s <= m && s < t.level.size(); ++s) {
        if (t.kind == TiffKind::Palette)
            t.level[s] = static_cast<std::uint8_t>(s);
        else if (photometric == PHOTOMETRIC_MINISWHITE)
            t.level[s] = static_cast<std::uint8_t>((m - s) * 255 / m);
        else
            t.level[s] = static_cast<std::uint8_t>(s * 255 / m);
    }
    return 0;
}

// Builds imageHeader and imageInfo and allocates the cleared pixel rows.
bool BuildRecord(TiffLayout& t)
{
    const std::uint32_t bitCount =
        t.kind == TiffKind::Bilevel ? 1 : (t.kind == TiffKind::Rgb || t.kind == TiffKind::DeepPalette) ? 24 : 8;
    ImageSize size;
    if (!CheckImageSize(t.width, t.height, bitCount, &size))
        return false;
    t.rowSize = size.rowSize;
    BITMAPINFOHEADER2 header;
    header.cx = t.width;
    header.cy = t.height;
    header.cBitCount = static_cast<std::uint16_t>(bitCount);
    header.cbImage = static_cast<std::uint32_t>(size.totalBytes);
    header.cclrUsed = ColorCountForDepth(bitCount);
    image.imageHeader = NewHeader2(header);
    image.imageInfo = NewInfo2(header, header.cclrUsed);
    if (!image.imageHeader || !image.imageInfo)
        return false;
    auto& colors = image.imageInfo->colors;
    if (t.kind == TiffKind::Bilevel) {
        colors[0] = RGB2{255, 255, 255, 0};
        colors[1] = RGB2{0, 0, 0, 0};
    } else if (t.kind == TiffKind::Palette) {
        for (std::uint32_t i = 0; i <= t.sampleMask; ++i)
            colors[i] = RGB2{t.palette[i].blue, t.palette[i].green, t.palette[i].red, 0};
    } else if (t.kind == TiffKind::Grey) {
        for (unsigned i = 0; i < 256; ++i) {
            const auto v = static_cast<std::uint8_t>(i);
            colors[i] = RGB2{v, v, v, 0};
        }
    }
    return image.imageBits.Allocate(size.totalBytes);
}

int ReadOpenTiff(TIFF* tif)
{
    auto layout = std::make_unique<TiffLayout>();
    TiffLayout& t = *layout;

    std::uint16_t bps = 1;
    std::uint16_t spp = 1;
    std::uint16_t photometric = 0;
    if (!TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bps))
        bps = 1;
    if (!TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &spp))
        spp = 1;
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric))
        return Fail("error getting photometric");
    if (spp != 1 && spp != 3 && spp != 4)
        return Fail("can only handle 1-channel gray scale or 1- or 3-channel color");
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &t.width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &t.height))
        return Fail("error getting image size");
    if (bps == 0)
        return Fail("bits/sample is zero");
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetField(tif, TIFFTAG_PLANARCONFIG, &planar);

    t.bps = bps;
    t.spp = spp;
    t.separatePlanes = planar == PLANARCONFIG_SEPARATE && spp > 1;
    // Masks of more than 16 bits are refused below either way; keep the shift defined.
    t.sampleMask = bps >= 16 ? 0xFFFFu : (1u << bps) - 1;
    if (bps > 16 && photometric == PHOTOMETRIC_PALETTE)
        return Fail("too many colors");
    if (int result = ClassifyImage(tif, photometric, t); result != 0)
        return result;
    if (!CheckImageSize(t.width, t.height, 1, nullptr))
        return Fail("image has no pixels or is too large");

    if (!UncompressedDataFits(tif, t))
        return Fail("image data larger than the file");

    image.formatName = "TIFF";
    if (!BuildRecord(t))
        return Fail("out of memory");
    return TIFFIsTiled(tif) ? ReadTiles(tif, t) : ReadStrips(tif, t);
}

}  // namespace

int ReadTiff(const std::string& path)
{
    // libtiff reports its own errors on the standard error stream through its
    // default handler, which only prints: nothing in it ends the program.
    UniqueTiff tif(TIFFOpen(path.c_str(), "r"));
    if (!tif)
        return -1;
    return ReadOpenTiff(tif.get());
}
