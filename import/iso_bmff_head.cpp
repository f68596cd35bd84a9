#include "import/iso_bmff_head.h"

#include <algorithm>

namespace isobmff {

namespace {

constexpr std::uint32_t kHevcItem = FourCc("hvc1");

// One box: its type and the bytes of its body (after the header).
struct Box {
    std::uint32_t type = 0;
    ByteSpan body;
};

// Reads the box starting at the source's position and moves past it. False
// when its header is short, its size is impossible or its body runs past the
// bytes given, unless mayBeCut: a box cut off by the end of the head then
// gets the bytes there are.
bool NextBox(ByteSource* source, Box* box, bool mayBeCut = false)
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
    const std::size_t header = source->position() - start;
    if (size < header || (size - header > source->remaining() && !mayBeCut))
        return false;
    const std::uint64_t bodySize = std::min<std::uint64_t>(size - header, source->remaining());
    const std::uint8_t* body = source->Take(bodySize);
    box->body = ByteSpan(body, static_cast<std::size_t>(bodySize));
    return true;
}

// The body of a full box past its version and flags; false when too short.
bool FullBoxBody(ByteSpan body, std::uint8_t* version, ByteSource* contents)
{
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

struct ItemTypes {
    bool found = false;  // the item type of the primary item was read
    std::uint32_t primary = 0;
    bool anyHevc = false;
};

// The types of the items in an iinf box (infe versions 2 and 3 carry one).
bool ReadItemInfo(ByteSpan body, std::uint32_t primaryId, ItemTypes* types)
{
    std::uint8_t version = 0;
    ByteSource source;
    if (!FullBoxBody(body, &version, &source))
        return false;
    std::uint32_t count = 0;
    if (!ReadItemId(&source, version != 0, &count))
        return false;
    for (std::uint32_t i = 0; i < count && !source.AtEnd(); ++i) {
        Box entry;
        if (!NextBox(&source, &entry))
            return false;
        std::uint8_t entryVersion = 0;
        ByteSource fields;
        if (entry.type != FourCc("infe") || !FullBoxBody(entry.body, &entryVersion, &fields) || entryVersion < 2)
            continue;
        std::uint32_t id = 0;
        std::uint16_t protection = 0;
        std::uint32_t type = 0;
        if (!ReadItemId(&fields, entryVersion >= 3, &id) || !fields.U16Be(&protection) || !fields.U32Be(&type))
            continue;
        types->anyHevc = types->anyHevc || type == kHevcItem;
        if (id == primaryId) {
            types->found = true;
            types->primary = type;
        }
    }
    return true;
}

}  // namespace

bool HasBrand(ByteSpan head, std::initializer_list<std::uint32_t> brands)
{
    if (head.size() < 16 || GetU32Be(head.data() + 4) != FourCc("ftyp"))
        return false;
    const std::uint32_t boxSize = GetU32Be(head.data());
    if (boxSize < 16)
        return false;
    const std::size_t end = std::min<std::size_t>(boxSize, head.size());
    const auto listed = [&](std::uint32_t brand) {
        return std::find(brands.begin(), brands.end(), brand) != brands.end();
    };
    if (listed(GetU32Be(head.data() + 8)))  // the major brand; a minor version follows it
        return true;
    for (std::size_t at = 16; at + 4 <= end; at += 4)
        if (listed(GetU32Be(head.data() + at)))
            return true;
    return false;
}

PrimaryCoding PrimaryItemCoding(ByteSpan head)
{
    ByteSource file(head);
    Box box;
    // The meta box may be cut off by the end of the head: its pitm and iinf
    // usually come first and may still be whole.
    while (NextBox(&file, &box, true)) {
        if (box.type != FourCc("meta"))
            continue;
        std::uint8_t version = 0;
        ByteSource meta;
        if (!FullBoxBody(box.body, &version, &meta))
            return PrimaryCoding::Unknown;
        // pitm comes before iinf in the files HEIF writers make, but the
        // order is not fixed: both are gathered first.
        ByteSpan itemInfo;
        bool havePrimary = false;
        std::uint32_t primaryId = 0;
        Box child;
        while (NextBox(&meta, &child)) {
            if (child.type == FourCc("pitm")) {
                std::uint8_t pitmVersion = 0;
                ByteSource fields;
                havePrimary = FullBoxBody(child.body, &pitmVersion, &fields) &&
                              ReadItemId(&fields, pitmVersion != 0, &primaryId);
            } else if (child.type == FourCc("iinf")) {
                itemInfo = child.body;
            }
        }
        ItemTypes types;
        if (!havePrimary || itemInfo.empty() || !ReadItemInfo(itemInfo, primaryId, &types) || !types.found)
            return PrimaryCoding::Unknown;
        if (types.primary == kHevcItem)
            return PrimaryCoding::Hevc;
        // A derived picture (a grid, an overlay, an identity) made of HEVC items.
        const bool derived = types.primary == FourCc("grid") || types.primary == FourCc("iovl") ||
                             types.primary == FourCc("iden");
        return derived && types.anyHevc ? PrimaryCoding::Hevc : PrimaryCoding::Other;
    }
    return PrimaryCoding::Unknown;
}

bool CodedInMonochrome(ByteSpan file)
{
    // meta (a full box) > iprp > ipco > the properties.
    ByteSource top(file);
    Box box;
    while (NextBox(&top, &box) && box.type != FourCc("meta")) {
    }
    std::uint8_t version = 0;
    ByteSource meta;
    if (box.type != FourCc("meta") || !FullBoxBody(box.body, &version, &meta))
        return false;
    Box child;
    while (NextBox(&meta, &child) && child.type != FourCc("iprp")) {
    }
    if (child.type != FourCc("iprp"))
        return false;
    ByteSource properties(child.body);
    Box container;
    while (NextBox(&properties, &container) && container.type != FourCc("ipco")) {
    }
    if (container.type != FourCc("ipco"))
        return false;
    ByteSource list(container.body);
    Box property;
    int configurations = 0;
    while (NextBox(&list, &property)) {
        bool monochrome = false;
        if (property.type == FourCc("hvcC")) {
            // version, profile, 4 compatibility bytes, 6 constraint bytes, level,
            // 2 bytes of segmentation, parallelism, then chroma_format_idc in the low 2 bits.
            if (property.body.size() < 17)
                return false;
            monochrome = (property.body[16] & 3) == 0;
        } else if (property.type == FourCc("av1C")) {
            // marker and version, profile and level, then tier, high bit depth, twelve bit, monochrome, ...
            if (property.body.size() < 3)
                return false;
            monochrome = (property.body[2] & 0x10) != 0;
        } else {
            continue;
        }
        if (!monochrome)
            return false;
        ++configurations;
    }
    return configurations > 0;
}

}  // namespace isobmff
