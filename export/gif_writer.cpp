// GIF87a files: one image, not interlaced, a global colour map of up to 256
// colours and LZW-compressed data.
#include <cstdint>
#include <memory>
#include <new>

#include "export/color_list.h"
#include "export/gif_lzw.h"
#include "export/safe_output.h"
#include "export/writers.h"
#include "image/endian.h"
#include "export/converter_fail.h"

namespace {

// Returned when the finished file cannot be committed.
constexpr int kTooManyColorsOrWriteError = -1;

// Smallest b in 1 to 8 with colors <= 2^b.
int BitsPerPixel(int colors)
{
    // Doubles until 2^bits covers the colours: 5 colours step 1, 2, 3 and stop there since 5 <= 8,
    // while 256 colours end at 8.
    int bits = 1;
    while (bits < 8 && colors > (1 << bits))
        ++bits;
    return bits;
}

void PutU16(SafeOutput& out, std::uint32_t value)
{
    std::uint8_t bytes[2];
    // GIF stores every 16-bit field low byte first, and PrepareForIndexedWrite has already kept
    // both sides within 16 bits.
    PutU16Le(bytes, static_cast<std::uint16_t>(value));
    out.Write(bytes, 2);
}

}  // namespace

int WriteGif(const PictureView& source, const std::string& path)
{
    ColorList list;
    if (const int refused = list.PrepareForIndexedWrite(source, false))
        return refused;
    // One row of colour indices, refilled for each picture row.
    std::unique_ptr<std::uint8_t[]> indices(new (std::nothrow) std::uint8_t[source.cx]);
    if (!indices)
        return kSaveBadImageOrWrite;

    const int bpp = BitsPerPixel(list.colors());
    const int mapSize = 1 << bpp;
    // GIF's LZW minimum code size is at least 2, so two colours give bpp 1 and a 2-entry map but
    // codeSize 2.
    const int codeSize = bpp < 2 ? 2 : bpp;

    SafeOutput out;
    if (!out.Open(path))
        return kSaveCannotCreate;

    out.Write("GIF87a", 6);
    PutU16(out, source.cx);                                                   // screen width
    PutU16(out, source.cy);                                                   // screen height
    // Global-map flag, colour resolution bpp-1 in bits 4 to 6 and map size bpp-1 in bits 0 to 2;
    // bpp 3 gives 0xA2.
    out.Put(static_cast<std::uint8_t>(0x80 | ((bpp - 1) << 4) | (bpp - 1)));  // global map, resolution, map size
    out.Put(0);                                                               // background index
    out.Put(0);
    // The map holds 2^bpp entries, as the size field says, and entries past the list are written
    // black.
    for (int i = 0; i < mapSize; ++i) {
        const bool listed = i < list.colors();
        out.Put(listed ? list.red()[i] : 0);
        out.Put(listed ? list.green()[i] : 0);
        out.Put(listed ? list.blue()[i] : 0);
    }
    out.Put(',');    // image separator
    PutU16(out, 0);  // left
    PutU16(out, 0);  // top
    PutU16(out, source.cx);
    PutU16(out, source.cy);
    out.Put(0x00);  // no local map, not interlaced
    out.Put(static_cast<std::uint8_t>(codeSize));

    {
        // Heap-allocated because its hash and direct tables take about 63 KB.
        auto encoder = std::unique_ptr<GifLzwEncoder>(new (std::nothrow) GifLzwEncoder(out, codeSize));
        if (!encoder)
            return kSaveBadImageOrWrite;
        // Stops taking rows once the output has failed.
        for (std::uint32_t y = 0; y < source.cy && out.ok(); ++y) {
            list.TopRowIndices(y, indices.get());
            encoder->Encode(indices.get(), source.cx);
        }
        encoder->Finish();
    }
    // A zero-length sub-block ends the image data.
    out.Put(0x00);  // block terminator
    out.Put(';');   // trailer
    if (!out.Commit())
        return ConverterFail(nullptr) < 0 ? kTooManyColorsOrWriteError : kSaveOk;
    return kSaveOk;
}
