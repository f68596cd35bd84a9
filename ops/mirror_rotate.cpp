#include "ops/mirror_rotate.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>

#include "image/work_pool.h"
#include "ops/pixel_access.h"

namespace {

// Rows in reverse order, copied with their pad bytes.
void ReverseRows(const std::uint8_t* src, std::uint8_t* dst, std::uint64_t rowSize, std::uint32_t height,
                 std::uint32_t yBegin, std::uint32_t yEnd)
{
    for (std::uint32_t y = yBegin; y < yEnd; ++y)
        std::memcpy(dst + y * rowSize, src + (height - 1 - y) * rowSize, rowSize);
}

// Each row reversed left to right into rows that start out zero; the pad
// bits and bytes stay zero.
template <int Depth>
void ReverseColumns(const std::uint8_t* src, std::uint8_t* dst, std::uint64_t rowSize, std::uint32_t width,
                    std::uint32_t yBegin, std::uint32_t yEnd)
{
    for (std::uint32_t y = yBegin; y < yEnd; ++y) {
        const std::uint8_t* srcRow = src + y * rowSize;
        std::uint8_t* row = dst + y * rowSize;
        for (std::uint32_t x = 0; x < width; ++x)
            ops::CopyPixel<Depth>(srcRow, x, row, width - 1 - x);
    }
}

// The byte with its bits in reverse order.
constexpr std::uint8_t ReverseBits(std::uint8_t b)
{
    b = static_cast<std::uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = static_cast<std::uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return static_cast<std::uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// 1-bit rows reversed a byte at a time: the used bytes in reverse order with
// their bits reversed, then shifted left over the pad bits that came first;
// the pad bits and bytes come out zero.
void ReverseBitRows(const std::uint8_t* src, std::uint8_t* dst, std::uint64_t rowSize, std::uint32_t width,
                    std::uint32_t yBegin, std::uint32_t yEnd, std::uint8_t* spare)
{
    static constexpr auto kReversed = [] {
        std::array<std::uint8_t, 256> table{};
        for (unsigned i = 0; i < 256; ++i)
            table[i] = ReverseBits(static_cast<std::uint8_t>(i));
        return table;
    }();
    const std::uint64_t used = (std::uint64_t{width} + 7) / 8;
    const unsigned shift = static_cast<unsigned>(used * 8 - width);
    for (std::uint32_t y = yBegin; y < yEnd; ++y) {
        const std::uint8_t* srcRow = src + y * rowSize;
        std::uint8_t* row = dst + y * rowSize;
        for (std::uint64_t i = 0; i < used; ++i)
            spare[i] = kReversed[srcRow[used - 1 - i]];
        for (std::uint64_t i = 0; i + 1 < used; ++i)
            row[i] = static_cast<std::uint8_t>((spare[i] << shift) | (shift ? spare[i + 1] >> (8 - shift) : 0));
        row[used - 1] = static_cast<std::uint8_t>(spare[used - 1] << shift);
    }
}

// Byte pixels reversed into rows that start out zero; the pad bytes stay zero.
template <int BytesPerPixel>
void ReverseBytePixels(const std::uint8_t* src, std::uint8_t* dst, std::uint64_t rowSize, std::uint32_t width,
                       std::uint32_t yBegin, std::uint32_t yEnd)
{
    for (std::uint32_t y = yBegin; y < yEnd; ++y) {
        const std::uint8_t* srcRow = src + y * rowSize;
        std::uint8_t* row = dst + y * rowSize;
        if constexpr (BytesPerPixel == 1) {
            // Copied, then reversed in place: std::reverse runs whole vectors at a time.
            std::memcpy(row, srcRow, width);
            std::reverse(row, row + width);
        } else {
            for (std::uint32_t x = 0; x < width; ++x)
                std::memcpy(row + 3 * std::uint64_t{width - 1 - x}, srcRow + 3 * std::uint64_t{x}, 3);
        }
    }
}

// Tiles keep both the rows read and the rows written in the cache.
constexpr std::uint32_t kTile = 64;

template <int Depth>
void RotatePixels(const std::uint8_t* src, std::uint64_t srcRowSize, std::uint8_t* dst, std::uint64_t dstRowSize,
                  std::uint32_t width, std::uint32_t height, bool right, std::uint32_t yBegin, std::uint32_t yEnd)
{
    for (std::uint32_t y0 = yBegin; y0 < yEnd; y0 += kTile) {
        const std::uint32_t y1 = std::min(yEnd, y0 + kTile);
        for (std::uint32_t x0 = 0; x0 < width; x0 += kTile) {
            const std::uint32_t x1 = std::min(width, x0 + kTile);
            for (std::uint32_t y = y0; y < y1; ++y) {
                const std::uint8_t* srcRow = src + y * srcRowSize;
                for (std::uint32_t x = x0; x < x1; ++x) {
                    if (right)  // clockwise: row W-1-x, column y
                        ops::CopyPixel<Depth>(srcRow, x, dst + (width - 1 - x) * dstRowSize, y);
                    else  // counter-clockwise: row x, column H-1-y
                        ops::CopyPixel<Depth>(srcRow, x, dst + x * dstRowSize, height - 1 - y);
                }
            }
        }
    }
}

// Transposes an 8 × 8 block of bits: byte 0 (the most significant) is the
// first row, bit 7 of each byte the first column.
inline std::uint64_t TransposeBits(std::uint64_t x)
{
    std::uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
    x = x ^ t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
    x = x ^ t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
    return x ^ t ^ (t << 28);
}

// 1-bit quarter turn eight by eight pixels: each byte of the new rows is
// gathered from the eight source rows it takes its pixels from. Only the
// new rows of source bytes bxBegin to bxEnd (pixels 8 bxBegin on) are written.
void RotateBits(const std::uint8_t* src, std::uint64_t srcRowSize, std::uint8_t* dst, std::uint64_t dstRowSize,
                std::uint32_t width, std::uint32_t height, bool right, std::uint32_t bxBegin, std::uint32_t bxEnd)
{
    const std::uint64_t dstBytes = (std::uint64_t{height} + 7) / 8;
    const std::uint8_t* rows[8];
    for (std::uint64_t k = 0; k < dstBytes; ++k) {
        // New column c comes from source row c (clockwise) or H-1-c.
        for (unsigned j = 0; j < 8; ++j) {
            const std::uint64_t c = 8 * k + j;
            rows[j] = c < height ? src + (right ? c : height - 1 - c) * srcRowSize : nullptr;
        }
        for (std::uint64_t bx = bxBegin; bx < bxEnd; ++bx) {
            std::uint64_t block = 0;
            for (unsigned j = 0; j < 8; ++j)
                block = (block << 8) | (rows[j] ? rows[j][bx] : 0u);
            block = TransposeBits(block);
            for (unsigned i = 0; i < 8; ++i) {
                const std::uint64_t x = 8 * bx + i;
                if (x >= width)
                    break;
                const std::uint64_t newRow = right ? width - 1 - x : x;
                dst[newRow * dstRowSize + k] = static_cast<std::uint8_t>(block >> (56 - 8 * i));
            }
        }
    }
}

}  // namespace

bool MirrorPicture(const PictureView& source, int horizontal, Picture* mirrored, work::Sharing sharing)
{
    Picture result;
    if (!ops::MakeResultPicture(source, source.cx, source.cy, source.bitCount, &result))
        return false;
    result.header.cbImage = source.header->cbImage;  // the header stays as it was
    const std::uint32_t width = source.cx;
    const std::uint32_t height = source.cy;
    const std::uint64_t rowSize = source.rowSize;
    const std::uint8_t* src = source.bits;
    std::uint8_t* dst = result.bits.data();

    std::atomic<bool> spareShort{false};
    work::RunBands(
        height, 2 * rowSize * height,
        [&](std::uint32_t begin, std::uint32_t end) {
            if (horizontal) {
                ReverseRows(src, dst, rowSize, height, begin, end);
                return;
            }
            switch (source.bitCount) {
            case 1: {
                std::unique_ptr<std::uint8_t[]> spare(new (std::nothrow) std::uint8_t[rowSize]);
                if (!spare) {
                    spareShort = true;  // set by any band; read once every band is done
                    return;
                }
                ReverseBitRows(src, dst, rowSize, width, begin, end, spare.get());
                break;
            }
            case 4:
                ReverseColumns<4>(src, dst, rowSize, width, begin, end);
                break;
            case 8:
                ReverseBytePixels<1>(src, dst, rowSize, width, begin, end);
                break;
            case 24:
                ReverseBytePixels<3>(src, dst, rowSize, width, begin, end);
                break;
            default:
                break;  // pixels of other depths are not moved: the rows stay zero
            }
        },
        1, sharing);
    if (spareShort)
        return false;
    *mirrored = std::move(result);
    return true;
}

bool RotatePicture(const PictureView& source, int right, Picture* rotated, work::Sharing sharing)
{
    const std::uint32_t width = source.cx;
    const std::uint32_t height = source.cy;
    // The new picture is W rows of H pixels.
    Picture result;
    if (!ops::MakeResultPicture(source, height, width, source.bitCount, &result))
        return false;

    const std::uint8_t* src = source.bits;
    const std::uint64_t srcRowSize = source.rowSize;
    std::uint8_t* dst = result.bits.data();
    const std::uint64_t dstRowSize = result.rowSize();
    const bool clockwise = right != 0;
    const std::uint64_t workBytes = srcRowSize * height + dstRowSize * width;
    if (source.bitCount == 1) {
        // Bands of new rows, that is of source bytes: a band's new rows are
        // its own, and the bytes it gathers in one pass lie in one row.
        const std::uint32_t srcBytes = static_cast<std::uint32_t>((std::uint64_t{width} + 7) / 8);
        work::RunBands(
            srcBytes, workBytes,
            [&](std::uint32_t begin, std::uint32_t end) {
                RotateBits(src, srcRowSize, dst, dstRowSize, width, height, clockwise, begin, end);
            },
            1, sharing);
    } else if (source.bitCount == 4 || source.bitCount == 8 || source.bitCount == 24) {
        // Source row y lands in column y (clockwise) or H-1-y of every new
        // row. Bands over the new columns, whole bytes of them at 4 bits,
        // so no two threads write into one byte.
        const std::uint32_t granule = source.bitCount == 4 ? 2 : 1;
        work::RunBands(
            height, workBytes,
            [&](std::uint32_t begin, std::uint32_t end) {
                const std::uint32_t yBegin = clockwise ? begin : height - end;
                const std::uint32_t yEnd = clockwise ? end : height - begin;
                if (source.bitCount == 4)
                    RotatePixels<4>(src, srcRowSize, dst, dstRowSize, width, height, clockwise, yBegin, yEnd);
                else if (source.bitCount == 8)
                    RotatePixels<8>(src, srcRowSize, dst, dstRowSize, width, height, clockwise, yBegin, yEnd);
                else
                    RotatePixels<24>(src, srcRowSize, dst, dstRowSize, width, height, clockwise, yBegin, yEnd);
            },
            granule, sharing);
    }
    // other depths: the new rows stay zero
    *rotated = std::move(result);
    return true;
}
