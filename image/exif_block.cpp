#include "image/exif_block.h"

#include <algorithm>
#include <array>
#include <optional>

#include "image/endian.h"

namespace {

constexpr std::uint16_t kTagOrientation = 0x0112;
constexpr std::uint16_t kTagExifIfd = 0x8769;
constexpr std::uint16_t kTagGpsIfd = 0x8825;
constexpr std::uint16_t kTagInteropIfd = 0xA005;
constexpr std::uint16_t kTagPixelXDimension = 0xA002;
constexpr std::uint16_t kTagPixelYDimension = 0xA003;
constexpr std::uint16_t kTagThumbnailOffset = 0x0201;
constexpr std::uint16_t kTagThumbnailLength = 0x0202;

constexpr std::uint16_t kTypeShort = 3;
constexpr std::uint16_t kTypeLong = 4;
constexpr std::size_t kEntryBytes = 12;
constexpr std::size_t kHeaderBytes = 8;

// Bytes per value of the TIFF field types 1 to 13; 0 for types we do not know
// (their entries are left out, as their size is unknown).
std::size_t TypeSize(std::uint16_t type)
{
    static constexpr std::array<std::uint8_t, 14> kSizes = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    return type < kSizes.size() ? kSizes[type] : 0;
}

// Tags that are never carried over: they describe another file's pixel data,
// colours or embedded blocks, or point to places in it.
bool IsLeftOut(std::uint16_t tag, bool fromTiffFile)
{
    switch (tag) {
    case 0x014A:  // SubIFDs
    case 0x0201:  // a thumbnail pointer out of place in IFD0
    case 0x0202:
    case 0x02BC:  // XMP, which travels on its own
    case 0x83BB:  // IPTC
    case 0x8649:  // Photoshop resources
    case 0x8773:  // ICC profile: the pixels written are sRGB
    case 0x935C:  // Photoshop layers
        return true;
    default:
        break;
    }
    if (!fromTiffFile)
        return false;
    // The strips, tiles and sample layout of the TIFF file itself.
    return (tag >= 0x00FE && tag <= 0x0106) || tag == 0x010A || tag == 0x0111 || (tag >= 0x0115 && tag <= 0x0119) ||
           tag == 0x011C || tag == 0x013D || tag == 0x0140 || (tag >= 0x0142 && tag <= 0x0145) || tag == 0x0152 ||
           tag == 0x0153 || tag == 0x015B || tag == 0x0211 || tag == 0x0212;
}

struct Field {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::span<const std::uint8_t> value;    // count values of the type, in the block's byte order
    std::optional<std::uint32_t> replaced;  // a single SHORT or LONG written instead
    int child = -1;                         // the index of the sub-IFD this field points to
};

struct Ifd {
    std::vector<Field> fields;
};

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool Start()
    {
        if (bytes_.size() < kHeaderBytes || bytes_[0] != bytes_[1] || (bytes_[0] != 'I' && bytes_[0] != 'M'))
            return false;
        little_ = bytes_[0] == 'I';
        return U16(2).value_or(0) == 42;
    }
    bool little() const { return little_; }
    std::size_t size() const { return bytes_.size(); }

    std::optional<std::uint16_t> U16(std::uint64_t at) const
    {
        if (at > bytes_.size() || bytes_.size() - at < 2)
            return std::nullopt;
        return little_ ? GetU16Le(&bytes_[at]) : GetU16Be(&bytes_[at]);
    }
    std::optional<std::uint32_t> U32(std::uint64_t at) const
    {
        if (at > bytes_.size() || bytes_.size() - at < 4)
            return std::nullopt;
        return little_ ? GetU32Le(&bytes_[at]) : GetU32Be(&bytes_[at]);
    }
    std::optional<std::span<const std::uint8_t>> Bytes(std::uint64_t at, std::uint64_t count) const
    {
        if (at > bytes_.size() || bytes_.size() - at < count)
            return std::nullopt;
        return bytes_.subspan(static_cast<std::size_t>(at), static_cast<std::size_t>(count));
    }

