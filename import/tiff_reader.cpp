// TIFF files through libtiff. The library handles the directory, byte order,
// strips, tiles and decompression; this file decides from a few tags what the
// image becomes in the record and unpacks each decoded row into it:
//   bilevel grey                 -> 1-bit (set bit black)
//   grey up to 8 and 16 bits     -> 8-bit with a 256-entry table
//   palette <= 8 bit             -> 8-bit with a 256-entry table
//   RGB up to 8 and 16 bits,
//   palette 9-10 bit             -> 24-bit
//   grey with alpha, 8 or 16 bits -> 8-bit grey over white
//   8-bit CMYK with a CMYK profile -> 24-bit through the profile
//   anything else libtiff's RGBA interface decodes (alpha, CMYK, YCbCr,
//   JPEG, LogLuv...)             -> 24-bit over white
#include <tiffio.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "image/image_limits.h"
#include "image/work_pool.h"
#include "import/colour_profile.h"
#include "import/file_metadata.h"
#include "import/decoders.h"
#include "import/tiff_input.h"

namespace {

enum class TiffKind { Bilevel, Grey, GreyAlpha, Rgb, Palette, DeepPalette };

// Samples are read up to two bytes past their own; buffers carry this much slack.
constexpr std::size_t kBufferSlack = 4;
constexpr std::uint32_t kMaxPaletteColors = 1024;

constexpr const char* kFormatName = "TIFF";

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
    bool premultiplied = false;  // grey with alpha: the grey already multiplied by it
};

// A sample c with alpha a over white, both 0..255: a premultiplied sample
// only needs the white let through, c + 255 - a; a straight one is mixed,
// (a·c + (255 - a)·255) / 255, rounded.
std::uint8_t OverWhite(unsigned c, unsigned a, bool premultiplied)
{
    if (premultiplied)
        return static_cast<std::uint8_t>(std::min(255u, c + 255u - a));
    return static_cast<std::uint8_t>((a * c + (255u - a) * 255u + 127u) / 255u);
}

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

