#include <algorithm>
#include <cmath>

#include "app/dither_job.h"
#include "app/image_record.h"
#include "app/options.h"
#include "shell/display.h"
#include "shell/shell.h"

std::mutex displayMutex;

namespace {

int ClampToInt(double v)
{
    return static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0));
}

}  // namespace

ImagePlacement PlaceImage(int W, int H, std::uint32_t cx, std::uint32_t cy, bool originalSize, bool keepAspectRatio)
{
    if (originalSize) {
        // Signed halving toward zero: a picture larger than the client is cut equally on both sides.
        const std::int64_t x = (std::int64_t{W} - cx) / 2;
        const std::int64_t y = (std::int64_t{H} - cy) / 2;
        const int left = ClampToInt(static_cast<double>(x));
        const int bottom = ClampToInt(static_cast<double>(y));
        return {false, {left, bottom, ClampToInt(double(x) + cx), ClampToInt(double(y) + cy)}};
    }
    if (keepAspectRatio && cx != 0 && cy != 0) {
        const float fx = static_cast<float>((W + 1.0) / cx);
        const float fy = static_cast<float>((H + 1.0) / cy);
        int w = W;
        int h = H;
        if (fx > fy)
            w = ClampToInt(std::trunc(static_cast<double>(cx) * fy));
        else if (fx < fy)
            h = ClampToInt(std::trunc(static_cast<double>(cy) * fx));
        const int x0 = (W - w) / 2;
        const int y0 = (H - h) / 2;
        return {true, {x0, y0, x0 + w, y0 + h}};
    }
    return {true, {0, 0, W, H}};
}

ProgressBar PlaceProgressBar(int W, int H, int percent)
{
    constexpr int kHeight = 14;
    constexpr int kBorder = 2;
    const int width = std::max(2 * kBorder + 10, W * 2 / 3);
    const int left = (W - width) / 2;
    const int bottom = std::max(0, std::min(H / 8, 24));
    ProgressBar bar;
    bar.frame = {left, bottom, left + width, bottom + kHeight};
    bar.track = {left + kBorder, bottom + kBorder, left + width - kBorder, bottom + kHeight - kBorder};
    const int trackWidth = bar.track.right - bar.track.left;
    bar.done = bar.track;
    bar.done.right = bar.track.left + trackWidth * std::clamp(percent, 0, 100) / 100;
    return bar;
}

namespace {

void PaintProgress(pf::Window client, pf::PresentationSpace ps)
{
    const pf::Rect rect = pf::QueryWindowRect(client);
    const ProgressBar bar = PlaceProgressBar(rect.right, rect.top, ditherProgress.percent.load());
    pf::FillRect(ps, bar.frame, PROGRESS_FRAME);
    pf::FillRect(ps, bar.track, PROGRESS_TRACK);
    if (bar.done.right > bar.done.left)
        pf::FillRect(ps, bar.done, PROGRESS_DONE);
}

}  // namespace

void PaintClient(pf::Window client)
{
    // The command-line image fixes the window size at the first paint.
    if (startFilePending) {
        startFilePending = false;
        if (viewerOptions.adjustWindowSize)
            SizeWindowToImage(client, 1.0f);
    }

    std::lock_guard lock(displayMutex);
    const pf::PresentationSpace ps = pf::BeginPaint(client);
    if (!image.imageLoaded || !image.dispHeader) {
        pf::SetPaintColors(ps, NO_IMAGE_NEUTRAL, NO_IMAGE_BACKGROUND);
        pf::Erase(ps);
        pf::EndPaint(ps);
        return;
    }
    pf::SetPaintColors(ps, IMAGE_NEUTRAL, IMAGE_BACKGROUND);
    pf::Erase(ps);
    RealizeImagePalette(client, ps);

    const pf::Rect rect = pf::QueryWindowRect(client);
    const ImagePlacement place = PlaceImage(rect.right, rect.top, image.dispHeader->cx, image.dispHeader->cy,
                                            viewerOptions.originalSize != 0, viewerOptions.keepAspectRatio != 0);
    if (place.stretched)
        pf::DrawBitmapStretched(ps, image.dispBitmap, place.rect);
    else
        pf::DrawBitmap(ps, image.dispBitmap, {place.rect.left, place.rect.bottom});
    if (ditherRunning)
        PaintProgress(client, ps);
    pf::EndPaint(ps);
}

void SizeWindowToImage(pf::Window client, float factor)
{
    std::uint32_t cx;
    std::uint32_t cy;
    {
        // The window-size commands do not wait for a dithering run, which
        // may be rewriting the display header.
        std::lock_guard lock(displayMutex);
        if (!image.imageLoaded || !image.dispHeader)
            return;
        cx = image.dispHeader->cx;
        cy = image.dispHeader->cy;
    }
    const int sx = static_cast<std::int16_t>(pf::ScreenWidth());
    const int sy = static_cast<std::int16_t>(pf::ScreenHeight());

    // Client size = image size × factor, truncated; kept within the 16-bit
    // range the frame position takes.
    const pf::Rect wanted{0, 0, std::min(ClampToInt(std::trunc(double(cx) * factor)), 32767),
                          std::min(ClampToInt(std::trunc(double(cy) * factor)), 32767)};
    const pf::Window frame = pf::FrameOf(client);
    const pf::Rect frameRect = pf::CalcFrameRect(frame, wanted);
    const int fw = frameRect.right - frameRect.left;
    const int fh = frameRect.top - frameRect.bottom;

    // Centred; wider than the screen starts at the left edge, taller than the
    // screen has its top at the top of the screen.
    const int x = fw > sx ? 0 : (sx - fw) / 2;
    const int y = fh > sy ? sy - fh : (sy - fh) / 2;
    auto to16 = [](int v) { return std::clamp(v, -32768, 32767); };
    pf::SetWindowPos(frame, to16(x), to16(y), to16(fw), to16(fh));
}
