// Helpers of the clipboard and printing tests: a shell with a window and an
// image built in memory, and a clean headless clipboard and printer.
#pragma once

#include <cstring>
#include <vector>

#include "app/file_open.h"
#include "app/pointer.h"
#include "image/image_limits.h"
#include "tests/headless/headless_output.h"
#include "tests/record_fixtures.h"
#include "tests/shell_fixtures.h"

namespace test {

class OutputTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        headless::ResetOutput();
        CreateWindow();
    }
    void TearDown() override
    {
        headless::ResetOutput();
        ShellTest::TearDown();
    }

    headless::OutputState& out() { return headless::Output(); }

    // Loads an image the way a reader and FinishLoad do; `bits` holds the
    // padded rows, bottom row first.
    void LoadRecord(std::uint32_t width, std::uint32_t height, std::uint16_t bitCount,
                    const std::vector<std::uint8_t>& bits, const std::vector<RGB2>& colors)
    {
        ASSERT_EQ(bits.size(), RowSize(width, bitCount) * height);
        SetImageSide(width, height, bitCount, bits, colors);
        ASSERT_FALSE(HasFatalFailure());
        RenameImage("/pictures/loaded.bmp");
        FinishLoad(client, 1);
        RestorePointer();
        ASSERT_TRUE(Record().loaded());
    }
};

// Rows of a pattern that differs in every byte, padded rows included.
inline std::vector<std::uint8_t> PatternRows(std::uint32_t width, std::uint32_t height, std::uint16_t bitCount,
                                             std::uint8_t seed)
{
    std::vector<std::uint8_t> bits(RowSize(width, bitCount) * height);
    for (std::size_t i = 0; i < bits.size(); ++i)
        bits[i] = static_cast<std::uint8_t>(i * 37 + seed);
    return bits;
}

// A colour table of `count` distinct entries.
inline std::vector<RGB2> PatternColors(std::size_t count)
{
    std::vector<RGB2> colors(count);
    for (std::size_t i = 0; i < count; ++i)
        colors[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 7),
                     0};
    return colors;
}

inline std::vector<std::uint8_t> RecordBits()
{
    return {Record().picture().bits.data(), Record().picture().bits.data() + Record().picture().bits.size()};
}

}  // namespace test