    // The fields of the IFD at offset, each with its value's bytes; entries
    // of unknown types or with values outside the block are left out.
    // nullopt when the entry table itself is out of bounds. *next gets the
    // offset of the following IFD (0 for none).
    std::optional<Ifd> ReadIfd(std::uint32_t offset, std::uint32_t* next) const
    {
        const std::optional<std::uint16_t> count = U16(offset);
        if (!count || !Bytes(offset + 2ull, *count * std::uint64_t{kEntryBytes} + 4))
            return std::nullopt;
        Ifd ifd;
        for (std::uint32_t i = 0; i < *count; ++i) {
            const std::uint64_t entry = offset + 2ull + i * std::uint64_t{kEntryBytes};
            Field field;
            field.tag = *U16(entry);
            field.type = *U16(entry + 2);
            field.count = *U32(entry + 4);
            const std::uint64_t valueBytes = TypeSize(field.type) * std::uint64_t{field.count};
            if (valueBytes == 0)
                continue;
            const auto value = valueBytes <= 4 ? Bytes(entry + 8, valueBytes) : Bytes(*U32(entry + 8), valueBytes);
            if (!value)
                continue;
            field.value = *value;
            ifd.fields.push_back(field);
        }
        *next = *U32(offset + 2ull + *count * std::uint64_t{kEntryBytes});
        return ifd;
    }

    // A single SHORT or LONG value.
    std::optional<std::uint32_t> Number(const Field& field) const
    {
        if (field.count != 1)
            return std::nullopt;
        if (field.type == kTypeShort)
            return little_ ? GetU16Le(field.value.data()) : GetU16Be(field.value.data());
        if (field.type == kTypeLong)
            return little_ ? GetU32Le(field.value.data()) : GetU32Be(field.value.data());
        return std::nullopt;
    }

private:
    std::span<const std::uint8_t> bytes_;
    bool little_ = true;
};

class Writer {
public:
    Writer(bool little, std::size_t mostBytes) : little_(little), mostBytes_(mostBytes) {}

    bool full() const { return full_; }
    std::size_t size() const { return bytes_.size(); }
    std::vector<std::uint8_t>& bytes() { return bytes_; }

    void Append(std::span<const std::uint8_t> data)
    {
        if (full_ || data.size() > mostBytes_ - bytes_.size()) {
            full_ = true;
            return;
        }
        bytes_.insert(bytes_.end(), data.begin(), data.end());
    }
    void AppendZeros(std::size_t count)
    {
        static constexpr std::array<std::uint8_t, 16> kZeros{};
        Append(std::span(kZeros).first(count));
    }
    void Align() { AppendZeros(bytes_.size() % 2); }
    void Put16(std::size_t at, std::uint16_t value)
    {
        if (!full_)
            little_ ? PutU16Le(&bytes_[at], value) : PutU16Be(&bytes_[at], value);
    }
    void Put32(std::size_t at, std::uint32_t value)
    {
        if (!full_)
            little_ ? PutU32Le(&bytes_[at], value) : PutU32Be(&bytes_[at], value);
    }

private:
    std::vector<std::uint8_t> bytes_;
    bool little_;
    std::size_t mostBytes_;
    bool full_ = false;
};

// Readers look tags up by binary search, so entries go in ascending order.
void SortByTag(Ifd* ifd)
{
    std::stable_sort(ifd->fields.begin(), ifd->fields.end(),
                     [](const Field& a, const Field& b) { return a.tag < b.tag; });
}

// The IFDs of a block: [0] is IFD0, the others are reached from it.
struct Tree {
    std::vector<Ifd> ifds;
    int thumbnailIfd = -1;  // IFD1, with its thumbnail bytes
    std::span<const std::uint8_t> thumbnail;
};