// 16-bit samples (in the machine's order once libtiff decoded them), scaled to 8 bits, rounded.
class WideCursor {
public:
    WideCursor(const std::uint8_t* data, unsigned) : data_(data) {}
    unsigned Next()
    {
        std::uint16_t v;
        std::memcpy(&v, data_, 2);
        data_ += 2;
        return (v * 255u + 32767u) / 65535u;
    }
    void Skip(unsigned samples) { data_ += 2 * std::size_t{samples}; }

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
    case TiffKind::GreyAlpha:
        if (plane < 0) {
            for (std::uint32_t x = first; x < first + count; ++x) {
                const unsigned grey = t.level[cursor.Next()];
                row[x] = OverWhite(grey, cursor.Next(), t.premultiplied);
                cursor.Skip(t.spp - 2);  // further extra samples are dropped
            }
        } else if (plane == 0) {
            for (std::uint32_t x = first; x < first + count; ++x)
                row[x] = t.level[cursor.Next()];
        } else {
            // The alpha plane comes after the grey one, already in the row.
            for (std::uint32_t x = first; x < first + count; ++x)
                row[x] = OverWhite(row[x], cursor.Next(), t.premultiplied);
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

// Bilevel samples from a byte boundary are the picture's bits already, or
// their inverse for min-is-black; bits past the last pixel stay clear.
void StoreBilevelBytes(const TiffLayout& t, const std::uint8_t* source, std::uint8_t* row, std::uint32_t count)
{
    const std::size_t bytes = (std::size_t{count} + 7) / 8;
    const std::uint8_t flip = t.level[0] ? 0xFF : 0x00;
    for (std::size_t i = 0; i < bytes; ++i)
        row[i] = static_cast<std::uint8_t>(source[i] ^ flip);
    if (count % 8 != 0)
        row[bytes - 1] &= static_cast<std::uint8_t>(0xFF << (8 - count % 8));
}

void StoreRow(const TiffLayout& t, Picture& picture, const std::uint8_t* source, int plane, std::uint32_t fileRow,
              std::uint32_t first, std::uint32_t count)
{
    std::uint8_t* row = picture.TopRow(fileRow);
    if (t.kind == TiffKind::Bilevel && t.bps == 1 && t.spp == 1 && first % 8 == 0)
        StoreBilevelBytes(t, source, row + first / 8, count);
    else if (t.bps == 8)
        StorePixels<ByteCursor>(t, source, plane, row, first, count);
    else if (t.bps == 16)
        StorePixels<WideCursor>(t, source, plane, row, first, count);
    else
        StorePixels<BitCursor>(t, source, plane, row, first, count);
}

// A decode that failed, and why; empty reason while all is well.
struct TiffStatus {
    std::string reason;
    std::vector<std::string> warnings;  // a colour profile passed over
    bool failed() const { return !reason.empty(); }
};

int Fail(TiffStatus& status, const std::string& reason)
{
    status.reason = reason;
    return -1;
}

// Bits a decoded row of pixels needs: every sample, or one plane's.
std::uint64_t RowBits(const TiffLayout& t, std::uint32_t pixels)
{
    return std::uint64_t{pixels} * t.bps * (t.separatePlanes ? 1 : t.spp);
}

// The samples the reader needs: with separate planes the three colour planes
// of an RGB image or grey and alpha, else only the first.
int PlanesToRead(const TiffLayout& t)
{
    if (!t.separatePlanes)
        return 1;
    return t.kind == TiffKind::Rgb ? 3 : t.kind == TiffKind::GreyAlpha ? 2 : 1;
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

struct TiffTarget {
    TIFF* tif;
    const TiffLayout& t;
    Picture& picture;
    TiffStatus& status;
};

// Rows [begin, end) of one plane through the scan-line interface, begin at
// the start of a strip; the first row libtiff could not read, or end.
std::uint32_t ReadStripRows(TIFF* tif, const TiffLayout& t, Picture& picture, std::uint8_t* line, int plane,
                            std::uint32_t begin, std::uint32_t end)
{
    for (std::uint32_t r = begin; r < end; ++r) {
        if (TIFFReadScanline(tif, line, r, static_cast<std::uint16_t>(plane)) < 0)
            return r;
        StoreRow(t, picture, line, t.separatePlanes ? plane : -1, r, 0, t.width);
    }
    return end;
}

struct TileShape {
    std::uint32_t width = 0;
    std::uint32_t length = 0;
    std::uint64_t bytes = 0;     // a whole tile
    std::uint64_t rowBytes = 0;  // one row of a tile
};

// The rows of tiles that start in [begin, end) of one plane; the first row
// of the tiles libtiff could not read, or end.
std::uint32_t ReadTileRows(TIFF* tif, const TiffLayout& t, Picture& picture, std::uint8_t* tile, const TileShape& shape,
                           int plane, std::uint32_t begin, std::uint32_t end)
{
    for (std::uint32_t y = begin; y < end; y += std::min(shape.length, t.height - y)) {
        const std::uint32_t rows = std::min(shape.length, t.height - y);
        for (std::uint32_t x = 0; x < t.width; x += std::min(shape.width, t.width - x)) {
            if (TIFFReadTile(tif, tile, x, y, 0, static_cast<std::uint16_t>(plane)) < 0)
                return y;
            const std::uint32_t columns = std::min(shape.width, t.width - x);
            for (std::uint32_t ty = 0; ty < rows; ++ty)
                StoreRow(t, picture, tile + ty * shape.rowBytes, t.separatePlanes ? plane : -1, y + ty, x, columns);
        }
    }
    return end;
}

// libtiff's handles are not shared between threads, so each band of rows
// (whole strips or rows of tiles, `granule` rows apart) opens a handle of its
// own over the same bytes and page, and readBand(tif, plane, begin, end)
// reads it. Planes go one after the other: grey's alpha plane mixes into the
// grey already stored. True when every band read cleanly; false when the
// picture is too small to share or anything failed or reported an error. The
// caller then reads it all again on its own handle, so a damaged file fails
// with the same line and message whether or not its bands were shared.
template <class ReadBand>
bool ReadBandsInParallel(const TiffTarget& target, std::uint32_t granule, ReadBand&& readBand)
{
    const TiffLayout& t = target.t;
    const std::uint64_t workBytes = t.rowSize * t.height;
    if (granule == 0 || granule >= t.height || !work::WouldShare(workBytes))
        return false;
    const ByteSpan bytes = InputOf(target.tif).bytes;
    const tdir_t page = TIFFCurrentDirectory(target.tif);
    std::atomic<bool> clean{true};
    for (int plane = 0; plane < PlanesToRead(t) && clean.load(); ++plane) {
        work::RunBands(
            t.height, workBytes,
            [&](std::uint32_t begin, std::uint32_t end) {
                if (!clean.load(std::memory_order_relaxed))
                    return;
                TiffInput input;
                input.bytes = bytes;
                UniqueTiff tif = OpenTiffInput(input);
                if (!tif || (page > 0 && !TIFFSetDirectory(tif.get(), page)) ||
                    !readBand(tif.get(), plane, begin, end) || input.errors != 0)
                    clean.store(false, std::memory_order_relaxed);
            },
            granule);
    }
    return clean.load();
}

// Strips hold independent runs of rows for these codecs; others (old-style
// JPEG, say) keep state from strip to strip and are read in one pass.
bool StripsStandAlone(TIFF* tif)
{
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
    switch (compression) {
    case COMPRESSION_NONE:
    case COMPRESSION_LZW:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_PACKBITS:
    case COMPRESSION_ZSTD:
    case COMPRESSION_LZMA:
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
        return true;
    default:
        return false;
    }
}

int ReadStrips(const TiffTarget& target)
{
    TIFF* tif = target.tif;
    const TiffLayout& t = target.t;
    TiffStatus& status = target.status;
    const tmsize_t lineBytes = TIFFScanlineSize(tif);
    if (lineBytes <= 0 || static_cast<std::uint64_t>(lineBytes) * 8 < RowBits(t, t.width))
        return Fail(status, "can't allocate memory for scanline buffer");
    std::uint32_t rowsPerStrip = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    const auto readBand = [&](TIFF* band, int plane, std::uint32_t begin, std::uint32_t end) {
        std::unique_ptr<std::uint8_t[]> line = NewBuffer(static_cast<std::uint64_t>(lineBytes));
        return line && ReadStripRows(band, t, target.picture, line.get(), plane, begin, end) == end;
    };
    if (StripsStandAlone(tif) && ReadBandsInParallel(target, rowsPerStrip, readBand))
        return 0;
    std::unique_ptr<std::uint8_t[]> line = NewBuffer(static_cast<std::uint64_t>(lineBytes));
    if (!line)
        return Fail(status, "can't allocate memory for scanline buffer");
    // Plane by plane: libtiff decodes each plane's strips front to back.
    for (int plane = 0; plane < PlanesToRead(t); ++plane) {
        const std::uint32_t failed = ReadStripRows(tif, t, target.picture, line.get(), plane, 0, t.height);
        if (failed < t.height)
            return Fail(status, LineMessage(failed));
    }
    return 0;
}

int ReadTiles(const TiffTarget& target)
{
    TIFF* tif = target.tif;
    const TiffLayout& t = target.t;
    TiffStatus& status = target.status;
    TileShape shape;
    if (!TIFFGetField(tif, TIFFTAG_TILEWIDTH, &shape.width) || !TIFFGetField(tif, TIFFTAG_TILELENGTH, &shape.length) ||
        shape.width == 0 || shape.length == 0)
        return Fail(status, "bad tile size");
    const tmsize_t tileBytes = TIFFTileSize(tif);
    const tmsize_t tileRowBytes = TIFFTileRowSize(tif);
    if (tileBytes <= 0 || tileRowBytes <= 0 || static_cast<std::uint64_t>(tileRowBytes) * 8 < RowBits(t, shape.width) ||
        static_cast<std::uint64_t>(tileRowBytes) * shape.length > static_cast<std::uint64_t>(tileBytes))
        return Fail(status, "bad tile size");
    shape.bytes = static_cast<std::uint64_t>(tileBytes);
    shape.rowBytes = static_cast<std::uint64_t>(tileRowBytes);
    const auto readBand = [&](TIFF* band, int plane, std::uint32_t begin, std::uint32_t end) {
        std::unique_ptr<std::uint8_t[]> tile = NewBuffer(shape.bytes);
        return tile && ReadTileRows(band, t, target.picture, tile.get(), shape, plane, begin, end) == end;
    };
    if (StripsStandAlone(tif) && ReadBandsInParallel(target, shape.length, readBand))
        return 0;
    std::unique_ptr<std::uint8_t[]> tile = NewBuffer(shape.bytes);
    if (!tile)
        return Fail(status, "can't allocate memory for scanline buffer");
    for (int plane = 0; plane < PlanesToRead(t); ++plane) {
        const std::uint32_t failed = ReadTileRows(tif, t, target.picture, tile.get(), shape, plane, 0, t.height);
        if (failed < t.height)
            return Fail(status, LineMessage(failed));
    }
    return 0;
}

// Uncompressed pixel data cannot be larger than its file: refuse such a
// header before the image is allocated. Compressed data may expand far
// (a blank fax page is a few hundred bytes), so it is held only to the size limit.
bool UncompressedDataFits(TIFF* tif, const TiffLayout& t, std::uint64_t fileBytes)
{
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
    if (compression != COMPRESSION_NONE)
        return true;
    const std::uint64_t dataBits = RowBits(t, t.width) * (t.separatePlanes ? t.spp : 1);
    return (dataBits + 7) / 8 * t.height <= fileBytes;
}

// Works out the kind of image and its sample tables; 0, or the failure result.
int ClassifyImage(TIFF* tif, std::uint16_t photometric, TiffLayout& t, TiffStatus& status)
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
            return Fail(status, "can only handle 1-channel gray scale or 1- or 3-channel color");
        case PHOTOMETRIC_PALETTE:
            break;  // two colours from the map, below
        default:
            return Fail(status, "unknown photometric");
        }
    }

