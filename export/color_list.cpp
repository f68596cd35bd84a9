#include "export/color_list.h"

#include <setjmp.h>

#include <climits>
#include <cstdint>

#include <netpbm/pm.h>
#include <netpbm/ppm.h>  // brings in ppmcmap.h, whose guard cannot take a second include

#include "image/image_limits.h"

namespace {

constexpr int kMaxColors = 256;

// The library's error exit: pm_error prints and exits unless a jump buffer is
// set. Each call that can reach it runs in one of the small functions below,
// which set the buffer around it and hold no object that a jump would skip.

void DropLibraryMessage(const char*) {}

void PrepareLibrary()
{
    static bool prepared = false;
    if (!prepared) {
        pm_init("lumy", 0);
        prepared = true;
    }
}

pixel** GuardedAllocArray(int cols, int rows)
{
    jmp_buf jump;
    jmp_buf* previous = nullptr;
    pixel** volatile result = nullptr;
    pm_setusererrormsgfn(DropLibraryMessage);
    pm_setjmpbufsave(&jump, &previous);
    if (setjmp(jump) == 0)
        result = ppm_allocarray(cols, rows);
    pm_setjmpbuf(previous);
    pm_setusererrormsgfn(nullptr);
    return result;
}

// Null with *failed 0 when the image has more than maxColors colours, with
// *failed 1 when the library failed.
colorhist_vector GuardedComputeColorHist(pixel** pixels, int cols, int rows, int maxColors, int* colors, int* failed)
{
    jmp_buf jump;
    jmp_buf* previous = nullptr;
    colorhist_vector volatile result = nullptr;
    *failed = 0;
    pm_setusererrormsgfn(DropLibraryMessage);
    pm_setjmpbufsave(&jump, &previous);
    if (setjmp(jump) == 0)
        result = ppm_computecolorhist(pixels, cols, rows, maxColors, colors);
    else
        *failed = 1;
    pm_setjmpbuf(previous);
    pm_setusererrormsgfn(nullptr);
    return result;
}

colorhash_table GuardedColorHistToColorHash(colorhist_vector list, int colors)
{
    jmp_buf jump;
    jmp_buf* previous = nullptr;
    colorhash_table volatile result = nullptr;
    pm_setusererrormsgfn(DropLibraryMessage);
    pm_setjmpbufsave(&jump, &previous);
    if (setjmp(jump) == 0)
        result = ppm_colorhisttocolorhash(list, colors);
    pm_setjmpbuf(previous);
    pm_setusererrormsgfn(nullptr);
    return result;
}

void ExpandRow(const SourceImage& source, const pixel* entryColor, const std::uint8_t* row, pixel* out)
{
    const std::uint32_t cx = source.cx;
    switch (source.bitCount) {
    case 1:
        for (std::uint32_t x = 0; x < cx; ++x)
            out[x] = entryColor[(row[x >> 3] >> (7 - (x & 7))) & 1];
        break;
    case 4:
        for (std::uint32_t x = 0; x < cx; ++x)
            out[x] = entryColor[(x & 1) ? (row[x >> 1] & 15) : (row[x >> 1] >> 4)];
        break;
    case 8:
        for (std::uint32_t x = 0; x < cx; ++x)
            out[x] = entryColor[row[x]];
        break;
    default:  // 24: blue, green, red
        for (std::uint32_t x = 0; x < cx; ++x)
            PPM_ASSIGN(out[x], row[3 * x + 2], row[3 * x + 1], row[3 * x]);
        break;
    }
}

// The colour of each pixel value of a 1-, 4- or 8-bit image. A 1-bit image
// is white for 0 and black for 1 whatever its table holds.
void EntryColors(const SourceImage& source, pixel* entryColor)
{
    for (unsigned i = 0; i < 256; ++i) {
        if (source.bitCount == 1) {
            const pixval v = i == 0 ? 255 : 0;
            PPM_ASSIGN(entryColor[i], v, v, v);
        } else {
            const RGB2 c = source.Color(i);
            PPM_ASSIGN(entryColor[i], c.bRed, c.bGreen, c.bBlue);
        }
    }
}

constexpr std::uint32_t kEmptyCacheKey = 0xFFFFFFFFu;  // no colour packs to this

}  // namespace

ColorList::~ColorList()
{
    FreeAll();
}

void ColorList::FreeAll()
{
    if (hash_)
        ppm_freecolorhash(hash_);
    hash_ = nullptr;
    if (pixels_)
        ppm_freearray(static_cast<pixel**>(pixels_), rows_);
    pixels_ = nullptr;
    colors_ = 0;
}

