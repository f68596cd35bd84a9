// The one gate every pixel buffer passes: row size and buffer size are worked
// out in 64 bits and checked against the largest image the program takes,
// before anything is allocated.
#pragma once

#include <cstddef>
#include <cstdint>

// Largest pixel buffer the program holds: 1 GiB.
inline constexpr std::uint64_t kMaxImageBytes = std::uint64_t{1} << 30;

// Bytes of one row of cx pixels at bitCount bits: padded to a multiple of 4.
constexpr std::uint64_t RowSize(std::uint64_t cx, std::uint64_t bitCount)
{
    return ((cx * bitCount + 31) / 32) * 4;
}

struct ImageSize {
    std::uint64_t rowSize = 0;
    std::uint64_t totalBytes = 0;
};

// Fills size and returns true when cx × cy pixels of bitCount bits are a
// non-empty image whose buffer stays within the limit (lowered by the fuzzers).
bool CheckImageSize(std::uint32_t cx, std::uint32_t cy, std::uint32_t bitCount, ImageSize* size);

// The limit in force; fuzzers lower it to stay inside their memory budget.
std::uint64_t ImageByteLimit();
void SetImageByteLimit(std::uint64_t limit);
