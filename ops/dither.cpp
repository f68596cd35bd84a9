#include "ops/dither.h"

#include <cmath>
#include <memory>
#include <new>

#include "ops/gray_invert.h"
#include "ops/pixel_access.h"

const std::uint8_t ditherMatrix[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},   {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},   {63, 31, 55, 23, 61, 29, 53, 21},
};

void BuildToneTable(std::int32_t destination, std::uint8_t toneTable[256])
{
    for (int g = 0; g < 256; ++g) {
        toneTable[g] = destination == DITHER_TO_PRINTER ? static_cast<std::uint8_t>(std::sqrt(double(g)) * 15.98)
                                                        : static_cast<std::uint8_t>(g);
    }
}

namespace {

constexpr double kRandomMax = 2147483647.0;
constexpr double kMiddleGray = 127.5;

// The error-carrying algorithms: a level at or below the middle gray becomes
// a black dot and keeps its level as error, a lighter one white and keeps
// its distance from 255.
inline bool DecideWithError(double level, float* error)
{
    // Written without a branch: the decisions follow the picture, not a pattern.
    const bool black = level <= kMiddleGray;
    *error = static_cast<float>(level - (black ? 0.0 : 255.0));
    return black;
}

inline void AddError(float* slot, double amount)
{
    *slot = static_cast<float>(*slot + amount);
}

struct DitherJob {
    const std::uint8_t* gray;
    std::uint64_t grayRowSize;
    std::uint8_t* result;
    std::uint64_t resultRowSize;
    std::uint32_t width;
    std::uint32_t height;
    float* errorRows;  // two rows of width errors for Floyd-Steinberg, else null
    DitherProgress* progress;  // may be null
};

// Before row y: false when the run is to stop. After the last row it says 100.
inline bool GoOn(const DitherJob& job, std::uint32_t y)
{
    if (!job.progress)
        return true;
    const int percent = static_cast<int>(std::uint64_t{y} * 100 / job.height);
    if (job.progress->percent.exchange(percent, std::memory_order_relaxed) != percent && job.progress->changed)
        job.progress->changed(job.progress->context);
    return !job.progress->cancel.load(std::memory_order_relaxed);
}

// Packs one row's decisions, most significant bit first; black(x) tells
// whether dot x is black. The result rows start zeroed.
template <typename Decide>
inline void PackRow(std::uint8_t* resultRow, std::uint32_t width, Decide&& black)
{
    std::uint32_t x = 0;
    for (; x + 8 <= width; x += 8) {
        unsigned byte = 0;
        for (unsigned bit = 0; bit < 8; ++bit)
            byte = (byte << 1) | (black(x + bit) ? 1u : 0u);
        resultRow[x >> 3] = static_cast<std::uint8_t>(byte);
    }
    if (x < width) {
        unsigned byte = 0;
        for (unsigned bit = 0; bit < 8; ++bit)
            byte = (byte << 1) | (x + bit < width && black(x + bit) ? 1u : 0u);
        resultRow[x >> 3] = static_cast<std::uint8_t>(byte);
    }
}

// False when the progress hook cancelled the run.
bool RunDither(const DitherJob& job, const DitherSettings& settings)
{
    std::uint8_t toneTable[256];
    BuildToneTable(settings.destination, toneTable);
    DitherRandom random(1);

    const double threshold = settings.threshold;
    const double randomFactor = settings.randomFactor;
    double matrix[8][8];  // the scaled private copy; the table itself never changes
    const double scale = 4.047 * threshold / 127.5;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            matrix[r][c] = std::trunc(ditherMatrix[r][c] * scale);

    const bool keepWhite = settings.whiteLightGrey == 0;
    // Pure white stays white when asked, whatever the algorithm decides.
    const auto allowBlack = [&](std::uint8_t v) { return !(v == 255 && keepWhite); };

    // The algorithms without state decide by the gray level (and the matrix
    // cell) alone: their decisions are tabled once.
    if (settings.algorithm == DITHER_CONSTANT_THRESHOLD || settings.algorithm == DITHER_MATRIX) {
        static thread_local bool blackOf[8][8][256];
        for (int r = 0; r < 8; ++r) {
            for (int c = 0; c < 8; ++c) {
                const double level = settings.algorithm == DITHER_MATRIX ? matrix[r][c] : threshold;
                for (int g = 0; g < 256; ++g) {
                    const std::uint8_t v = toneTable[g];
                    blackOf[r][c][g] = v <= level && allowBlack(v);
                }
            }
        }
        for (std::uint32_t y = 0; y < job.height; ++y) {
            if (!GoOn(job, y))
                return false;
            const std::uint8_t* grayRow = job.gray + y * job.grayRowSize;
            const auto& rowTables = blackOf[y & 7];
            PackRow(job.result + y * job.resultRowSize, job.width,
                    [&](std::uint32_t x) { return rowTables[x & 7][grayRow[x]]; });
        }
        return GoOn(job, job.height);
    }

    float* current = job.errorRows;
    float* next = job.errorRows ? job.errorRows + job.width : nullptr;
    for (std::uint32_t y = 0; y < job.height; ++y) {
        if (!GoOn(job, y))
            return false;
        const std::uint8_t* grayRow = job.gray + y * job.grayRowSize;
        std::uint8_t* resultRow = job.result + y * job.resultRowSize;
        const double* matrixRow = matrix[y & 7];
        const bool lastRow = y + 1 == job.height;
        float lineError = 0;
        switch (settings.algorithm) {
        case DITHER_RANDOM:
            PackRow(resultRow, job.width, [&](std::uint32_t x) {
                const std::uint8_t v = toneTable[grayRow[x]];
                const bool black = v <= 255.0 * random.Next() / kRandomMax;
                return black && allowBlack(v);
            });
            break;
        case DITHER_MATRIX_RANDOM:
            PackRow(resultRow, job.width, [&](std::uint32_t x) {
                const std::uint8_t v = toneTable[grayRow[x]];
                const double t = (2.0 * randomFactor) * random.Next() / kRandomMax + v - randomFactor;
                return t <= matrixRow[x & 7] && allowBlack(v);
            });
            break;
        case DITHER_ERROR_1D:
            PackRow(resultRow, job.width, [&](std::uint32_t x) {
                const std::uint8_t v = toneTable[grayRow[x]];
                const bool black = DecideWithError(v + double{lineError}, &lineError);
                return black && allowBlack(v);
            });
            break;
        case DITHER_FLOYD_STEINBERG: {
            // The error of the dot at x (here) and of the one below it
            // (below) stay in registers; each slot still receives its shares
            // in the same order and precision as through memory.
            const std::uint32_t lastColumn = job.width - 1;
            float here = current[0];
            float below = next[0];
            PackRow(resultRow, job.width, [&](std::uint32_t x) {
                const std::uint8_t v = toneTable[grayRow[x]];
                float e;
                const bool black = DecideWithError(double{here} + v, &e);
                if (x < lastColumn) {
                    here = static_cast<float>(current[x + 1] + 0.375 * e);
                    if (!lastRow) {
                        next[x] = static_cast<float>(below + 0.375 * e);
                        below = static_cast<float>(next[x + 1] + 0.25 * e);
                    }
                } else if (!lastRow) {
                    next[x] = static_cast<float>(below + 0.375 * e);
                }
                return black && allowBlack(v);
            });
            break;
        }
        default:
            break;  // an unknown algorithm leaves every dot white
        }
        if (next) {
            std::swap(current, next);
            std::fill(next, next + job.width, 0.0f);
        }
    }
    return GoOn(job, job.height);
}

}  // namespace