// Writes ifd at the end of out (entries, then values too long for an entry,
// then its sub-IFDs) and returns where it starts. *nextAt gets the place of
// its next-IFD offset.
std::size_t WriteIfd(const Tree& tree, const Ifd& ifd, Writer& out, std::size_t* nextAt)
{
    out.Align();
    const std::size_t start = out.size();
    std::array<std::uint8_t, 2> count{};
    out.Append(count);
    out.Put16(start, static_cast<std::uint16_t>(ifd.fields.size()));
    for (std::size_t i = 0; i < ifd.fields.size(); ++i)
        out.AppendZeros(kEntryBytes);
    *nextAt = out.size();
    out.AppendZeros(4);
    for (std::size_t i = 0; i < ifd.fields.size() && !out.full(); ++i) {
        const Field& field = ifd.fields[i];
        const std::size_t entry = start + 2 + i * kEntryBytes;
        out.Put16(entry, field.tag);
        if (field.replaced) {
            const bool isShort = field.type == kTypeShort && *field.replaced <= 0xFFFF;
            out.Put16(entry + 2, isShort ? kTypeShort : kTypeLong);
            out.Put32(entry + 4, 1);
            if (isShort)
                out.Put16(entry + 8, static_cast<std::uint16_t>(*field.replaced));
            else
                out.Put32(entry + 8, *field.replaced);
            continue;
        }
        out.Put16(entry + 2, field.type);
        out.Put32(entry + 4, field.count);
        if (field.child >= 0) {
            std::size_t childNext = 0;
            const std::size_t child = WriteIfd(tree, tree.ifds[static_cast<std::size_t>(field.child)], out, &childNext);
            out.Put32(entry + 8, static_cast<std::uint32_t>(child));
        } else if (field.value.size() <= 4) {
            if (!out.full())
                std::copy(field.value.begin(), field.value.end(), out.bytes().begin() + static_cast<long>(entry + 8));
        } else {
            out.Align();
            const std::size_t at = out.size();
            out.Append(field.value);
            out.Put32(entry + 8, static_cast<std::uint32_t>(at));
        }
    }
    return start;
}

}  // namespace

