#include "import/iso_bmff_head.h"

#include <algorithm>

namespace isobmff {

namespace {

constexpr std::uint32_t kHevcItem = FourCc("hvc1");

struct ItemTypes {
    bool found = false;  // the item type of the primary item was read
    std::uint32_t primary = 0;
    bool anyHevc = false;
};

// The type of the primary item and whether any item is HEVC.
bool ReadItemInfo(ByteSpan body, std::uint32_t primaryId, ItemTypes* types)
{
    std::vector<ItemType> items;
    if (!ReadItemTypes(body, &items))
        return false;
    for (const ItemType& item : items) {
        types->anyHevc = types->anyHevc || item.type == kHevcItem;
        if (item.id == primaryId) {
            types->found = true;
            types->primary = item.type;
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
                havePrimary =
                    FullBoxBody(child.body, &pitmVersion, &fields) && ReadItemId(&fields, pitmVersion != 0, &primaryId);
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
        const bool derived =
            types.primary == FourCc("grid") || types.primary == FourCc("iovl") || types.primary == FourCc("iden");
        return derived && types.anyHevc ? PrimaryCoding::Hevc : PrimaryCoding::Other;
    }
    return PrimaryCoding::Unknown;
}

bool CodedInMonochrome(ByteSpan file)
{
    // meta (a full box) > iprp > ipco > the properties.
    ByteSource top(file);
    Box meta;
    std::uint8_t version = 0;
    ByteSource metaBody;
    Box properties;
    Box container;
    if (!FindBox(&top, FourCc("meta"), &meta) || !FullBoxBody(meta.body, &version, &metaBody) ||
        !FindBox(&metaBody, FourCc("iprp"), &properties))
        return false;
    ByteSource propertiesBody(properties.body);
    if (!FindBox(&propertiesBody, FourCc("ipco"), &container))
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
