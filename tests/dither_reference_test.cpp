// The random and error-carrying dithers against the plain per-dot loop they
// must match bit for bit: one generator drawn dot by dot in row order, the
// comparisons in double precision, Floyd-Steinberg through two error rows.
// Every gray level appears on every matrix cell, with settings from the
// usual to the odd (negative, zero and huge factors and thresholds), alone
// and shared between threads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "image/picture.h"
#include "image/work_pool.h"
#include "ops/dither.h"
#include "ops/gray_invert.h"

namespace {

// Next() divided by this gives the fraction the random algorithms compare against.
constexpr double kRandomMax = 2147483647.0;

// Every gray level at every column and row phase of the matrix.
Picture GrayLevels(std::uint32_t width, std::uint32_t height)
{
    Picture picture;
    EXPECT_TRUE(MakePicture(width, height, 8, 256, &picture));
    for (int i = 0; i < 256; ++i)
        picture.colors[i] = RGB2{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0};
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            picture.Row(y)[x] = static_cast<std::uint8_t>((x / 8 + 37 * y + (x & 7) * 5) & 0xFF);
    return picture;
}

// The dots as the plain loop decides them, one bool a dot, row by row as stored.
std::vector<std::vector<bool>> ReferenceDots(const Picture& source, const DitherSettings& settings)
{
    Picture gray;
    EXPECT_TRUE(GrayPicture(source.View(), &gray));
    std::uint8_t tone[256];
    // Dots are decided on the destination's tones, not on the raw gray. The two differ for the
    // printer.
    BuildToneTable(settings.destination, tone);
    double matrix[8][8];
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            matrix[r][c] = std::trunc(ditherMatrix[r][c] * (4.047 * double{settings.threshold} / 127.5));
    const std::uint32_t width = gray.width();
    const std::uint32_t height = gray.height();
    const double factor = settings.randomFactor;
    // One generator is seeded with 1 and drawn only by the random algorithms, once per dot in row
    // order. The kernel must draw in the same order, even when it is shared between threads.
    DitherRandom random(1);
    // current holds the error carried into the row being decided; next collects the error for the
    // row after it.
    std::vector<float> current(width, 0.0f);
    std::vector<float> next(width, 0.0f);
    std::vector<std::vector<bool>> dots(height, std::vector<bool>(width));
    for (std::uint32_t y = 0; y < height; ++y) {
        // The 1-D error never crosses from one row to the next.
        float lineError = 0;
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t v = tone[gray.Row(y)[x]];
            bool black = false;
            switch (settings.algorithm) {
            case DITHER_RANDOM:
                black = v <= 255.0 * random.Next() / kRandomMax;
                break;
            case DITHER_MATRIX_RANDOM:
                // Noise spanning from v − factor to v + factor is compared with the cell. A factor
                // of 0 gives plain ordered dithering; a negative factor only swaps the ends of the
                // span.
                black = (2.0 * factor) * random.Next() / kRandomMax + v - factor <= matrix[y & 7][x & 7];
                break;
            case DITHER_ERROR_1D: {
                const double level = v + double{lineError};
                black = level <= 127.5;
                // The carried error is the level minus the output it got. For example, 100 becomes
                // black and carries 100; the next 100 then reaches 200, becomes white and carries
                // −55.
                lineError = static_cast<float>(level - (black ? 0.0 : 255.0));
                break;
            }
            case DITHER_FLOYD_STEINBERG: {
                // Sums are stored as float but compared in double, matching the kernel's rounding.
                const double level = double{current[x]} + v;
                black = level <= 127.5;
                const auto e = static_cast<float>(level - (black ? 0.0 : 255.0));
                // Three eighths of the error go right and three eighths below; two eighths go
                // below-right. The share to the right of the last column is dropped.
                if (x + 1 < width)
                    current[x + 1] = static_cast<float>(current[x + 1] + 0.375 * e);
                next[x] = static_cast<float>(next[x] + 0.375 * e);
                if (x + 1 < width)
                    next[x + 1] = static_cast<float>(next[x + 1] + 0.25 * e);
                break;
            }
            default:
                break;
            }
            // With whiteLightGrey at 0, a tone of exactly 255 is always white. The error already
            // computed above still used the algorithm's own choice.
            dots[y][x] = black && !(v == 255 && settings.whiteLightGrey == 0);
        }
        // The collected row becomes current, and next restarts at zero for the following row.
        current.swap(next);
        std::fill(next.begin(), next.end(), 0.0f);
    }
    return dots;
}

