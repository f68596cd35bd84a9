// An owned block of pixel rows. Empty (null) until allocated; Reset frees it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "image/zeroed_block.h"

class PixelBuffer {
public:
    PixelBuffer() = default;
    PixelBuffer(PixelBuffer&& other) noexcept { Swap(other); }
    PixelBuffer& operator=(PixelBuffer&& other) noexcept
    {
        if (this != &other) {
            Reset();
            Swap(other);
        }
        return *this;
    }

    // Replaces the block by a new one of size bytes, zero-filled. On failure
    // (size over the image limit, or no memory) the buffer is left empty.
    bool Allocate(std::uint64_t size);
    void Reset()
    {
        block_.Reset();
        size_ = 0;
    }
    // Takes over other's block; other is left empty.
    void Swap(PixelBuffer& other) noexcept
    {
        block_.Swap(other.block_);
        std::swap(size_, other.size_);
    }

    std::uint8_t* data() { return block_.data(); }
    const std::uint8_t* data() const { return block_.data(); }
    // An allocated buffer of 0 bytes still holds one, so it is never null.
    std::size_t size() const { return size_; }
    explicit operator bool() const { return static_cast<bool>(block_); }

private:
    ZeroedBlock block_;
    std::size_t size_ = 0;
};
