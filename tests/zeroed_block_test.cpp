// Zero-filled blocks from calloc or, from a megabyte on, from a 2 MiB-aligned
// mapping; pixel buffers over them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "image/pixel_buffer.h"
#include "image/zeroed_block.h"

namespace {

TEST(ZeroedBlock, EverySizeIsZeroAndWritableToItsEnd)
{
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, kMiB - 1, kMiB, 5 * kMiB + 3, 2 * kMiB}) {
        SCOPED_TRACE(size);
        ZeroedBlock block;
        ASSERT_TRUE(block.Allocate(size));
        ASSERT_NE(block.data(), nullptr);
        const std::size_t held = std::max<std::size_t>(size, 1);
        EXPECT_EQ(block.size(), held);
        EXPECT_TRUE(std::all_of(block.data(), block.data() + held, [](std::uint8_t b) { return b == 0; }));
        std::memset(block.data(), 0xA5, held);  // a short mapping would fault here
        EXPECT_EQ(block.data()[held - 1], 0xA5);
        if (size >= kMiB) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.data()) % (2 * kMiB), 0u) << "not on a huge-page boundary";
        }
    }
}

TEST(ZeroedBlock, MovesAndReallocationsLeaveOneOwner)
{
    ZeroedBlock first;
    ASSERT_TRUE(first.Allocate(3 << 20));
    first.data()[0] = 7;
    ZeroedBlock second(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(first.size(), 0u);
    EXPECT_EQ(second.data()[0], 7);
    ZeroedBlock third;
    ASSERT_TRUE(third.Allocate(10));
    third = std::move(second);  // the small block is freed, the large one taken over
    EXPECT_EQ(third.size(), std::size_t{3} << 20);
    EXPECT_EQ(third.data()[0], 7);
    ASSERT_TRUE(third.Allocate(5));  // a new, zero block replaces the old
    EXPECT_EQ(third.data()[0], 0);
}

TEST(PixelBuffer, KeepsItsSizeThroughSwapAndMove)
{
    PixelBuffer a;
    ASSERT_TRUE(a.Allocate(0));
    EXPECT_TRUE(a);
    EXPECT_EQ(a.size(), 0u);
    PixelBuffer b;
    ASSERT_TRUE(b.Allocate(4 << 20));
    a.Swap(b);
    EXPECT_EQ(a.size(), std::size_t{4} << 20);
    EXPECT_EQ(b.size(), 0u);
    PixelBuffer c(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(c.size(), std::size_t{4} << 20);
    c.Reset();
    EXPECT_FALSE(c);
    EXPECT_EQ(c.size(), 0u);
}

}  // namespace
