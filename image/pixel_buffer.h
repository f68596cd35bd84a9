// An owned block of pixel rows. Empty (null) until allocated; Reset frees it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

class PixelBuffer {
public:
    PixelBuffer() = default;

    // Replaces the block by a new one of size bytes, zero-filled. On failure
    // (size over the image limit, or no memory) the buffer is left empty.
    bool Allocate(std::uint64_t size);
    void Reset()
    {
        data_.reset();
        size_ = 0;
    }
    // Takes over other's block; other is left empty.
    void Swap(PixelBuffer& other) noexcept
    {
        data_.swap(other.data_);
        std::swap(size_, other.size_);
    }

    std::uint8_t* data() { return data_.get(); }
    const std::uint8_t* data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    explicit operator bool() const { return data_ != nullptr; }

private:
    struct Free {
        void operator()(std::uint8_t* block) const { std::free(block); }
    };
    std::unique_ptr<std::uint8_t[], Free> data_;
    std::size_t size_ = 0;
};
