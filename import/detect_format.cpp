#include "import/detect_format.h"

#include <algorithm>

#include "image/endian.h"
#include "import/file_bytes.h"

namespace {

// The detection head: at most 60 bytes. Every access names the bytes it
// needs; past the end of a short file a byte is absent and the test using it
// fails, so a short file is judged on what it has.
class Head {
public:
    explicit Head(ByteSpan bytes) : bytes_(bytes.first(std::min(bytes.size(), kDetectionHeadBytes))) {}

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

bool IsTiff(const Head& b)
{
    const bool byteOrder = b.TextIs(0, "II") || b.TextIs(0, "MM");
    return byteOrder && (b.ByteIs(2, 42) || b.ByteIs(3, 42));
}

bool IsMsp(const Head& b)
{
    const bool key1 = b.WordIs(0, 0x6144) || b.WordIs(0, 0x694C);
    const bool key2 = b.WordIs(2, 0x4D6E) || b.WordIs(2, 0x536E);
    return key1 && key2 && b.DoubleWordIs(20, 0) && b.DoubleWordIs(26, 0) && b.WordIs(30, 0);
}

bool IsWindowsBmp(const Head& b)
{
    return b.WordIs(0, 0x4D42) && b.DoubleWordIs(6, 0) && b.DoubleWordIs(14, 40);
}

bool IsOs2Bmp(const Head& b)
{
    // Only the low bytes of the hot spot x and the info header size.
    return b.TextIs(0, "BM") && b.ByteIs(6, 0) && b.ByteIs(14, 12);
}

bool IsOs2Bmp2(const Head& b)
{
    return IsOs2BitmapFamilyTag(b, 0) && b.DoubleWordIs(2, 14) && b.DoubleWordIs(14, 64);
}

bool IsOs2BitmapArray(const Head& b)
{
    return b.TextIs(0, "BA") && IsOs2BitmapFamilyTag(b, 14);
}

// Bitmaps with the later info headers: Windows V2 to V5 (52, 56, 108, 124
// bytes) and OS/2 2.x (16 to 64 bytes, the other sizes). Tested after the
// 40- and 12-byte headers and the OS/2 2.0 family, so their answers stand.
FormatCode LaterBmp(const Head& b)
{
    if (!b.TextIs(0, "BM") || !b.DoubleWordIs(6, 0) || !b.Has(14, 4))
        return FORMAT_UNKNOWN;
    for (std::uint32_t size : {52u, 56u, 108u, 124u}) {
        if (b.DoubleWordIs(14, size))
            return FORMAT_WIN3_BMP;
    }
    for (std::uint32_t size = 16; size <= 64; ++size) {
        if (b.DoubleWordIs(14, size))
            return FORMAT_OS2_BMP;
    }
    return FORMAT_UNKNOWN;
}

bool IsGif(const Head& b)
{
    return (b.TextIs(0, "GIF87a") || b.TextIs(0, "GIF89a"));
}

bool IsPcx(const Head& b)
{
    return b.ByteIs(0, 10) && b.ByteIn(1, {0, 2, 3, 5}) && b.ByteIn(2, {0, 1});
}

bool IsSunPm(const Head& b)
{
    return b.TextIs(0, "VIEW");
}

bool IsTarga(const Head& b)
{
    if (b.ByteIn(2, {0, 2, 3, 10, 11}))
        return true;
    // Colour-mapped types need a colour map.
    return b.ByteIn(2, {1, 9, 32, 33}) && b.ByteIs(1, 1);
}

// The formats below are recognised only after every older test.
bool IsPng(const Head& b)
{
    return b.TextIs(0, "\x89PNG\r\n\x1A\n");
}

bool IsJpeg(const Head& b)
{
    return b.ByteIs(0, 0xFF) && b.ByteIs(1, 0xD8) && b.ByteIs(2, 0xFF);  // start of image, then the next marker
}

}  // namespace

FormatCode DetectFormatFromBytes(ByteSpan bytes)
{
    const Head b(bytes);
    if (IsTiff(b))
        return FORMAT_TIFF;
    if (IsMsp(b))
        return FORMAT_MSP;
    if (IsWindowsBmp(b))
        return FORMAT_WIN3_BMP;
    if (IsOs2Bmp(b))
        return FORMAT_OS2_BMP;
    if (IsOs2Bmp2(b))
        return FORMAT_OS2_BMP2;
    if (IsOs2BitmapArray(b))
        return FORMAT_OS2_BITMAP_ARRAY;
    if (const FormatCode bmp = LaterBmp(b); bmp != FORMAT_UNKNOWN)
        return bmp;
    if (IsGif(b))
        return FORMAT_GIF;
    if (IsPcx(b))
        return FORMAT_PCX;
    if (IsSunPm(b))
        return FORMAT_SUN_PM;
    if (IsTarga(b))
        return FORMAT_TARGA;
    if (IsPng(b))
        return FORMAT_PNG;
    if (IsJpeg(b))
        return FORMAT_JPEG;
    return FORMAT_UNKNOWN;
}

FormatCode DetectFormatFromHead(const std::uint8_t* head)
{
    return DetectFormatFromBytes(ByteSpan(head, kDetectionHeadBytes));
}

FormatCode DetectFormat(const std::string& path)
{
    FileBytes file;
    if (!file.Open(path))
        return FORMAT_CANNOT_OPEN;
    return DetectFormatFromBytes(file.bytes());
}
