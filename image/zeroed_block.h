// Zero-filled memory for pixel rows and file contents. Pictures and files run
// to tens of megabytes, and on a virtual machine the first touch of each
// 4 KiB page costs microseconds: a 36 MB file read into small pages spends
// most of its time in page faults. Blocks of a megabyte and more therefore
// come straight from the system, aligned to 2 MiB and marked for transparent
// huge pages, so the kernel maps them 2 MiB at a time where it can. Smaller
// blocks come from calloc.
#pragma once

#include <cstddef>
#include <cstdint>

class ZeroedBlock {
public:
    ZeroedBlock() = default;
    ~ZeroedBlock() { Reset(); }
    ZeroedBlock(ZeroedBlock&& other) noexcept { Swap(other); }
    ZeroedBlock& operator=(ZeroedBlock&& other) noexcept
    {
        if (this != &other) {
            Reset();
            Swap(other);
        }
        return *this;
    }
    ZeroedBlock(const ZeroedBlock&) = delete;
    ZeroedBlock& operator=(const ZeroedBlock&) = delete;

    // Replaces the block by one of size bytes (at least one), all zero.
    // False (block left empty) when memory is short.
    bool Allocate(std::size_t size);
    void Reset();
    void Swap(ZeroedBlock& other) noexcept;

    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    explicit operator bool() const { return data_ != nullptr; }

private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t mapped_ = 0;  // bytes mapped from the system, 0 for a calloc block
};