    switch (photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
        t.kind = TiffKind::Grey;
        break;
    case PHOTOMETRIC_RGB:
        if (t.spp < 3)
            return Fail(status, "can only handle 1-channel gray scale or 1- or 3-channel color");
        t.kind = TiffKind::Rgb;
        break;
    case PHOTOMETRIC_PALETTE: {
        if (t.bps > 10)
            return Fail(status, "too many colors");
        std::uint16_t* red = nullptr;
        std::uint16_t* green = nullptr;
        std::uint16_t* blue = nullptr;
        if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
            return Fail(status, "error getting colormaps");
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
        return Fail(status, "don't know how to handle PHOTOMETRIC_MASK");
    case 32768:
        return Fail(status, "don't know how to handle PHOTOMETRIC_DEPTH");
    default:
        return Fail(status, "unknown photometric");
    }

    // 16-bit samples arrive already scaled to 8 bits (WideCursor).
    if (t.bps == 16 && (t.kind == TiffKind::Grey || t.kind == TiffKind::Rgb))
        t.sampleMask = 255;
    if (t.kind != TiffKind::Palette && t.kind != TiffKind::DeepPalette && t.sampleMask > 255)
        return Fail(status, "bits/sample is too large - try reconfiguring with PGM_BIGGRAYS or without PPM_PACKCOLORS");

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

// Makes the cleared picture with its colour table.
bool MakeTiffPicture(TiffLayout& t, Picture& picture)
{
    const std::uint32_t bitCount = t.kind == TiffKind::Bilevel                                    ? 1
                                   : (t.kind == TiffKind::Rgb || t.kind == TiffKind::DeepPalette) ? 24
                                                                                                  : 8;
    const std::size_t colorCount = bitCount == 24 ? 0 : std::size_t{1} << bitCount;
    if (!MakePicture(t.width, t.height, bitCount, colorCount, &picture))
        return false;
    t.rowSize = picture.rowSize();
    auto& colors = picture.colors;
    if (t.kind == TiffKind::Bilevel) {
        colors[0] = RGB2{255, 255, 255, 0};
        colors[1] = RGB2{0, 0, 0, 0};
    } else if (t.kind == TiffKind::Palette) {
        for (std::uint32_t i = 0; i <= t.sampleMask; ++i)
            colors[i] = RGB2{t.palette[i].blue, t.palette[i].green, t.palette[i].red, 0};
    } else if (t.kind == TiffKind::Grey || t.kind == TiffKind::GreyAlpha) {
        for (unsigned i = 0; i < 256; ++i) {
            const auto v = static_cast<std::uint8_t>(i);
            colors[i] = RGB2{v, v, v, 0};
        }
    }
    return true;
}

// The kind of the first extra sample: EXTRASAMPLE_ASSOCALPHA, _UNASSALPHA, or
// EXTRASAMPLE_UNSPECIFIED when there is none.
std::uint16_t AlphaKind(TIFF* tif)
{
    std::uint16_t count = 0;
    std::uint16_t* kinds = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &count, &kinds) || count == 0 || !kinds)
        return EXTRASAMPLE_UNSPECIFIED;
    return kinds[0];
}

