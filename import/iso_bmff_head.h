// What the head of an ISO base media file (HEIF, AVIF) says about its
// contents: the brands of its leading ftyp box, and the coding of the primary
// item named in its meta box. Every box is checked against the bytes of the
// head; a box that runs past them is not read.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "import/iso_bmff_boxes.h"

namespace isobmff {

// True when the file starts with an ftyp box whose major brand or one of
// whose compatible brands (as far as the head holds them) is among brands.
bool HasBrand(ByteSpan head, std::initializer_list<std::uint32_t> brands);

enum class PrimaryCoding {
    Hevc,     // the primary item is HEVC, or a grid or overlay of HEVC items
    Other,    // the primary item is something else (AV1, JPEG, ...)
    Unknown,  // no meta box, or the head ends before its pitm and iinf boxes
};

// The coding of the primary item, from the top-level meta box's pitm and iinf.
PrimaryCoding PrimaryItemCoding(ByteSpan head);

// True when the file's item properties hold HEVC or AV1 coding
// configurations (hvcC, av1C) and every one of them is monochrome (4:0:0).
bool CodedInMonochrome(ByteSpan file);

}  // namespace isobmff
