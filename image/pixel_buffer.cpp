#include "image/pixel_buffer.h"

#include "image/image_limits.h"

bool PixelBuffer::Allocate(std::uint64_t size)
{
    Reset();
    if (size > ImageByteLimit())
        return false;
    // calloc: large blocks come from the system already zero, so the rows
    // an operation writes anyway are not cleared first. At least one byte,
    // so an allocated buffer is never null.
    data_.reset(static_cast<std::uint8_t*>(std::calloc(size ? size : 1, 1)));
    if (!data_)
        return false;
    size_ = static_cast<std::size_t>(size);
    return true;
}