// Whatever libtiff's RGBA interface decodes, as 24 bits, or as 8-bit grey
// when grey is set. Its colours come multiplied by alpha already; but grey
// with unassociated alpha comes as stored, and is mixed with white here.
// libtiff stops at the first strip or tile it cannot read; an error it
// reported on the way refuses the file too, whatever the call returned.
int ReadThroughRgba(TIFF* tif, const TiffLayout& t, bool grey, std::uint16_t alphaKind, Picture& picture,
                    TiffStatus& status)
{
    char message[1024] = "";
    if (!TIFFRGBAImageOK(tif, message))
        return Fail(status, message);
    const std::uint64_t rasterBytes = std::uint64_t{4} * t.width * t.height;
    if (rasterBytes > ImageByteLimit())
        return Fail(status, "image has no pixels or is too large");
    std::unique_ptr<std::uint32_t[]> raster(new (std::nothrow) std::uint32_t[rasterBytes / 4]);
    if (!raster || !MakePicture(t.width, t.height, grey ? 8 : 24, grey ? 256 : 0, &picture))
        return Fail(status, "out of memory");
    const unsigned errorsBefore = InputOf(tif).errors;
    if (!TIFFReadRGBAImageOriented(tif, t.width, t.height, raster.get(), ORIENTATION_TOPLEFT, 1) ||
        InputOf(tif).errors != errorsBefore)
        return Fail(status, "bad image data");
    for (unsigned i = 0; i < picture.colors.size(); ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        picture.colors[i] = RGB2{v, v, v, 0};
    }
    const bool premultiplied = !(grey && alphaKind == EXTRASAMPLE_UNASSALPHA);
    auto overWhite = [premultiplied](std::uint32_t c, std::uint32_t a) { return OverWhite(c, a, premultiplied); };
    for (std::uint32_t y = 0; y < t.height; ++y) {
        const std::uint32_t* in = raster.get() + std::size_t{y} * t.width;
        std::uint8_t* out = picture.TopRow(y);
        for (std::uint32_t x = 0; x < t.width; ++x) {
            const std::uint32_t a = TIFFGetA(in[x]);
            if (grey) {
                out[x] = overWhite(TIFFGetR(in[x]), a);
            } else {
                out[3 * std::size_t{x}] = overWhite(TIFFGetB(in[x]), a);
                out[3 * std::size_t{x} + 1] = overWhite(TIFFGetG(in[x]), a);
                out[3 * std::size_t{x} + 2] = overWhite(TIFFGetR(in[x]), a);
            }
        }
    }
    return 0;
}

