// The colour list of an image of at most 256 colours, shared by the GIF and
// PCX writers: the image expanded into the Netpbm library's red-green-blue
// pixel array, its histogram as the list (a colour's index is its position),
// the colour map taken from the list and the library's colour hash for
// looking colours up. The library's own error exit (which would end the
// program) is caught and becomes a failure result.
#pragma once

#include <array>
#include <cstdint>

#include "export/source_image.h"

struct colorhist_list_item;

class ColorList {
public:
    ColorList() = default;
    ColorList(const ColorList&) = delete;
    ColorList& operator=(const ColorList&) = delete;
    ~ColorList();

    enum Result { kBuilt, kTooManyColors, kFailed };

    // Expands source, lists its colours (black moved or added to index 0 when
    // blackFirst and there is room) and builds the hash. kTooManyColors for
    // more than 256 colours, kFailed when memory or the library failed.
    Result Build(const SourceImage& source, bool blackFirst);

    int colors() const { return colors_; }
    const std::array<std::uint8_t, 256>& red() const { return red_; }
    const std::array<std::uint8_t, 256>& green() const { return green_; }
    const std::array<std::uint8_t, 256>& blue() const { return blue_; }

    // The colour indices of picture row y (0 at the top), cx of them.
    void TopRowIndices(std::uint32_t y, std::uint8_t* out);

private:
    void FreeAll();
    int LookUp(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    void BuildIndexOfEntry();

    const SourceImage* source_ = nullptr;
    void* pixels_ = nullptr;  // pixel** of the library
    int rows_ = 0;
    colorhist_list_item** hash_ = nullptr;
    int colors_ = 0;
    std::array<std::uint8_t, 256> red_{};
    std::array<std::uint8_t, 256> green_{};
    std::array<std::uint8_t, 256> blue_{};

    // 1-, 4- and 8-bit images: list index of each colour-table entry.
    std::array<std::uint8_t, 256> indexOfEntry_{};
    // 24-bit images: recently looked-up colours, direct-mapped.
    static constexpr unsigned kCacheBits = 12;
    std::array<std::uint32_t, 1u << kCacheBits> cacheKey_{};
    std::array<std::uint8_t, 1u << kCacheBits> cacheIndex_{};
};
