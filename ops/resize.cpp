/*
 * Scales a picture by nearest-neighbour sampling. ResizeTargetSize turns a request into a box and,
 * when asked, fits that box to the source's proportions. ResizePicture builds a zeroed result of
 * that size with the source's header and colour table, and works out the source column of every
 * new column once. It then has work::RunBands hand out ranges of target rows to SampleRows, which
 * picks one source row per target row and copies pixels by depth. ResizeFactorFromPercent turns
 * the dialog's per-cent value into a factor.
 */
#include "ops/resize.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "image/work_pool.h"
#include "ops/pixel_access.h"

namespace {

// A side computed in floating point, truncated toward zero and kept at 1 or more.
// False when it does not fit 32 bits.
bool SideFromDouble(double value, std::uint32_t* side)
{
    if (!(value < 4294967296.0))  // also refuses NaN
        return false;
    // Fractions and negative values truncate toward zero, and anything under 1 becomes 1: 0.6
    // gives 1, -3.7 gives 1, and minus infinity passes the first test and also gives 1.
    const double truncated = std::trunc(value);
    *side = truncated < 1.0 ? 1u : static_cast<std::uint32_t>(truncated);
    return true;
}

// Fills target rows jBegin up to jEnd; row j reads source row sy × j, truncated. For example, a
// source 3 rows high enlarged to 6 has sy 0.5, so rows 0 to 5 read source rows 0, 0, 1, 1, 2, 2,
// and rows 1, 3 and 5 are copied from the row above them.
template <int Depth>
void SampleRows(const std::uint8_t* src, std::uint64_t srcRowSize, std::uint8_t* dst, std::uint64_t dstRowSize,
                std::uint32_t newWidth, std::uint32_t jBegin, std::uint32_t jEnd, const std::uint32_t* sourceColumn,
                double sy, std::uint32_t sourceHeight)
{
    std::uint32_t previousSource = 0;
    for (std::uint32_t j = jBegin; j < jEnd; ++j) {
        std::uint8_t* row = dst + j * dstRowSize;
        // The min keeps floating-point rounding of sy × j from reaching past the last source row.
        const std::uint32_t source = std::min(static_cast<std::uint32_t>(sy * j), sourceHeight - 1);
        // Enlarging repeats source rows: copy the finished row instead of sampling again.
        if (j > jBegin && source == previousSource) {
            // The j > jBegin test keeps a band from copying the row just above its first row,
            // since that row belongs to another band.
            std::memcpy(row, row - dstRowSize, dstRowSize);
            continue;
        }
        previousSource = source;
        const std::uint8_t* srcRow = src + source * srcRowSize;
        // CopyPixel ORs bits in, so it relies on the fresh result rows being zero and on each
        // target pixel being written once.
        for (std::uint32_t i = 0; i < newWidth; ++i)
            ops::CopyPixel<Depth>(srcRow, sourceColumn[i], row, i);
    }
}

}  // namespace