// The ICC profile tag's bytes (libtiff read them from within the file); empty without one.
ByteSpan ProfileOf(TIFF* tif)
{
    std::uint32_t length = 0;
    void* profile = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_ICCPROFILE, &length, &profile) || !profile)
        return {};
    return ByteSpan(static_cast<const std::uint8_t*>(profile), length);
}

// 8-bit CMYK in strips of interleaved samples, with a profile: the inks as
// stored, through the profile. 1 when the profile cannot be used (with a
// warning), and the caller goes the RGBA interface's way instead.
int ReadCmykThroughProfile(TIFF* tif, const TiffLayout& t, ByteSpan profile, Picture& picture, TiffStatus& status)
{
    Picture cmyk;
    if (!MakePicture(t.width, t.height, 32, 0, &cmyk) || !MakePicture(t.width, t.height, 24, 0, &picture))
        return Fail(status, "out of memory");
    if (TIFFScanlineSize64(tif) != std::int64_t{4} * t.width) {
        picture = Picture();
        return 1;
    }
    const unsigned errorsBefore = InputOf(tif).errors;
    for (std::uint32_t y = 0; y < t.height; ++y)
        if (TIFFReadScanline(tif, cmyk.TopRow(y), y, 0) < 0 || InputOf(tif).errors != errorsBefore)
            return Fail(status, "bad image data");
    if (std::string problem = ConvertCmykToSrgb(profile, false, &cmyk); !problem.empty()) {
        status.warnings.push_back(kIgnoringProfile + problem);
        picture = Picture();
        return 1;
    }
    for (std::uint32_t y = 0; y < t.height; ++y) {
        const std::uint8_t* in = cmyk.Row(y);
        std::uint8_t* out = picture.Row(y);
        for (std::uint32_t x = 0; x < t.width; ++x)
            std::memcpy(out + 3 * std::size_t{x}, in + 4 * std::size_t{x}, 3);
    }
    return 0;
}

