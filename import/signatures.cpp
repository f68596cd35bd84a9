#include "import/signatures.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "image/endian.h"
#include "import/iso_bmff_head.h"

namespace signatures {

namespace {

// The signature head: at most kSignatureBytes bytes. Every access names the
// bytes it needs; past the end of a short file a byte is absent and the test
// using it fails.
class Head {
public:
    explicit Head(ByteSpan bytes) : bytes_(bytes.first(std::min(bytes.size(), kSignatureBytes))) {}

    bool Has(std::size_t offset, std::size_t count) const { return offset + count <= bytes_.size(); }
    bool ByteIs(std::size_t offset, std::uint8_t value) const { return Has(offset, 1) && bytes_[offset] == value; }
    bool ByteIn(std::size_t offset, std::initializer_list<std::uint8_t> values) const
    {
        return Has(offset, 1) && std::find(values.begin(), values.end(), bytes_[offset]) != values.end();
    }
    bool WordIs(std::size_t offset, std::uint16_t value) const
    {
        return Has(offset, 2) && GetU16Le(bytes_.data() + offset) == value;
    }
    bool DoubleWordIs(std::size_t offset, std::uint32_t value) const
    {
        return Has(offset, 4) && GetU32Le(bytes_.data() + offset) == value;
    }
    bool TextIs(std::size_t offset, const char* text) const
    {
        for (std::size_t i = 0; text[i]; ++i) {
            if (!ByteIs(offset + i, static_cast<std::uint8_t>(text[i])))
                return false;
        }
        return true;
    }

private:
    ByteSpan bytes_;
};

// Signatures of the OS/2 2.0 bitmap family: bitmap, icon, pointer, colour icon, colour pointer.
bool IsOs2BitmapFamilyTag(const Head& b, std::size_t offset)
{
    for (const char* tag : {"BM", "IC", "PT", "CI", "CP"}) {
        if (b.TextIs(offset, tag))
            return true;
    }
    return false;
}

// A bitmap file header followed by an info header of one of the given sizes.
bool IsBmpWithInfoSize(const Head& b, std::initializer_list<std::uint32_t> sizes)
{
    if (!b.TextIs(0, "BM") || !b.DoubleWordIs(6, 0))
        return false;
    return std::any_of(sizes.begin(), sizes.end(), [&](std::uint32_t size) { return b.DoubleWordIs(14, size); });
}

}  // namespace

bool IsTiff(ByteSpan head)
{
    const Head b(head);
    const bool byteOrder = b.TextIs(0, "II") || b.TextIs(0, "MM");
    return byteOrder && (b.ByteIs(2, 42) || b.ByteIs(3, 42));
}

bool IsMsp(ByteSpan head)
{
    const Head b(head);
    const bool key1 = b.WordIs(0, 0x6144) || b.WordIs(0, 0x694C);
    const bool key2 = b.WordIs(2, 0x4D6E) || b.WordIs(2, 0x536E);
    return key1 && key2 && b.DoubleWordIs(20, 0) && b.DoubleWordIs(26, 0) && b.WordIs(30, 0);
}

bool IsWindowsBmp(ByteSpan head)
{
    const Head b(head);
    return b.WordIs(0, 0x4D42) && b.DoubleWordIs(6, 0) && b.DoubleWordIs(14, 40);
}

bool IsLaterWindowsBmp(ByteSpan head)
{
    return IsBmpWithInfoSize(Head(head), {52, 56, 108, 124});
}

bool IsOs2Bmp(ByteSpan head)
{
    // Only the low bytes of the hot spot x and the info header size.
    const Head b(head);
    return b.TextIs(0, "BM") && b.ByteIs(6, 0) && b.ByteIs(14, 12);
}

bool IsLaterOs2Bmp(ByteSpan head)
{
    // Every size from 16 to 64; the table asks for the Windows sizes among
    // them and for the OS/2 2.0 family first, so those answers stand.
    const Head b(head);
    if (!b.TextIs(0, "BM") || !b.DoubleWordIs(6, 0) || !b.Has(14, 4))
        return false;
    const std::uint32_t size = GetU32Le(head.data() + 14);
    return size >= 16 && size <= 64;
}

bool IsOs2Bmp2(ByteSpan head)
{
    const Head b(head);
    return IsOs2BitmapFamilyTag(b, 0) && b.DoubleWordIs(2, 14) && b.DoubleWordIs(14, 64);
}

bool IsOs2BitmapArray(ByteSpan head)
{
    const Head b(head);
    return b.TextIs(0, "BA") && IsOs2BitmapFamilyTag(b, 14);
}

bool IsGif(ByteSpan head)
{
    const Head b(head);
    return b.TextIs(0, "GIF87a") || b.TextIs(0, "GIF89a");
}

bool IsPcx(ByteSpan head)
{
    const Head b(head);
    return b.ByteIs(0, 10) && b.ByteIn(1, {0, 2, 3, 5}) && b.ByteIn(2, {0, 1});
}

bool IsSunPm(ByteSpan head)
{
    return Head(head).TextIs(0, "VIEW");
}

bool IsTarga(ByteSpan head)
{
    // Targa has no signature, and its test takes many heads; those of the
    // newer formats that it would take (a JPEG XL file, an ISO base media
    // file, whose first box is short) are never Targa files: no Targa image
    // has the colour map type 0x0A, or "ftyp" where its colour map starts.
    if (IsJxlCodestream(head) || IsJxlContainer(head) || Head(head).TextIs(4, "ftyp"))
        return false;
    const Head b(head);
    if (b.ByteIn(2, {0, 2, 3, 10, 11}))
        return true;
    // Colour-mapped types need a colour map.
    return b.ByteIn(2, {1, 9, 32, 33}) && b.ByteIs(1, 1);
}

bool IsPng(ByteSpan head)
{
    return Head(head).TextIs(0, "\x89PNG\r\n\x1A\n");
}

bool IsJpeg(ByteSpan head)
{
    const Head b(head);
    return b.ByteIs(0, 0xFF) && b.ByteIs(1, 0xD8) && b.ByteIs(2, 0xFF);  // start of image, then the next marker
}

bool IsWebP(ByteSpan head)
{
    const Head b(head);
    return b.TextIs(0, "RIFF") && b.Has(4, 4) && b.TextIs(8, "WEBP");
}

bool IsJxlCodestream(ByteSpan head)
{
    const Head b(head);
    return b.ByteIs(0, 0xFF) && b.ByteIs(1, 0x0A);
}

bool IsJxlContainer(ByteSpan head)
{
    // The first box: 12 bytes long, type "JXL ", contents 0D 0A 87 0A.
    static constexpr std::uint8_t kBox[] = {0, 0, 0, 12, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    const Head b(head);
    for (std::size_t i = 0; i < sizeof kBox; ++i) {
        if (!b.ByteIs(i, kBox[i]))
            return false;
    }
    return true;
}

bool IsAvif(ByteSpan head)
{
    using isobmff::FourCc;
    return isobmff::HasBrand(head, {FourCc("avif"), FourCc("avis")});
}

bool IsHeif(ByteSpan head)
{
    using isobmff::FourCc;
    if (isobmff::HasBrand(
            head, {FourCc("heic"), FourCc("heix"), FourCc("hevc"), FourCc("hevx"), FourCc("heim"), FourCc("heis")}))
        return true;
    // The general brands say nothing of the coding: only an HEVC primary item
    // makes the file HEIF here; when the head does not show it, it is not claimed.
    return isobmff::HasBrand(head, {FourCc("mif1"), FourCc("msf1")}) &&
           isobmff::PrimaryItemCoding(head) == isobmff::PrimaryCoding::Hevc;
}

}  // namespace signatures
