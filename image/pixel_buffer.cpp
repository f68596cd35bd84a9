#include "image/pixel_buffer.h"

#include "image/image_limits.h"

bool PixelBuffer::Allocate(std::uint64_t size)
{
    Reset();
    if (size > ImageByteLimit())
        return false;
    // Zero-filled: large blocks come from the system already zero, so the
    // rows an operation writes anyway are not cleared first.
    if (!block_.Allocate(static_cast<std::size_t>(size)))
        return false;
    size_ = static_cast<std::size_t>(size);
    return true;
}