// The profile of 8-bit CMYK that ReadCmykThroughProfile takes; empty for any other picture.
ByteSpan CmykProfile(TIFF* tif, std::uint16_t photometric, const TiffLayout& t, bool alpha)
{
    std::uint16_t inks = INKSET_CMYK;
    TIFFGetField(tif, TIFFTAG_INKSET, &inks);
    if (photometric != PHOTOMETRIC_SEPARATED || t.bps != 8 || t.spp != 4 || alpha || t.separatePlanes ||
        TIFFIsTiled(tif) || inks != INKSET_CMYK)
        return {};
    const ByteSpan profile = ProfileOf(tif);
    return profile.size() <= kMaxProfileBytes ? profile : ByteSpan{};
}

// Images the row unpacker does not take go through libtiff's RGBA interface.
// (Transparency masks and depth maps keep their refusals from the unpacker.)
bool NeedsRgbaInterface(std::uint16_t photometric, bool alpha)
{
    const bool unpacked = photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK ||
                          photometric == PHOTOMETRIC_RGB || photometric == PHOTOMETRIC_PALETTE ||
                          photometric == PHOTOMETRIC_MASK || photometric == 32768;
    return alpha || !unpacked;
}

int ReadOpenTiff(TIFF* tif, std::uint64_t fileBytes, Picture& picture, TiffStatus& status)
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
        return Fail(status, "error getting photometric");
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &t.width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &t.height))
        return Fail(status, "error getting image size");
    if (bps == 0)
        return Fail(status, "bits/sample is zero");
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetField(tif, TIFFTAG_PLANARCONFIG, &planar);
    t.separatePlanes = planar == PLANARCONFIG_SEPARATE && spp > 1;
    const std::uint16_t alphaKind = AlphaKind(tif);
    const bool alpha = alphaKind == EXTRASAMPLE_ASSOCALPHA || alphaKind == EXTRASAMPLE_UNASSALPHA;
    const bool grey = photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK;
    // libtiff's RGBA interface drops the alpha of 16-bit grey, and multiplies
    // separate planes of grey by an unassociated alpha: the unpacker takes these.
    const bool greyAlpha = grey && alpha && (bps == 8 || bps == 16) && spp >= 2;
    if (NeedsRgbaInterface(photometric, alpha) && !greyAlpha) {
        t.bps = bps;
        t.spp = spp;
        if (!CheckImageSize(t.width, t.height, 24, nullptr))
            return Fail(status, "image has no pixels or is too large");
        if (!UncompressedDataFits(tif, t, fileBytes))
            return Fail(status, "pixel data runs past the end of the file");
        if (const ByteSpan profile = CmykProfile(tif, photometric, t, alpha); !profile.empty()) {
            if (!CheckImageSize(t.width, t.height, 32, nullptr))
                return Fail(status, "image has no pixels or is too large");
            if (const int result = ReadCmykThroughProfile(tif, t, profile, picture, status); result <= 0)
                return result;
        }
        return ReadThroughRgba(tif, t, grey, alphaKind, picture, status);
    }
    if (spp != 1 && spp != 3 && spp != 4 && !greyAlpha)
        return Fail(status, "can only handle 1-channel gray scale or 1- or 3-channel color");

    t.bps = bps;
    t.spp = spp;
    // Masks of more than 16 bits are refused below either way; keep the shift defined.
    t.sampleMask = bps >= 16 ? 0xFFFFu : (1u << bps) - 1;
    if (bps > 16 && photometric == PHOTOMETRIC_PALETTE)
        return Fail(status, "too many colors");
    if (int result = ClassifyImage(tif, photometric, t, status); result != 0)
        return result;
    if (greyAlpha) {
        t.kind = TiffKind::GreyAlpha;
        t.premultiplied = alphaKind == EXTRASAMPLE_ASSOCALPHA;
    }
    if (!CheckImageSize(t.width, t.height, 1, nullptr))
        return Fail(status, "image has no pixels or is too large");

    if (!UncompressedDataFits(tif, t, fileBytes))
        return Fail(status, "pixel data runs past the end of the file");

    if (!MakeTiffPicture(t, picture))
        return Fail(status, "out of memory");
    const TiffTarget target{tif, t, picture, status};
    return TIFFIsTiled(tif) ? ReadTiles(target) : ReadStrips(target);
}

