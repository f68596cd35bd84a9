/*
 * Finds the first top-level meta box and collects three things from it: the item types from iinf,
 * every iloc body, and the idat data. For each grid or overlay item, it reads the first bytes of
 * that item's data and takes the canvas width and height from them. ReadLocations gathers at most
 * kHeaderBytes per item from the iloc extents, and ReadCanvas parses those bytes according to the
 * item type. A file with no meta box, or with no grid or overlay item, adds no sizes and succeeds.
 * A derived item whose data cannot be found, read or is too short fails the whole call.
 */
#include "import/heif_canvas.h"

#include <algorithm>

#include "import/iso_bmff_boxes.h"

namespace isobmff {

namespace {

// A grid or overlay header with 32-bit sizes is at most this long: version,
// flags, four 16-bit fill values, then width and height.
constexpr std::size_t kHeaderBytes = 2 + 8 + 8;

// An unsigned field of 0, 4 or 8 bytes, as iloc sizes them.
bool ReadSized(ByteSource* source, unsigned bytes, std::uint64_t* value)
{
    std::uint32_t high = 0;
    std::uint32_t low = 0;
    switch (bytes) {
    case 0:
        *value = 0;
        return true;
    case 4:
        if (!source->U32Be(&low))
            return false;
        *value = low;
        return true;
    case 8:
        if (!source->U32Be(&high) || !source->U32Be(&low))
            return false;
        *value = std::uint64_t{high} << 32 | low;
        return true;
    // Any other width is refused, which fails the whole iloc parse.
    default:
        return false;
    }
}

// The first bytes of one item's data (up to kHeaderBytes), gathered from its
// extents in the file (construction method 0) or in the idat box (1).
struct ItemStart {
    std::uint32_t id = 0;
    std::vector<std::uint8_t> bytes;
    // Set to false when the construction method is above 1, when the data reference is not 0, or
    // when an extent starts past the end of its bytes.
    bool readable = true;
};

bool ReadLocations(ByteSpan body, ByteSpan file, ByteSpan itemData, std::vector<ItemStart>* items)
{
    std::uint8_t version = 0;
    ByteSource source;
    std::uint8_t sizes[2] = {};
    if (!FullBoxBody(body, &version, &source) || version > 2 || !source.Read(sizes, 2))
        return false;
    // Each field width comes from one nibble. For example, sizes {0x44, 0x00} give 4-byte offsets
    // and lengths, no base offset, and (with version 1 or 2) no extent index.
    const unsigned offsetSize = sizes[0] >> 4;
    const unsigned lengthSize = sizes[0] & 15;
    const unsigned baseOffsetSize = sizes[1] >> 4;
    const unsigned indexSize = version >= 1 ? sizes[1] & 15 : 0;
    std::uint32_t count = 0;
    if (!ReadItemId(&source, version == 2, &count))
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        ItemStart item;
        std::uint16_t method = 0;
        std::uint16_t dataReference = 0;
        std::uint64_t baseOffset = 0;
        std::uint16_t extents = 0;
        if (!ReadItemId(&source, version == 2, &item.id) || (version >= 1 && !source.U16Be(&method)) ||
            !source.U16Be(&dataReference) || !ReadSized(&source, baseOffsetSize, &baseOffset) ||
            !source.U16Be(&extents))
            return false;
        method &= 15;
        const ByteSpan from = method == 0 ? file : itemData;
        // Method 2 selects itemData but is never read, because readable is false for it.
        item.readable = method <= 1 && dataReference == 0;
        for (std::uint16_t e = 0; e < extents; ++e) {
            std::uint64_t index = 0;
            std::uint64_t offset = 0;
            std::uint64_t length = 0;
            if (!ReadSized(&source, indexSize, &index) || !ReadSized(&source, offsetSize, &offset) ||
                !ReadSized(&source, lengthSize, &length))
                return false;
            // The extent's fields were already read above, so the source stays aligned on the next
            // extent and item even when this extent's bytes are not wanted.
            if (!item.readable || item.bytes.size() >= kHeaderBytes)
                continue;
            // A length of 0 runs to the end of the bytes the offset is in.
            if (baseOffset > from.size() || offset > from.size() - baseOffset) {
                item.readable = false;
                continue;
            }
            // The check above keeps start inside from. For example, with 20 bytes of idat, base
            // offset 0, offset 14 and length 0: available is 6, and take is min(6, 6, 18) = 6.
            const std::size_t start = static_cast<std::size_t>(baseOffset + offset);
            const std::size_t available = from.size() - start;
            const std::size_t take = std::min<std::uint64_t>(
                {length == 0 ? available : length, available, kHeaderBytes - item.bytes.size()});
            // Bytes from several extents are joined in extent order until kHeaderBytes are held.
            item.bytes.insert(item.bytes.end(), from.data() + start, from.data() + start + take);
        }
        items->push_back(std::move(item));
    }
    return true;
}

// The canvas a grid's or an overlay's data declares; false when too short.
bool ReadCanvas(std::uint32_t type, const std::vector<std::uint8_t>& data, CanvasSize* canvas)
{
    const std::size_t sizesAt = type == FourCc("grid") ? 4 : 2 + 8;  // past rows and columns, or fill values
    if (data.size() < 2)
        return false;
    // Bit 0 of the flags byte selects 32-bit width and height. For example, a grid with flags 1
    // needs 4 + 8 = 12 bytes, and an overlay with flags 0 needs 10 + 4 = 14.
    const bool wide = (data[1] & 1) != 0;
    ByteSource fields(ByteSpan(data.data(), data.size()));
    if (!fields.Skip(sizesAt))
        return false;
    if (wide)
        return fields.U32Be(&canvas->width) && fields.U32Be(&canvas->height);
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    if (!fields.U16Be(&width) || !fields.U16Be(&height))
        return false;
    canvas->width = width;
    canvas->height = height;
    return true;
}

}  // namespace

