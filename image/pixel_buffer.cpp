#include "image/pixel_buffer.h"

#include <new>

#include "image/image_limits.h"

bool PixelBuffer::Allocate(std::uint64_t size)
{
    Reset();
    if (size > ImageByteLimit())
        return false;
    // At least one byte, so an allocated buffer is never null.
    data_.reset(new (std::nothrow) std::uint8_t[size ? size : 1]());
    if (!data_)
        return false;
    size_ = static_cast<std::size_t>(size);
    return true;
}
