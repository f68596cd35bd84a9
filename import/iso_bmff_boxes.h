// The boxes of an ISO base media file (HEIF, AVIF) as plain bytes: a box's
// type and body, a full box's version, item ids and the item types of an
// iinf box. Every box is checked against the bytes it was read from.
#pragma once

#include <cstdint>
#include <vector>

#include "import/byte_source.h"

namespace isobmff {

// A four-character code as a big-endian number ("avif" → 0x61766966).
constexpr std::uint32_t FourCc(const char (&code)[5])
{
    return std::uint32_t{static_cast<std::uint8_t>(code[0])} << 24 |
           std::uint32_t{static_cast<std::uint8_t>(code[1])} << 16 |
           std::uint32_t{static_cast<std::uint8_t>(code[2])} << 8 | static_cast<std::uint8_t>(code[3]);
}

// One box: its type and the bytes of its body (after the header).
struct Box {
    std::uint32_t type = 0;
    ByteSpan body;
};

// Reads the box starting at the source's position and moves past it. False
// when its header is short, its size is impossible or its body runs past the
// bytes given, unless mayBeCut: a box cut off by the end of the head then
// gets the bytes there are.
bool NextBox(ByteSource* source, Box* box, bool mayBeCut = false);

// Moves past boxes up to the first of the given type; false when none is
// found before the bytes end or a box cannot be read.
bool FindBox(ByteSource* source, std::uint32_t type, Box* box);

// The body of a full box past its version and flags; false when too short.
bool FullBoxBody(ByteSpan body, std::uint8_t* version, ByteSource* contents);

// An item id of 16 bits, or of 32 where the box version says so.
bool ReadItemId(ByteSource* source, bool wide, std::uint32_t* id);

struct ItemType {
    std::uint32_t id = 0;
    std::uint32_t type = 0;  // "hvc1", "grid", ...
};

// The items an iinf box body lists with a type (infe versions 2 and 3);
// false when the box itself cannot be read.
bool ReadItemTypes(ByteSpan itemInfo, std::vector<ItemType>* items);

}  // namespace isobmff
