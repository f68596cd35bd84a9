/*
 * Reads ISO base media boxes from a ByteSource. NextBox frames one box and moves past its body;
 * FindBox and ReadItemTypes are built on it, and FullBoxBody strips the version and flags so
 * callers can parse what follows.
 */
#include "import/iso_bmff_boxes.h"

#include <algorithm>

namespace isobmff {

bool NextBox(ByteSource* source, Box* box, bool mayBeCut)
{
    const std::size_t start = source->position();
    std::uint32_t size32 = 0;
    if (!source->U32Be(&size32) || !source->U32Be(&box->type))
        return false;
    std::uint64_t size = size32;
    if (size32 == 1) {
        std::uint32_t high = 0;
        std::uint32_t low = 0;
        if (!source->U32Be(&high) || !source->U32Be(&low))
            return false;
        size = std::uint64_t{high} << 32 | low;
    } else if (size32 == 0) {
        size = source->size() - start;  // to the end of the file
    }
    // The header is 8 bytes, or 16 with a 64-bit size. For example, size 100 with 50 bytes left is
    // refused, or gives a 50-byte body when mayBeCut is set.
    const std::size_t header = source->position() - start;
    if (size < header || (size - header > source->remaining() && !mayBeCut))
        return false;
    const std::uint64_t bodySize = std::min<std::uint64_t>(size - header, source->remaining());
    const std::uint8_t* body = source->Take(bodySize);
    box->body = ByteSpan(body, static_cast<std::size_t>(bodySize));
    return true;
}

bool FindBox(ByteSource* source, std::uint32_t type, Box* box)
{
    // Scans siblings from the current position and consumes each box it passes, so a second call
    // continues after the match.
    while (NextBox(source, box))
        if (box->type == type)
            return true;
    return false;
}

bool FullBoxBody(ByteSpan body, std::uint8_t* version, ByteSource* contents)
{
    // The three flag bytes after the version are dropped.
    if (body.size() < 4)
        return false;
    *version = body[0];
    *contents = ByteSource(body.subspan(4));
    return true;
}

bool ReadItemId(ByteSource* source, bool wide, std::uint32_t* id)
{
    if (wide)
        return source->U32Be(id);
    std::uint16_t narrow = 0;
    if (!source->U16Be(&narrow))
        return false;
    *id = narrow;
    return true;
}

bool ReadItemTypes(ByteSpan itemInfo, std::vector<ItemType>* items)
{
    std::uint8_t version = 0;
    ByteSource source;
    if (!FullBoxBody(itemInfo, &version, &source))
        return false;
    std::uint32_t count = 0;
    // Version 0 has a 16-bit entry count; later versions have a 32-bit one.
    if (!ReadItemId(&source, version != 0, &count))
        return false;
    for (std::uint32_t i = 0; i < count && !source.AtEnd(); ++i) {
        Box entry;
        if (!NextBox(&source, &entry))
            return false;
        std::uint8_t entryVersion = 0;
        ByteSource fields;
        // Entries that are not infe, or are infe below version 2, are passed over. An infe whose
        // fields run short is dropped without failing.
        if (entry.type != FourCc("infe") || !FullBoxBody(entry.body, &entryVersion, &fields) || entryVersion < 2)
            continue;
        ItemType item;
        std::uint16_t protection = 0;
        if (ReadItemId(&fields, entryVersion >= 3, &item.id) && fields.U16Be(&protection) && fields.U32Be(&item.type))
            items->push_back(item);
    }
    return true;
}

}  // namespace isobmff
