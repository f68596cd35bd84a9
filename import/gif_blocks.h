// The block structure of a GIF file, which the still reader and the
// animation reader both walk.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gif {

inline constexpr int kImageSeparator = 0x2C;
inline constexpr int kExtensionIntroducer = 0x21;
inline constexpr int kTrailer = 0x3B;
inline constexpr int kGraphicControlLabel = 0xF9;
inline constexpr int kApplicationLabel = 0xFF;
inline constexpr std::size_t kHeaderBytes = 6;
inline constexpr std::size_t kScreenBytes = 7;
inline constexpr std::size_t kDescriptorBytes = 9;

// An LZW code of at most 12 bits yields at most 4096 indices, and a byte of
// data holds at most 8 codes: an image needing more than that is a lie of the header.
inline constexpr std::uint64_t kMostIndicesPerDataByte = 8 * 4096;

// The four passes of an interlaced image: first row and row step.
inline constexpr std::uint32_t kPassStart[4] = {0, 4, 2, 1};
inline constexpr std::uint32_t kPassStep[4] = {8, 8, 4, 2};

}  // namespace gif
