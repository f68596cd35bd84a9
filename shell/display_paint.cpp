#include <algorithm>
#include <cmath>
#include <optional>

#include "app/animation_player.h"
#include "app/dither_job.h"
#include "app/image_record.h"
#include "app/load_ahead.h"
#include "app/options.h"
#include "shell/display.h"
#include "shell/display_bitmap.h"
#include "shell/frame_fit.h"
#include "shell/shell.h"
#include "shell/view_control.h"
#include "shell/view_zoom.h"

namespace {

int ClampToInt(double v)
{
    return static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// A picture whose client was made larger than it only to keep the menu bar
// on one line: while the client keeps that size, the picture is drawn at the
// size it asked for, centred, instead of stretched.
struct SmallPicture {
    std::uint32_t sourceWidth;  // the picture's own size when it was placed
    std::uint32_t sourceHeight;
    int clientWidth;
    int clientHeight;
    int width;
    int height;
};
std::optional<SmallPicture> smallPicture;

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

ImagePlacement FittedPlacement(pf::Window client, std::uint32_t cx, std::uint32_t cy)
{
    const pf::Rect rect = pf::QueryWindowRect(client);
    const double ratio = pf::DevicePixelRatio(client);
    const int width = ClampToInt(std::round(rect.right * ratio));
    const int height = ClampToInt(std::round(rect.top * ratio));
    // Fullscreen always fits the picture to the screen, keeping its shape.
    const bool fullScreen = CurrentView().fullScreen;
    ImagePlacement place = PlaceImage(width, height, cx, cy, !fullScreen && viewerOptions.originalSize != 0,
                                      fullScreen || viewerOptions.keepAspectRatio != 0);
    if (!fullScreen && smallPicture && smallPicture->clientWidth == rect.right &&
        smallPicture->clientHeight == rect.top && smallPicture->sourceWidth == cx && smallPicture->sourceHeight == cy &&
        place.stretched) {
        const int w = ClampToInt(std::round(smallPicture->width * ratio));
        const int h = ClampToInt(std::round(smallPicture->height * ratio));
        const int left = (width - w) / 2;
        const int bottom = (height - h) / 2;
        place.rect = {left, bottom, left + w, bottom + h};
    }
    return place;
}

namespace {

// A part of the picture in the pixels of its bitmap, which a reduced
// decode makes smaller than the picture.
pf::Rect InBitmapPixels(const DisplayBitmap& shown, pf::Rect part)
{
    if (shown.bitmapWidth == shown.cx && shown.bitmapHeight == shown.cy)
        return part;
    const double fx = double(shown.bitmapWidth) / shown.cx;
    const double fy = double(shown.bitmapHeight) / shown.cy;
    return {ClampToInt(std::floor(part.left * fx)), ClampToInt(std::floor(part.bottom * fy)),
            ClampToInt(std::ceil(part.right * fx)), ClampToInt(std::ceil(part.top * fy))};
}

// The picture in device pixels: the visible part of a free zoom, or the
// fitted display on a screen whose device pixels are smaller than its units.
void DrawInDevicePixels(pf::Window client, pf::PresentationSpace ps, const DisplayBitmap& shown, bool zoomed)
{
    const PictureSize picture{shown.cx, shown.cy};
    if (zoomed) {
        const ViewClient area = DeviceClientOf(client);
        const VisiblePart part = VisiblePartOf(ClampView(CurrentView().zoom, area, picture), area, picture);
        if (!part.empty)
            pf::DrawBitmapPart(ps, shown.bitmap, InBitmapPixels(shown, part.source), part.to);
        return;
    }
    const pf::Rect placed = FittedPlacement(client, picture.width, picture.height).rect;
    const pf::Rect whole{0, 0, ClampToInt(shown.bitmapWidth), ClampToInt(shown.bitmapHeight)};
    pf::DrawBitmapPart(ps, shown.bitmap, whole,
                       {double(placed.left), double(placed.bottom), double(placed.right), double(placed.top)});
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

    EnsureDisplayDetail(client);
    // The palette is made from the record's picture, which the dithering job
    // may replace meanwhile; the bitmap is the display's own.
    std::lock_guard recordLock(RecordMutex());
    std::lock_guard bitmapLock(DisplayBitmapMutex());
    const DisplayBitmap& shown = CurrentDisplayBitmap();
    const pf::PresentationSpace ps = pf::BeginPaint(client);
    if ((!Record().loaded() && !shown.reduced) || !shown.bitmap) {
        pf::SetPaintColors(ps, NO_IMAGE_NEUTRAL, NO_IMAGE_BACKGROUND);
        pf::Erase(ps);
        pf::EndPaint(ps);
        return;
    }
    pf::SetPaintColors(ps, IMAGE_NEUTRAL, IMAGE_BACKGROUND);
    pf::Erase(ps);
    RealizeImagePalette(client, ps);

    // A playing animation shows its frame in the first frame's place.
    DisplayBitmap drawn = shown;
    if (const AnimationFrame frame = ShownAnimationFrame(); frame.bitmap) {
        // A frame at its canvas's own size, which may be larger than the
        // first image's when that does not fill the logical screen.
        drawn = DisplayBitmap{};
        drawn.bitmap = frame.bitmap;
        drawn.cx = drawn.bitmapWidth = frame.width;
        drawn.cy = drawn.bitmapHeight = frame.height;
    }
    const bool zoomed = ZoomedOn({drawn.cx, drawn.cy});
    // A reduced bitmap is drawn where the full picture goes.
    const bool reduced = drawn.bitmapWidth != drawn.cx || drawn.bitmapHeight != drawn.cy;
    if (zoomed || pf::DevicePixelRatio(client) != 1.0 || reduced) {
        DrawInDevicePixels(client, ps, drawn, zoomed);
    } else {
        const ImagePlacement place = FittedPlacement(client, drawn.cx, drawn.cy);
        if (place.stretched)
            pf::DrawBitmapStretched(ps, drawn.bitmap, place.rect);
        else
            pf::DrawBitmap(ps, drawn.bitmap, {place.rect.left, place.rect.bottom});
    }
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
        // may be replacing the picture.
        std::lock_guard lock(RecordMutex());
        const ImageRecord& record = Record();
        if (record.loaded() && record.picture()) {
            cx = record.picture().width();
            cy = record.picture().height();
        } else if (!PendingPictureSize(&cx, &cy)) {
            return;  // no picture, nor one on its way
        }
    }
    // Fullscreen keeps the screen; the frame gets its size when it leaves.
    if (CurrentView().fullScreen)
        return;
    const pf::Window frame = pf::FrameOf(client);
    const pf::Rect borders = pf::CalcFrameRect(frame, {0, 0, 0, 0});
    FrameFitInput in;
    // Client size = image size × factor in device pixels, truncated; kept
    // within the 16-bit range the frame position takes.
    const double ratio = std::max(pf::DevicePixelRatio(client), 0.01);
    in.wantedWidth = std::min(ClampToInt(std::trunc(double(cx) * factor / ratio)), 32767);
    in.wantedHeight = std::min(ClampToInt(std::trunc(double(cy) * factor / ratio)), 32767);
    in.borderWidth = borders.right - borders.left;
    in.borderHeight = borders.top - borders.bottom;
    in.screenWidth = static_cast<std::int16_t>(pf::ScreenWidth());
    in.screenHeight = static_cast<std::int16_t>(pf::ScreenHeight());
    in.available = pf::AvailableScreenArea();
    in.minimumWidth = pf::MenuBarWidth(frame);
    const FrameFit fit = FitFrame(in);
    // Shown at the size the picture asked for, not stretched to the minimum.
    smallPicture.reset();
    if (fit.widenedByMinimum)
        smallPicture = SmallPicture{
            cx, cy, fit.width - in.borderWidth, fit.height - in.borderHeight, fit.pictureWidth, fit.pictureHeight};
    auto to16 = [](int v) { return std::clamp(v, -32768, 32767); };
    pf::SetWindowPos(frame, to16(fit.x), to16(fit.y), to16(fit.width), to16(fit.height));
}

void ForgetSmallPicture()
{
    smallPicture.reset();
}
