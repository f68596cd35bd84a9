// Run-length encoded Windows bitmaps (RLE8 for 8-bit, RLE4 for 4-bit images).
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::uint32_t kBmpRle8 = 1;
inline constexpr std::uint32_t kBmpRle4 = 2;

// Expands the encoded data into bottom-up rows of rowSize bytes (out holds
// rowSize × cy bytes, zero-filled by the caller). Runs are clipped at the
// right edge, pixels the stream never reaches stay 0, and a stream that ends
// early keeps what it decoded. bitCount is 8 or 4.
void ExpandBmpRle(const std::uint8_t* data, std::size_t size, unsigned bitCount, std::uint32_t cx, std::uint32_t cy,
                  std::uint64_t rowSize, std::uint8_t* out);