bool DitherPicture(const PictureView& source, const DitherSettings& settings, Picture* dithered,
                   DitherProgress* progress)
{
    const std::uint32_t width = source.cx;
    const std::uint32_t height = source.cy;
    Picture result;
    if (!MakePicture(width, height, 1, 2, &result))
        return false;
    std::unique_ptr<float[]> errorRows;
    if (settings.algorithm == DITHER_FLOYD_STEINBERG) {
        errorRows.reset(new (std::nothrow) float[2 * std::size_t{width}]());
        if (!errorRows)
            return false;
    }
    Picture gray;
    if (!GrayPicture(source, &gray))
        return false;

    const DitherJob job{gray.bits.data(), gray.rowSize(), result.bits.data(), result.rowSize(),
                        width,            height,         errorRows.get(),   progress};
    if (!RunDither(job, settings))
        return false;

    const std::uint32_t cbImage = result.header.cbImage;
    result.header = gray.header;
    result.header.cBitCount = 1;
    result.header.cclrUsed = 2;
    result.header.cclrImportant = 2;
    result.header.cbImage = cbImage;
    // The 1-bit table of the program: entry 0 white, entry 1 black.
    result.colors[0] = RGB2{255, 255, 255, 0};
    result.colors[1] = RGB2{0, 0, 0, 0};
    *dithered = std::move(result);
    return true;
}