// Desktop reads the screen size and Custom reads its own size; a zero or negative side there ends
// up as 1. Factor truncates the product: width 800 at factor 1.5 gives 1200.
bool ResizeTargetSize(std::uint32_t width, std::uint32_t height, const ResizeRequest& request, ResizeTarget* target)
{
    double boxWidth;
    double boxHeight;
    switch (request.choice) {
    case ResizeChoice::Size640x480:
        boxWidth = 640, boxHeight = 480;
        break;
    case ResizeChoice::Size800x600:
        boxWidth = 800, boxHeight = 600;
        break;
    case ResizeChoice::Size1024x768:
        boxWidth = 1024, boxHeight = 768;
        break;
    case ResizeChoice::Size1280x1024:
        boxWidth = 1280, boxHeight = 1024;
        break;
    case ResizeChoice::Desktop:
        boxWidth = request.screenWidth, boxHeight = request.screenHeight;
        break;
    case ResizeChoice::Custom:
        boxWidth = request.customWidth, boxHeight = request.customHeight;
        break;
    case ResizeChoice::Factor:
        boxWidth = std::trunc(static_cast<double>(width) * request.factor);
        boxHeight = std::trunc(static_cast<double>(height) * request.factor);
        break;
    default:
        return false;  // a value that is no choice: no size to go to
    }
    ResizeTarget result;
    if (!SideFromDouble(boxWidth, &result.width) || !SideFromDouble(boxHeight, &result.height))
        return false;
    // For example, a 1000 × 500 source with a 640 × 480 box gives rw 0.64 and rh 0.96, so the
    // height becomes trunc(500 × 0.64) = 320, giving 640 × 320.
    if (request.keepAspect) {
        // The side with the larger ratio shrinks to the other side's ratio.
        const double rw = static_cast<double>(result.width) / width;
        const double rh = static_cast<double>(result.height) / height;
        if (rh > rw) {
            if (!SideFromDouble(height * rw, &result.height))
                return false;
        } else if (!SideFromDouble(width * rh, &result.width)) {
            return false;
        }
    }
    *target = result;
    return true;
}

// Any failure returns before *resized is assigned, so the caller's picture stays as it was.
bool ResizePicture(const PictureView& source, const ResizeRequest& request, Picture* resized, work::Sharing sharing)
{
    const std::uint32_t width = source.cx;
    const std::uint32_t height = source.cy;
    ResizeTarget target;
    if (!ResizeTargetSize(width, height, request, &target))
        return false;
    Picture result;
    if (!ops::MakeResultPicture(source, target.width, target.height, source.bitCount, &result))
        return false;

    if (ops::IsConvertedDepth(source.bitCount)) {
        // The source column of every new column, worked out once.
        std::unique_ptr<std::uint32_t[]> sourceColumn(new (std::nothrow) std::uint32_t[target.width]);
        if (!sourceColumn)
            return false;
        // The step per new column: 1000 columns shrunk to 640 give sx 1.5625, so new column 3
        // reads source column trunc(4.6875) = 4.
        const double sx = static_cast<double>(width) / target.width;
        const double sy = static_cast<double>(height) / target.height;
        for (std::uint32_t i = 0; i < target.width; ++i)
            sourceColumn[i] = std::min(static_cast<std::uint32_t>(sx * i), width - 1);

        const std::uint8_t* src = source.bits;
        const std::uint64_t srcRowSize = source.rowSize;
        std::uint8_t* dst = result.bits.data();
        const std::uint64_t dstRowSize = result.rowSize();
        const std::uint32_t* columns = sourceColumn.get();
        // Every source and target row byte the bands touch, handed to RunBands with the row count.
        const std::uint64_t workBytes = srcRowSize * height + dstRowSize * target.height;
        work::RunBands(
            target.height, workBytes,
            [&](std::uint32_t begin, std::uint32_t end) {
                switch (source.bitCount) {
                case 1:
                    SampleRows<1>(src, srcRowSize, dst, dstRowSize, target.width, begin, end, columns, sy, height);
                    break;
                case 4:
                    SampleRows<4>(src, srcRowSize, dst, dstRowSize, target.width, begin, end, columns, sy, height);
                    break;
                case 8:
                    SampleRows<8>(src, srcRowSize, dst, dstRowSize, target.width, begin, end, columns, sy, height);
                    break;
                // Only 24 reaches here, since IsConvertedDepth admitted just four depths.
                default:
                    SampleRows<24>(src, srcRowSize, dst, dstRowSize, target.width, begin, end, columns, sy, height);
                    break;
                }
            },
            1, sharing);
    }
    *resized = std::move(result);
    return true;
}

float ResizeFactorFromPercent(float percent)
{
    // Both bounds are strict: 5 and 500 themselves give 1.0, 150 gives 1.5, and NaN fails both
    // tests and gives 1.0.
    if (percent > 5 && percent < 500)
        return percent / 100;
    return 1.0f;
}
