#include "image/zeroed_block.h"

#include <sys/mman.h>

#include <cstdlib>
#include <utility>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kMappedFrom = std::size_t{1} << 20;

// A fresh anonymous mapping of size bytes (a multiple of kHugePage) starting
// on a 2 MiB boundary, or null. The kernel only backs aligned 2 MiB ranges
// with huge pages, so the mapping is made larger and its ends trimmed.
std::uint8_t* MapAligned(std::size_t size)
{
    const std::size_t over = size + kHugePage;
    void* raw = mmap(nullptr, over, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    auto* start = static_cast<std::uint8_t*>(raw);
    const auto address = reinterpret_cast<std::uintptr_t>(start);
    const std::size_t head = (kHugePage - address % kHugePage) % kHugePage;
    if (head)
        munmap(start, head);
    const std::size_t tail = over - head - size;
    if (tail)
        munmap(start + head + size, tail);
    // Only advice: without huge pages the block still works, in small pages.
    madvise(start + head, size, MADV_HUGEPAGE);
    return start + head;
}

}  // namespace

bool ZeroedBlock::Allocate(std::size_t size)
{
    Reset();
    if (size == 0)
        size = 1;
    if (size >= kMappedFrom && size <= SIZE_MAX - 2 * kHugePage) {
        const std::size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
        data_ = MapAligned(rounded);
        if (!data_)
            return false;
        mapped_ = rounded;
    } else {
        data_ = static_cast<std::uint8_t*>(std::calloc(size, 1));
        if (!data_)
            return false;
    }
    size_ = size;
    return true;
}

void ZeroedBlock::Reset()
{
    if (mapped_)
        munmap(data_, mapped_);
    else
        std::free(data_);
    data_ = nullptr;
    size_ = 0;
    mapped_ = 0;
}

void ZeroedBlock::Swap(ZeroedBlock& other) noexcept
{
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(mapped_, other.mapped_);
}
