/*
 * Backs large QImages with anonymous mapped memory that is aligned to 2 MiB and advised for huge
 * pages, while images under 1 MiB stay ordinary QImages. The Mapping record goes to the QImage as
 * its cleanup argument. Unmap then frees the whole mapping, from its unaligned start, when the
 * image's buffer is dropped.
 */
#include "shell/qt/qt_large_image.h"

#include <sys/mman.h>

#include <cstdint>
#include <limits>
#include <new>

namespace {

constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;
constexpr std::size_t LARGE_IMAGE_BYTES = std::size_t{1} << 20;  // smaller images gain nothing

struct Mapping {
    void* start = nullptr;
    std::size_t length = 0;
};

void Unmap(void* info)
{
    auto* mapping = static_cast<Mapping*>(info);
    munmap(mapping->start, mapping->length);
    delete mapping;
}

}  // namespace

QImage NewLargeImage(int width, int height, QImage::Format format)
{
    if (width <= 0 || height <= 0)
        return {};
    // Rows padded to 32 bits, as QImage lays out its own.
    const std::int64_t depth = QImage::toPixelFormat(format).bitsPerPixel();
    // For example, a 3-pixel row at 24 bits takes (72 + 31) / 32 × 4 = 12 bytes.
    const std::int64_t rowBytes = (std::int64_t{width} * depth + 31) / 32 * 4;
    // Two huge pages of headroom keep the rounding below from overflowing size_t.
    if (rowBytes > std::numeric_limits<int>::max() ||
        static_cast<std::uint64_t>(rowBytes) * static_cast<std::uint64_t>(height) >
            std::numeric_limits<std::size_t>::max() - 2 * HUGE_PAGE)
        return {};
    const std::size_t bytes = static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(height);
    if (bytes < LARGE_IMAGE_BYTES)
        return QImage(width, height, format);

    // Room to start on a 2 MiB boundary and to end on one.
    const std::size_t rounded = (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    // One spare huge page lets the start move up to the next boundary. A 3 MiB image rounds to 4
    // MiB and maps 6 MiB, and the aligned start lies less than 2 MiB in.
    const std::size_t length = rounded + HUGE_PAGE;
    void* start = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED)
        return {};
    const auto address = reinterpret_cast<std::uintptr_t>(start);
    auto* aligned = reinterpret_cast<uchar*>((address + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1));
    madvise(aligned, rounded, MADV_HUGEPAGE);  // only advice: small pages still work

    // Without this record the mapping could not be freed later, so a failure here unmaps at once.
    auto* mapping = new (std::nothrow) Mapping{start, length};
    if (!mapping) {
        munmap(start, length);
        return {};
    }
    QImage image(aligned, width, height, static_cast<qsizetype>(rowBytes), format, Unmap, mapping);
    if (image.isNull())
        Unmap(mapping);
    return image;
}