ColorList::Result ColorList::Build(const SourceImage& source, bool blackFirst)
{
    FreeAll();
    source_ = &source;
    if (!IsWritableDepth(source.bitCount) || source.cx > INT_MAX || source.cy > INT_MAX)
        return kFailed;
    // The pixel array takes sizeof(pixel) bytes a pixel: keep it within a few
    // times the largest image buffer instead of asking the library for any size.
    const std::uint64_t pixelCount = std::uint64_t{source.cx} * source.cy;
    if (pixelCount > 4 * ImageByteLimit() / sizeof(pixel))
        return kFailed;

    PrepareLibrary();
    const int cols = static_cast<int>(source.cx);
    const int rows = static_cast<int>(source.cy);
    pixel** pixels = GuardedAllocArray(cols, rows);
    if (!pixels)
        return kFailed;
    pixels_ = pixels;
    rows_ = rows;

    pixel entryColor[256];
    EntryColors(source, entryColor);
    for (std::uint32_t y = 0; y < source.cy; ++y)
        ExpandRow(source, entryColor, source.TopRow(y), pixels[y]);

    int colors = 0;
    int failed = 0;
    colorhist_vector list = GuardedComputeColorHist(pixels, cols, rows, kMaxColors, &colors, &failed);
    if (!list)
        return failed ? kFailed : kTooManyColors;

    if (blackFirst) {
        pixel black;
        PPM_ASSIGN(black, 0, 0, 0);
        ppm_addtocolorhist(list, &colors, kMaxColors, &black, 0, 0);
    }
    for (int i = 0; i < colors; ++i) {
        red_[i] = static_cast<std::uint8_t>(PPM_GETR(list[i].color));
        green_[i] = static_cast<std::uint8_t>(PPM_GETG(list[i].color));
        blue_[i] = static_cast<std::uint8_t>(PPM_GETB(list[i].color));
    }
    hash_ = GuardedColorHistToColorHash(list, colors);
    ppm_freecolorhist(list);
    if (!hash_)
        return kFailed;
    colors_ = colors;

    if (source.bitCount == 24)
        cacheKey_.fill(kEmptyCacheKey);
    else
        BuildIndexOfEntry();
    return kBuilt;
}

int ColorList::LookUp(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    pixel p;
    PPM_ASSIGN(p, red, green, blue);
    const int index = ppm_lookupcolor(hash_, &p);
    return index < 0 ? 0 : index;
}

// Every pixel value of an indexed image is looked up once, not every pixel.
void ColorList::BuildIndexOfEntry()
{
    for (unsigned i = 0; i < 256; ++i) {
        if (source_->bitCount == 1) {
            const std::uint8_t v = i == 0 ? 255 : 0;
            indexOfEntry_[i] = static_cast<std::uint8_t>(LookUp(v, v, v));
        } else {
            const RGB2 c = source_->Color(i);
            indexOfEntry_[i] = static_cast<std::uint8_t>(LookUp(c.bRed, c.bGreen, c.bBlue));
        }
    }
}

void ColorList::TopRowIndices(std::uint32_t y, std::uint8_t* out)
{
    const std::uint8_t* row = source_->TopRow(y);
    const std::uint32_t cx = source_->cx;
    switch (source_->bitCount) {
    case 1:
        for (std::uint32_t x = 0; x < cx; ++x)
            out[x] = indexOfEntry_[(row[x >> 3] >> (7 - (x & 7))) & 1];
        break;
    case 4:
        for (std::uint32_t x = 0; x < cx; ++x)
            out[x] = indexOfEntry_[(x & 1) ? (row[x >> 1] & 15) : (row[x >> 1] >> 4)];
        break;
    case 8:
        for (std::uint32_t x = 0; x < cx; ++x)
            out[x] = indexOfEntry_[row[x]];
        break;
    default:
        for (std::uint32_t x = 0; x < cx; ++x) {
            const std::uint8_t* p = row + 3 * x;
            const std::uint32_t key = (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
            const std::uint32_t slot = (key * 2654435761u) >> (32 - kCacheBits);
            if (cacheKey_[slot] != key) {
                cacheKey_[slot] = key;
                cacheIndex_[slot] = static_cast<std::uint8_t>(LookUp(p[2], p[1], p[0]));
            }
            out[x] = cacheIndex_[slot];
        }
        break;
    }
}
