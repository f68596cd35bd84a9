/*
 * Shrinks 24-bit pictures for display by whole factors. BoxReduceFactor picks the factor from the
 * picture size and the box size, BoxReducedSide gives the rounded-up sides, and BoxReduce averages
 * each block into the new picture one band of rows at a time.
 */
#include "ops/box_reduce.h"

#include <algorithm>
#include <vector>

std::uint32_t BoxReducedSide(std::uint32_t side, std::uint32_t factor)
{
    // Ceiling division in 64 bits, so side + factor - 1 cannot wrap: 10 at factor 3 gives 4. A
    // factor of 0 leaves the side unchanged.
    return factor == 0 ? side : static_cast<std::uint32_t>((std::uint64_t{side} + factor - 1) / factor);
}

std::uint32_t BoxReduceFactor(std::uint32_t width, std::uint32_t height, std::uint32_t maxWidth,
                              std::uint32_t maxHeight)
{
    if (width == 0 || height == 0 || maxWidth == 0 || maxHeight == 0 || (width <= maxWidth && height <= maxHeight))
        return 1;
    // The fitted size: the side that meets the box first decides the scale.
    std::uint64_t shownWidth = maxWidth;
    std::uint64_t shownHeight = maxHeight;
    // Compares the shapes by cross-multiplying: 1000 × 500 into 300 × 300 is the wider case, so
    // the fitted size becomes 300 × 150.
    if (std::uint64_t{width} * maxHeight > std::uint64_t{height} * maxWidth)
        shownHeight = (std::uint64_t{height} * maxWidth + width - 1) / width;
    else
        shownWidth = (std::uint64_t{width} * maxHeight + height - 1) / height;
    std::uint32_t factor = 1;
    // Grows the factor while the next one still covers the fitted size. In the example above, 3
    // gives 334 × 167 and 4 gives only 250 wide, so 3 is returned.
    while (BoxReducedSide(width, factor + 1) >= shownWidth && BoxReducedSide(height, factor + 1) >= shownHeight)
        ++factor;
    return factor;
}

bool BoxReduce(const PictureView& source, std::uint32_t factor, Picture* reduced)
{
    if (source.bitCount != 24 || !source.bits || factor < 2)
        return false;
    const std::uint32_t width = BoxReducedSide(source.cx, factor);
    const std::uint32_t height = BoxReducedSide(source.cy, factor);
    if (!MakePicture(width, height, 24, 0, reduced))
        return false;
    // One row of sums per band of `factor` source rows.
    std::vector<std::uint32_t> sums(std::size_t{width} * 3);
    for (std::uint32_t y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0u);
        const std::uint32_t firstRow = y * factor;
        const std::uint32_t rows = std::min(factor, source.cy - firstRow);
        for (std::uint32_t r = 0; r < rows; ++r) {
            // in is not reset for each block: the column loops walk the whole source row once, and
            // the last block takes only the columns that are left.
            const std::uint8_t* in = source.TopRow(firstRow + r);
            for (std::uint32_t x = 0; x < width; ++x) {
                const std::uint32_t columns = std::min(factor, source.cx - x * factor);
                std::uint32_t* sum = &sums[std::size_t{x} * 3];
                for (std::uint32_t c = 0; c < columns; ++c, in += 3) {
                    sum[0] += in[0];
                    sum[1] += in[1];
                    sum[2] += in[2];
                }
            }
        }
        std::uint8_t* out = reduced->TopRow(y);
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t count = rows * std::min(factor, source.cx - x * factor);
            for (unsigned c = 0; c < 3; ++c)
                out[3 * x + c] = static_cast<std::uint8_t>((sums[std::size_t{x} * 3 + c] + count / 2) / count);
        }
    }
    return true;
}