bool DerivedCanvasSizes(ByteSpan file, std::vector<CanvasSize>* canvases)
{
    ByteSource top(file);
    Box meta;
    std::uint8_t version = 0;
    ByteSource metaBody;
    // Only the first top-level meta box is looked at; a meta body shorter than four bytes counts
    // as having no items.
    if (!FindBox(&top, FourCc("meta"), &meta) || !FullBoxBody(meta.body, &version, &metaBody))
        return true;  // no items at all
    std::vector<ItemType> types;
    std::vector<ByteSpan> locations;
    ByteSpan itemData;
    Box child;
    // Types from several iinf boxes accumulate, every iloc body is kept, and a later idat replaces
    // an earlier one.
    while (NextBox(&metaBody, &child)) {
        if (child.type == FourCc("iinf") && !ReadItemTypes(child.body, &types))
            return false;
        if (child.type == FourCc("iloc"))
            locations.push_back(child.body);
        if (child.type == FourCc("idat"))
            itemData = child.body;
    }
    const auto derived = [](std::uint32_t type) { return type == FourCc("grid") || type == FourCc("iovl"); };
    if (std::none_of(types.begin(), types.end(), [&](const ItemType& item) { return derived(item.type); }))
        return true;
    std::vector<ItemStart> starts;
    // Without iloc a derived item's data cannot be located, so this fails.
    if (locations.empty())
        return false;
    for (ByteSpan body : locations)
        if (!ReadLocations(body, file, itemData, &starts))
            return false;
    for (const ItemType& item : types) {
        if (!derived(item.type))
            continue;
        bool found = false;
        // Every iloc entry with the item's id adds its own canvas, so a duplicated id gives two
        // sizes and both must read.
        for (const ItemStart& start : starts) {
            if (start.id != item.id)
                continue;
            CanvasSize canvas;
            if (!start.readable || !ReadCanvas(item.type, start.bytes, &canvas))
                return false;
            canvases->push_back(canvas);
            found = true;
        }
        if (!found)
            return false;
    }
    return true;
}

}  // namespace isobmff