std::vector<std::vector<bool>> DotsOf(const Picture& dithered)
{
    std::vector<std::vector<bool>> dots(dithered.height(), std::vector<bool>(dithered.width()));
    for (std::uint32_t y = 0; y < dithered.height(); ++y)
        for (std::uint32_t x = 0; x < dithered.width(); ++x)
            dots[y][x] = (dithered.Row(y)[x >> 3] >> (7 - (x & 7))) & 1;
    return dots;
}

struct Case {
    std::uint16_t algorithm;
    float threshold;
    float randomFactor;
    DitherDestination destination;
    std::int32_t whiteLightGrey;
};

TEST(DitherReference, DotsMatchThePlainLoop)
{
    const Case cases[] = {
        {DITHER_RANDOM, 127.5f, 10.0f, DitherDestination::Printer, 1},
        {DITHER_RANDOM, 127.5f, 10.0f, DitherDestination::Screen, 0},
        {DITHER_MATRIX_RANDOM, 127.5f, 10.0f, DitherDestination::Printer, 1},
        {DITHER_MATRIX_RANDOM, 127.5f, 10.0f, DitherDestination::Screen, 0},
        {DITHER_MATRIX_RANDOM, 60.0f, 0.0f, DitherDestination::Screen, 1},
        {DITHER_MATRIX_RANDOM, 200.0f, -7.5f, DitherDestination::Screen, 1},
        {DITHER_MATRIX_RANDOM, 127.5f, 300.0f, DitherDestination::Printer, 1},
        {DITHER_MATRIX_RANDOM, 127.5f, 0.001f, DitherDestination::Screen, 1},
        {DITHER_MATRIX_RANDOM, 0.0f, 1e30f, DitherDestination::Screen, 1},
        {DITHER_MATRIX_RANDOM, -50.0f, 3.0f, DitherDestination::Screen, 1},
        {DITHER_ERROR_1D, 127.5f, 10.0f, DitherDestination::Printer, 1},
        {DITHER_FLOYD_STEINBERG, 127.5f, 10.0f, DitherDestination::Printer, 1},
        {DITHER_FLOYD_STEINBERG, 127.5f, 10.0f, DitherDestination::Screen, 0},
    };
    // The width of 517 is not a multiple of 8, so the last byte of each row is partly filled.
    const Picture source = GrayLevels(517, 203);
    for (const Case& c : cases) {
        DitherSettings settings;
        settings.algorithm = c.algorithm;
        settings.threshold = c.threshold;
        settings.randomFactor = c.randomFactor;
        settings.destination = c.destination;
        settings.whiteLightGrey = c.whiteLightGrey;
        const auto expected = ReferenceDots(source, settings);
        // Each case runs alone and again with work shared between threads. The trace labels the
        // run by whether sharing.threshold is nonzero.
        for (const work::Sharing sharing : {work::Sharing::Alone(), work::Sharing::Always()}) {
            SCOPED_TRACE("algorithm " + std::to_string(c.algorithm) + " threshold " + std::to_string(c.threshold) +
                         " factor " + std::to_string(c.randomFactor) + (sharing.threshold ? " alone" : " shared"));
            Picture dithered;
            const bool ok = DitherPicture(source.View(), settings, &dithered, nullptr, sharing);
            ASSERT_TRUE(ok);
            const auto dots = DotsOf(dithered);
            // Mismatches are counted rather than asserted one by one, so a failure reports how
            // many dots differ in a single line.
            std::size_t wrong = 0;
            for (std::size_t y = 0; y < dots.size(); ++y)
                for (std::size_t x = 0; x < dots[y].size(); ++x)
                    wrong += dots[y][x] != expected[y][x];
            EXPECT_EQ(wrong, 0u);
        }
    }
}

}  // namespace
