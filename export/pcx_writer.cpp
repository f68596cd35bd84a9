// ZSoft PCX files, version 5, run-length encoded. Up to 16 colours go into 1
// to 4 bit planes with the palette in the header; up to 256 into one plane of
// 8-bit indices with a 256-entry palette at the end of the file.
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "export/color_list.h"
#include "export/pcx_rle.h"
#include "export/safe_output.h"
#include "export/writers.h"
#include "image/endian.h"

namespace {

constexpr int kHeaderBytes = 128;

struct PlaneLayout {
    int bitsPerPixel;
    int planes;
};

PlaneLayout LayoutFor(int colors)
{
    if (colors <= 2)
        return {1, 1};
    if (colors <= 4)
        return {1, 2};
    if (colors <= 8)
        return {1, 3};
    if (colors <= 16)
        return {1, 4};
    return {8, 1};
}

// planeBits[j][k]: for a pixel at position j (0 to 7) of a group of 8, colour
// index k sets bit 7 - j in byte b of the word for every index bit b it has;
// byte b of the ORed word is the next byte of plane b.
struct PlaneBitTable {
    std::uint32_t bits[8][16];
    PlaneBitTable()
    {
        for (unsigned k = 0; k < 16; ++k) {
            std::uint32_t word = 0;
            for (unsigned b = 0; b < 4; ++b) {
                if (k & (1u << b))
                    word |= std::uint32_t{0x80} << (8 * b);
            }
            for (unsigned j = 0; j < 8; ++j)
                bits[j][k] = word >> j;
        }
    }
};

// All four plane lines of one row of 1-bit-per-plane indices; bits past cols stay 0.
void FillPlanes(const PlaneBitTable& table, const std::uint8_t* indices, std::uint32_t cols, std::uint32_t lineBytes,
                std::uint8_t* planes)
{
    for (std::uint32_t byte = 0; byte < lineBytes; ++byte) {
        const std::uint32_t first = byte * 8;
        const std::uint32_t count = cols - first < 8 ? cols - first : 8;
        std::uint32_t word = 0;
        for (std::uint32_t j = 0; j < count; ++j)
            word |= table.bits[j][indices[first + j] & 15];
        for (std::uint32_t b = 0; b < 4; ++b)
            planes[b * lineBytes + byte] = static_cast<std::uint8_t>(word >> (8 * b));
    }
}

void PutPaletteEntry(std::uint8_t* p, const ColorList& list, int i)
{
    const bool listed = i < list.colors();
    p[0] = listed ? list.red()[i] : 255;
    p[1] = listed ? list.green()[i] : 255;
    p[2] = listed ? list.blue()[i] : 255;
}

}  // namespace

int WritePcx(const PictureView& source, const std::string& path)
{
    ColorList list;
    if (const int refused = list.PrepareForIndexedWrite(source, true))
        return refused;

    const PlaneLayout layout = LayoutFor(list.colors());
    const std::uint32_t cols = source.cx;
    const std::uint32_t rows = source.cy;
    const std::uint32_t lineBytes = (cols * static_cast<std::uint32_t>(layout.bitsPerPixel) + 7) / 8;
    std::unique_ptr<std::uint8_t[]> indices(new (std::nothrow) std::uint8_t[cols]);
    std::unique_ptr<std::uint8_t[]> planes(new (std::nothrow) std::uint8_t[4 * std::size_t{lineBytes}]);
    if (!indices || !planes)
        return kSaveBadImageOrWrite;

    SafeOutput out;
    if (!out.Open(path))
        return kSaveCannotCreate;

    std::uint8_t header[kHeaderBytes] = {};
    header[0] = 10;  // manufacturer
    header[1] = 5;   // version
    header[2] = 1;   // run-length encoded
    header[3] = static_cast<std::uint8_t>(layout.bitsPerPixel);
    PutU16Le(header + 4, 0);  // left
    PutU16Le(header + 6, 0);  // top
    PutU16Le(header + 8, static_cast<std::uint16_t>(cols - 1));
    PutU16Le(header + 10, static_cast<std::uint16_t>(rows - 1));
    PutU16Le(header + 12, static_cast<std::uint16_t>(cols));  // resolution fields hold the size
    PutU16Le(header + 14, static_cast<std::uint16_t>(rows));
    for (int i = 0; i < 16; ++i)
        PutPaletteEntry(header + 16 + 3 * i, list, i);
    header[65] = static_cast<std::uint8_t>(layout.planes);
    PutU16Le(header + 66, static_cast<std::uint16_t>(lineBytes));
    PutU16Le(header + 68, 1);  // palette information
    out.Write(header, sizeof header);

    static const PlaneBitTable planeBits;
    for (std::uint32_t y = 0; y < rows && out.ok(); ++y) {
        list.TopRowIndices(y, indices.get());
        if (layout.bitsPerPixel == 8) {
            EncodePcxLine(out, indices.get(), lineBytes);
            continue;
        }
        FillPlanes(planeBits, indices.get(), cols, lineBytes, planes.get());
        for (int p = 0; p < layout.planes; ++p)
            EncodePcxLine(out, planes.get() + static_cast<std::size_t>(p) * lineBytes, lineBytes);
    }

    if (list.colors() > 16) {
        std::uint8_t palette[1 + 3 * 256];
        palette[0] = 12;
        for (int i = 0; i < 256; ++i)
            PutPaletteEntry(palette + 1 + 3 * i, list, i);
        out.Write(palette, sizeof palette);
    }
    return out.Commit() ? kSaveOk : kSaveBadImageOrWrite;
}