std::vector<std::uint8_t> RewriteExif(std::span<const std::uint8_t> tiff, const ExifRewrite& how)
{
    Reader reader(tiff);
    if (!reader.Start())
        return {};
    std::uint32_t next = 0;
    std::optional<Ifd> ifd0 = reader.ReadIfd(reader.U32(4).value_or(0), &next);
    if (!ifd0)
        return {};

    Tree tree;
    tree.ifds.push_back(Ifd{});
    std::uint32_t orientation = 1;
    // Only the sub-IFDs a camera writes are followed, each from the one IFD
    // that may point to it, so no pointer can lead back into a loop.
    auto followSubIfd = [&](Field field, std::vector<Field>* fields, std::uint16_t innerPointer) {
        const std::optional<std::uint32_t> offset = reader.Number(field);
        std::uint32_t ignored = 0;
        std::optional<Ifd> sub = offset ? reader.ReadIfd(*offset, &ignored) : std::nullopt;
        if (!sub)
            return;
        Ifd kept;
        for (Field inner : sub->fields) {
            if (IsLeftOut(inner.tag, false))
                continue;
            if (inner.tag == innerPointer && innerPointer != 0) {
                std::uint32_t unused = 0;
                const std::optional<std::uint32_t> innerOffset = reader.Number(inner);
                std::optional<Ifd> interop = innerOffset ? reader.ReadIfd(*innerOffset, &unused) : std::nullopt;
                if (!interop)
                    continue;
                tree.ifds.push_back(std::move(*interop));
                inner.child = static_cast<int>(tree.ifds.size() - 1);
                inner.type = kTypeLong;
                inner.count = 1;
            } else if (field.tag == kTagExifIfd && how.width != 0 && inner.tag == kTagPixelXDimension) {
                inner.replaced = how.width;
            } else if (field.tag == kTagExifIfd && how.height != 0 && inner.tag == kTagPixelYDimension) {
                inner.replaced = how.height;
            }
            kept.fields.push_back(inner);
        }
        SortByTag(&kept);
        tree.ifds.push_back(std::move(kept));
        field.child = static_cast<int>(tree.ifds.size() - 1);
        field.type = kTypeLong;
        field.count = 1;
        fields->push_back(field);
    };

    // Each sub-IFD is followed once: a block that points to one many times
    // costs no more than one that points to it once.
    std::vector<Field> fields0;
    bool sawExifIfd = false;
    bool sawGpsIfd = false;
    for (Field field : ifd0->fields) {
        if (IsLeftOut(field.tag, how.fromTiffFile))
            continue;
        if (field.tag == kTagExifIfd || field.tag == kTagGpsIfd) {
            bool& seen = field.tag == kTagExifIfd ? sawExifIfd : sawGpsIfd;
            if (!seen)
                followSubIfd(field, &fields0, field.tag == kTagExifIfd ? kTagInteropIfd : 0);
            seen = true;
            continue;
        }
        if (field.tag == kTagOrientation) {
            orientation = reader.Number(field).value_or(1);
            if (how.upright)
                field.replaced = 1;
        }
        fields0.push_back(field);
    }
    tree.ifds[0].fields = std::move(fields0);
    SortByTag(&tree.ifds[0]);

    // IFD1 is kept only as a JPEG thumbnail that lies inside the block.
    if (how.keepThumbnail && orientation == 1 && !how.fromTiffFile && next != 0) {
        std::uint32_t ignored = 0;
        std::optional<Ifd> ifd1 = reader.ReadIfd(next, &ignored);
        std::optional<std::uint32_t> offset;
        std::optional<std::uint32_t> length;
        Ifd kept;
        for (const Field& field : ifd1 ? ifd1->fields : std::vector<Field>{}) {
            if (field.tag == kTagThumbnailOffset)
                offset = reader.Number(field);
            else if (field.tag == kTagThumbnailLength)
                length = reader.Number(field);
            else if (field.tag != 0x0111 && field.tag != 0x0117)  // strips of an uncompressed thumbnail
                kept.fields.push_back(field);
        }
        const auto thumbnail = offset && length ? reader.Bytes(*offset, *length) : std::nullopt;
        if (thumbnail && !thumbnail->empty()) {
            tree.thumbnail = *thumbnail;
            Field offsetField{kTagThumbnailOffset, kTypeLong, 1, {}, 0u, -1};
            Field lengthField{kTagThumbnailLength, kTypeLong, 1, {}, *length, -1};
            kept.fields.push_back(offsetField);
            kept.fields.push_back(lengthField);
            SortByTag(&kept);
            tree.ifds.push_back(std::move(kept));
            tree.thumbnailIfd = static_cast<int>(tree.ifds.size() - 1);
        }
    }

    Writer out(reader.little(), how.mostBytes);
    const std::array<std::uint8_t, kHeaderBytes> header = {tiff[0], tiff[1], 0, 0, 0, 0, 0, 0};
    out.Append(header);
    out.Put16(2, 42);
    std::size_t nextAt = 0;
    out.Put32(4, static_cast<std::uint32_t>(WriteIfd(tree, tree.ifds[0], out, &nextAt)));
    if (tree.thumbnailIfd >= 0) {
        std::size_t lastAt = 0;
        const Ifd& ifd1 = tree.ifds[static_cast<std::size_t>(tree.thumbnailIfd)];
        out.Put32(nextAt, static_cast<std::uint32_t>(WriteIfd(tree, ifd1, out, &lastAt)));
        const std::size_t at = out.size();
        out.Append(tree.thumbnail);
        const std::size_t ifd1Start = lastAt - 2 - ifd1.fields.size() * kEntryBytes;
        for (std::size_t i = 0; i < ifd1.fields.size(); ++i)
            if (ifd1.fields[i].tag == kTagThumbnailOffset)
                out.Put32(ifd1Start + 2 + i * kEntryBytes + 8, static_cast<std::uint32_t>(at));
    }
    if (out.full())
        return {};
    return std::move(out.bytes());
}

std::span<const std::uint8_t> ExifTagBytes(std::span<const std::uint8_t> tiff, std::uint16_t tag)
{
    Reader reader(tiff);
    std::uint32_t next = 0;
    const std::optional<Ifd> ifd0 = reader.Start() ? reader.ReadIfd(reader.U32(4).value_or(0), &next) : std::nullopt;
    for (const Field& field : ifd0 ? ifd0->fields : std::vector<Field>{})
        if (field.tag == tag)
            return field.value;
    return {};
}