// The ICC profile tag converted to sRGB. Grey pictures convert their
// levels; CMYK went through its profile while it was read, or was turned
// into RGB by libtiff's RGBA interface, after which the profile no longer applies.
void ApplyProfile(TIFF* tif, DecodeResult* result)
{
    const ByteSpan profile = ProfileOf(tif);
    std::uint16_t photometric = 0;
    if (profile.empty() || !TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) ||
        photometric == PHOTOMETRIC_SEPARATED)
        return;
    if (!ProfileSizeAllowed(profile.size(), &result->warnings))
        return;
    const bool grey = photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK;
    ConvertToSrgb(profile, grey ? PixelColours::Grey : PixelColours::Colour, &result->picture, &result->warnings);
}

}  // namespace

DecodeResult DecodeTiff(ByteSpan bytes)
{
    return DecodeTiffPage(bytes, 0);
}

DecodeResult DecodeTiffPage(ByteSpan bytes, std::size_t index)
{
    TiffInput input;
    input.bytes = bytes;
    UniqueTiff tif = OpenTiffInput(input);
    DecodeResult result;
    if (!tif) {
        result = Refuse(input.libraryError.empty() ? "not a TIFF file" : input.libraryError);
        result.formatName = kFormatName;
        return result;
    }
    // libtiff walks the chain of directories and stops at a loop.
    const std::size_t pageCount = std::max<std::size_t>(1, TIFFNumberOfDirectories(tif.get()));
    if (index >= pageCount) {
        result = Refuse(PagePastTheEnd(index, pageCount));
        result.formatName = kFormatName;
        return result;
    }
    if (index > 0 && !TIFFSetDirectory(tif.get(), static_cast<tdir_t>(index))) {
        result = Refuse(input.libraryError.empty() ? "unreadable TIFF page" : input.libraryError);
        result.formatName = kFormatName;
        return result;
    }
    Picture picture;
    TiffStatus status;
    if (ReadOpenTiff(tif.get(), bytes.size(), picture, status) != 0 || status.failed()) {
        std::string reason = status.failed() ? status.reason : "unreadable TIFF file";
        if (!input.libraryError.empty())
            reason += ": " + input.libraryError;
        result = Refuse(reason);
        result.formatName = kFormatName;
        return result;
    }
    result = Decoded(std::move(picture), kFormatName);
    result.pageCount = pageCount;
    result.warnings = std::move(status.warnings);
    ApplyProfile(tif.get(), &result);
    result.picture.metadata = ReadTiffMetadata(bytes);
    return result;
}
