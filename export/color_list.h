// The colour list of an image of at most 256 colours, shared by the GIF and
// PCX writers. The image's distinct colours are gathered in the order they
// first appear (top row first), at most 257 of them; the Netpbm library's
// histogram of that one-row pixel array is the list (a colour's index is its
// position), the same list, in the same order, as the histogram of the whole
// picture expanded into a pixel array, without the 12 bytes a pixel that
// array costs. The colour map is taken from the list and the library's colour
// hash looks up each distinct colour once. The library's own error exit
// (which would end the program) is caught and becomes a failure result.
#pragma once

#include <array>
#include <cstdint>

#include "image/picture.h"

struct colorhist_list_item;

class ColorList {
public:
    ColorList() = default;
    ColorList(const ColorList&) = delete;
    ColorList& operator=(const ColorList&) = delete;
    ~ColorList();

    enum Result { kBuilt, kTooManyColors, kFailed };

    // Gathers source's colours, lists them (black moved or added to index 0 when
    // blackFirst and there is room) and builds the hash. kTooManyColors for
    // more than 256 colours, kFailed when memory or the library failed.
    Result Build(const PictureView& source, bool blackFirst);

    int colors() const { return colors_; }
    const std::array<std::uint8_t, 256>& red() const { return red_; }
    const std::array<std::uint8_t, 256>& green() const { return green_; }
    const std::array<std::uint8_t, 256>& blue() const { return blue_; }

    // What the GIF and PCX writers do first: the picture checked (a
    // writable depth, both sides within the formats' 16-bit fields) and the
    // list built. 0 when the list is ready, else the writer's result.
    int PrepareForIndexedWrite(const PictureView& source, bool blackFirst);

    // The colour indices of picture row y (0 at the top), cx of them.
    void TopRowIndices(std::uint32_t y, std::uint8_t* out);

private:
    void FreeAll();
    int LookUp(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    bool GatherColors();
    bool AddDistinct(std::uint32_t rgb);
    int FindSlot(std::uint32_t rgb) const;

    PictureView source_;
    colorhist_list_item** hash_ = nullptr;
    int colors_ = 0;
    std::array<std::uint8_t, 256> red_{};
    std::array<std::uint8_t, 256> green_{};
    std::array<std::uint8_t, 256> blue_{};

    // The distinct colours (0xRRGGBB) in order of first appearance; one more
    // than the list can take means too many.
    static constexpr int kMaxDistinct = 257;
    std::array<std::uint32_t, kMaxDistinct> distinct_{};
    int distinctCount_ = 0;
    // Open-addressed set of the distinct colours with their list index.
    static constexpr unsigned kSlotBits = 10;
    static constexpr std::uint32_t kEmptySlot = 0xFFFFFFFFu;  // no colour packs to this
    std::array<std::uint32_t, 1u << kSlotBits> slotColor_{};
    std::array<std::uint8_t, 1u << kSlotBits> slotIndex_{};
    // 1-, 4- and 8-bit images: list index of each colour-table entry.
    std::array<std::uint8_t, 256> indexOfEntry_{};
};
