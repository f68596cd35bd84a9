// A bounded view of a file's bytes with a read position. Every read checks
// the bytes left first and fails, rather than returning zeros, past the end,
// so a truncated file is told apart from one that holds zeros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "image/endian.h"

using ByteSpan = std::span<const std::uint8_t>;

class ByteSource {
public:
    ByteSource() = default;
    explicit ByteSource(ByteSpan bytes) : bytes_(bytes) {}

    std::size_t size() const { return bytes_.size(); }
    std::size_t position() const { return position_; }
    std::size_t remaining() const { return bytes_.size() - position_; }
    bool AtEnd() const { return position_ == bytes_.size(); }
    ByteSpan all() const { return bytes_; }

    // Moves to an absolute offset; false (position kept) past the end.
    bool Seek(std::uint64_t offset)
    {
        if (offset > bytes_.size())
            return false;
        position_ = static_cast<std::size_t>(offset);
        return true;
    }
    bool Skip(std::uint64_t count) { return count <= remaining() && Seek(position_ + count); }

    // The next count bytes, and the position moved past them; nullptr (position
    // kept) when fewer are left.
    const std::uint8_t* Take(std::uint64_t count)
    {
        if (count > remaining())
            return nullptr;
        const std::uint8_t* start = bytes_.data() + position_;
        position_ += static_cast<std::size_t>(count);
        return start;
    }
    // Copies count bytes out; false when fewer are left.
    bool Read(void* out, std::size_t count);

    bool U8(std::uint8_t* value)
    {
        if (position_ >= bytes_.size())
            return false;
        *value = bytes_[position_++];
        return true;
    }
    // The next byte, or -1 at the end (for decoders that treat the end as data's end).
    int Next() { return position_ < bytes_.size() ? bytes_[position_++] : -1; }

    bool U16Le(std::uint16_t* value) { return Get(value, GetU16Le); }
    bool U32Le(std::uint32_t* value) { return Get(value, GetU32Le); }
    bool U16Be(std::uint16_t* value) { return Get(value, GetU16Be); }
    bool U32Be(std::uint32_t* value) { return Get(value, GetU32Be); }

private:
    template <typename T>
    bool Get(T* value, T (*decode)(const std::uint8_t*))
    {
        const std::uint8_t* p = Take(sizeof(T));
        if (!p)
            return false;
        *value = decode(p);
        return true;
    }

    ByteSpan bytes_;
    std::size_t position_ = 0;
};
