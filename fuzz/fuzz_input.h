// What every fuzz target shares: the bytes as the decoders take them, and a
// size limit that keeps pictures inside the fuzzer's memory budget.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/image_limits.h"
#include "import/byte_source.h"

namespace fuzz {

inline ByteSpan Bytes(const std::uint8_t* data, std::size_t size)
{
    return ByteSpan(data, size);
}

// A larger header is refused by the normal error path.
inline void LowerImageLimit()
{
    SetImageByteLimit(std::uint64_t{64} << 20);
}

}  // namespace fuzz
