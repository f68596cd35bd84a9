#include "export/color_list.h"

#include "export/writable_picture.h"
#include "export/writers.h"
#include "export/converter_fail.h"
#include "image/work_pool.h"

#include <setjmp.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <mutex>
#include <vector>

#include <netpbm/pm.h>
#include <netpbm/ppm.h>  // brings in ppmcmap.h, whose guard cannot take a second include

namespace {

constexpr int kMaxColors = 256;

// The library's error exit: pm_error prints and exits unless a jump buffer is
// set. Each call that can reach it runs in one of the small functions below,
// which set the buffer around it and hold no object that a jump would skip.
// The jump buffer and the message hook are the library's process-wide
// globals, so these calls are serialised: the converter saves several files
// at once, and one thread's error must not jump into another's stack. The
// lock is taken before setjmp, so the jump back never passes over it.
std::mutex libraryMutex;

void DropLibraryMessage(const char*)
{
}

void PrepareLibrary()
{
    static std::once_flag prepared;
    std::call_once(prepared, [] { pm_init("lumy", 0); });
}

pixel** GuardedAllocArray(int cols, int rows)
{
    const std::lock_guard<std::mutex> lock(libraryMutex);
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
    const std::lock_guard<std::mutex> lock(libraryMutex);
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
    const std::lock_guard<std::mutex> lock(libraryMutex);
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

// The colour of each pixel value of a 1-, 4- or 8-bit image as 0xRRGGBB. A
// 1-bit image is white for 0 and black for 1 whatever its table holds.
void EntryColors(const PictureView& source, std::uint32_t* entryColor)
{
    for (unsigned i = 0; i < 256; ++i) {
        if (source.bitCount == 1) {
            entryColor[i] = i == 0 ? 0xFFFFFFu : 0;
        } else {
            const RGB2 c = source.Color(i);
            entryColor[i] = (std::uint32_t{c.bRed} << 16) | (std::uint32_t{c.bGreen} << 8) | c.bBlue;
        }
    }
}

constexpr std::uint32_t PackBgr(const std::uint8_t* p)
{
    return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

// The distinct values of a band of rows in order of first appearance, top
// row first: colours (0xRRGGBB) of a 24-bit picture, up to one more than a
// colour list takes, or the pixel values of an indexed one.
struct BandFirsts {
    static constexpr int kMostValues = 257;
    std::uint32_t values[kMostValues];
    int count = 0;
};

// A band's colours of a 24-bit picture, in an open-addressed set of four
// times the slots of the colours it can hold, so a free slot is always found.
void GatherBandColors(const PictureView& source, std::uint32_t begin, std::uint32_t end, BandFirsts& band)
{
    constexpr unsigned kBits = 11;
    constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;  // no colour packs to this
    static_assert((1u << kBits) >= 4 * BandFirsts::kMostValues);
    std::array<std::uint32_t, 1u << kBits> slots;
    slots.fill(kEmpty);
    for (std::uint32_t y = begin; y < end; ++y) {
        const std::uint8_t* row = source.TopRow(y);
        std::uint32_t last = kEmpty;
        for (std::uint32_t x = 0; x < source.cx; ++x) {
            const std::uint32_t rgb = PackBgr(row + 3 * x);
            if (rgb == last)
                continue;
            last = rgb;
            std::uint32_t slot = (rgb * 2654435761u) >> (32 - kBits);
            while (slots[slot] != rgb && slots[slot] != kEmpty)
                slot = (slot + 1) & ((1u << kBits) - 1);
            if (slots[slot] == rgb)
                continue;
            slots[slot] = rgb;
            band.values[band.count++] = rgb;
            if (band.count == BandFirsts::kMostValues)
                return;
        }
    }
}

// A band's pixel values of a 1-, 4- or 8-bit picture; the scan ends as soon
// as every value the depth allows has been met.
void GatherBandValues(const PictureView& source, std::uint32_t begin, std::uint32_t end, BandFirsts& band)
{
    bool seen[256] = {};
    const int values = source.bitCount == 8 ? 256 : (1 << source.bitCount);
    const auto meet = [&](unsigned value) {
        if (!seen[value]) {
            seen[value] = true;
            band.values[band.count++] = value;
        }
    };
    const std::uint32_t cx = source.cx;
    for (std::uint32_t y = begin; y < end && band.count < values; ++y) {
        const std::uint8_t* row = source.TopRow(y);
        switch (source.bitCount) {
        case 1:
            for (std::uint32_t x = 0; x < cx; ++x)
                meet((row[x >> 3] >> (7 - (x & 7))) & 1);
            break;
        case 4:
            for (std::uint32_t x = 0; x < cx; ++x)
                meet((x & 1) ? (row[x >> 1] & 15) : (row[x >> 1] >> 4));
            break;
        default:
            for (std::uint32_t x = 0; x < cx; ++x)
                meet(row[x]);
            break;
        }
    }
}

void GatherBand(const PictureView& source, std::uint32_t begin, std::uint32_t end, BandFirsts& band)
{
    if (source.bitCount == 24)
        GatherBandColors(source, begin, end, band);
    else
        GatherBandValues(source, begin, end, band);
}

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
    colors_ = 0;
}

int ColorList::FindSlot(std::uint32_t rgb) const
{
    constexpr std::uint32_t mask = (1u << kSlotBits) - 1;
    std::uint32_t slot = (rgb * 2654435761u) >> (32 - kSlotBits);
    // The table has four times the slots of the colours it can hold: a free
    // slot is always found.
    while (slotColor_[slot] != rgb && slotColor_[slot] != kEmptySlot)
        slot = (slot + 1) & mask;
    return static_cast<int>(slot);
}

// False when the colour is one past the most the list can take.
bool ColorList::AddDistinct(std::uint32_t rgb)
{
    const int slot = FindSlot(rgb);
    if (slotColor_[slot] == rgb)
        return true;
    slotColor_[slot] = rgb;
    distinct_[distinctCount_++] = rgb;
    return distinctCount_ < kMaxDistinct;
}

// The distinct colours in order of first appearance, scanning from the top
// row; stops at one more than the list can take. Bands of rows are gathered
// on the work pool, each in its own order of first appearance, and put
// together top band first: the same list as one scan of the whole picture.
bool ColorList::GatherColors()
{
    const PictureView& source = source_;
    distinctCount_ = 0;
    slotColor_.fill(kEmptySlot);
    const std::uint32_t bandCount = work::BandCount(source.cy, 1);
    std::vector<BandFirsts> bands(bandCount);
    struct Split {
        const PictureView* source;
        BandFirsts* bands;
        std::uint32_t rowsPerBand;
    } split{&source, bands.data(), (source.cy + bandCount - 1) / bandCount};
    work::RunTasks(
        bandCount, source.rowSize * source.cy,
        [](void* context, std::uint32_t index) {
            const auto& s = *static_cast<Split*>(context);
            const std::uint64_t begin = std::uint64_t{index} * s.rowsPerBand;
            const std::uint64_t end = std::min<std::uint64_t>(begin + s.rowsPerBand, s.source->cy);
            if (begin < end)
                GatherBand(*s.source, static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end),
                           s.bands[index]);
        },
        &split);

    if (source.bitCount == 24) {
        for (const BandFirsts& band : bands)
            for (int i = 0; i < band.count; ++i)
                if (!AddDistinct(band.values[i]))
                    return false;
        return true;
    }
    // Indexed: each pixel value is listed once, in the colour of its table entry.
    std::uint32_t entryColor[256];
    EntryColors(source, entryColor);
    bool seen[256] = {};
    for (const BandFirsts& band : bands) {
        for (int i = 0; i < band.count; ++i) {
            const std::uint32_t value = band.values[i];
            if (seen[value])
                continue;
            seen[value] = true;
            AddDistinct(entryColor[value]);
        }
    }
    // An indexed image has at most 256 pixel values, so the list always takes them.
    return true;
}

ColorList::Result ColorList::Build(const PictureView& source, bool blackFirst)
{
    FreeAll();
    source_ = source;
    if (!IsWritableDepth(source.bitCount) || source.cx > INT_MAX || source.cy > INT_MAX)
        return kFailed;
    if (!GatherColors())
        return kTooManyColors;
    PrepareLibrary();

    // One row holding each distinct colour once, in order of first appearance.
    pixel** pixels = GuardedAllocArray(distinctCount_, 1);
    if (!pixels)
        return kFailed;
    for (int i = 0; i < distinctCount_; ++i) {
        const std::uint32_t rgb = distinct_[i];
        PPM_ASSIGN(pixels[0][i], (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    }
    int colors = 0;
    int failed = 0;
    colorhist_vector list = GuardedComputeColorHist(pixels, distinctCount_, 1, kMaxColors, &colors, &failed);
    ppm_freearray(pixels, 1);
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

    // Every distinct colour is looked up once, not every pixel.
    for (int i = 0; i < distinctCount_; ++i) {
        const std::uint32_t rgb = distinct_[i];
        slotIndex_[FindSlot(rgb)] = static_cast<std::uint8_t>(LookUp(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF));
    }
    if (source.bitCount != 24) {
        std::uint32_t entryColor[256];
        EntryColors(source, entryColor);
        for (unsigned i = 0; i < 256; ++i) {
            const int slot = FindSlot(entryColor[i]);
            // Values the picture does not use keep index 0.
            indexOfEntry_[i] = slotColor_[slot] == entryColor[i] ? slotIndex_[slot] : 0;
        }
    }
    return kBuilt;
}

int ColorList::LookUp(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    pixel p;
    PPM_ASSIGN(p, red, green, blue);
    const int index = ppm_lookupcolor(hash_, &p);
    return index < 0 ? 0 : index;
}

void ColorList::TopRowIndices(std::uint32_t y, std::uint8_t* out)
{
    const std::uint8_t* row = source_.TopRow(y);
    const std::uint32_t cx = source_.cx;
    switch (source_.bitCount) {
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
    default: {
        // Runs of one colour are common: look the colour up once per run.
        std::uint32_t last = kEmptySlot;
        std::uint8_t index = 0;
        for (std::uint32_t x = 0; x < cx; ++x) {
            const std::uint32_t rgb = PackBgr(row + 3 * x);
            if (rgb != last) {
                last = rgb;
                index = slotIndex_[FindSlot(rgb)];
            }
            out[x] = index;
        }
        break;
    }
    }
}

int ColorList::PrepareForIndexedWrite(const PictureView& source, bool blackFirst)
{
    if (!HasPicture(source) || !IsWritableDepth(source.bitCount) || source.cx > UINT16_MAX || source.cy > UINT16_MAX)
        return kSaveBadImageOrWrite;
    switch (Build(source, blackFirst)) {
    case kBuilt:
        return 0;
    case kTooManyColors:
        return ConverterFail(nullptr);
    case kFailed:
        break;
    }
    return kSaveBadImageOrWrite;
}
