/*
 * Keeps the single device bitmap the window paints from. It is made from the record's picture,
 * box-reduced when a 24-bit picture is larger than the screen, or from a reduced decode shown
 * while the full picture is still coming. Every swap goes through Replace under bitmapMutex, and
 * the old bitmap is deleted once the lock is released. RebuildDisplayBitmap reads the picture
 * under the record's mutex and releases it before Replace takes the bitmap mutex.
 */
#include "shell/display_bitmap.h"

#include "app/image_record.h"
#include "app/options.h"
#include "app/window_display.h"
#include "ops/box_reduce.h"
#include "shell/display.h"
#include "shell/view_control.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

std::mutex bitmapMutex;
DisplayBitmap shown;

// Swaps under the lock so a paint sees either the old bitmap or the new one; the old one, now held
// in made, is deleted outside the lock.
void Replace(DisplayBitmap made)
{
    {
        std::lock_guard lock(bitmapMutex);
        std::swap(shown, made);
    }
    pf::DeleteBitmap(made.bitmap);
}

}  // namespace

std::mutex& DisplayBitmapMutex()
{
    return bitmapMutex;
}

const DisplayBitmap& CurrentDisplayBitmap()
{
    return shown;
}

std::uint32_t DisplayReduction(pf::Window client, std::uint32_t cx, std::uint32_t cy)
{
    // Shown at its own size, every pixel is needed.
    if (viewerOptions.originalSize && !CurrentView().fullScreen)
        return 1;
    std::uint32_t boxWidth = 0;
    std::uint32_t boxHeight = 0;
    // The box is the larger of the client and the screen, in device pixels.
    ReducedDisplayBox(client, &boxWidth, &boxHeight);
    std::uint32_t factor = BoxReduceFactor(cx, cy, boxWidth, boxHeight);
    // A zoom shows picture pixels larger: as many as it needs.
    if (ZoomedOn({cx, cy})) {
        const double scale = CurrentView().zoom.scale;
        // A zoom below 1 caps the factor at its inverse: at scale 0.3 the cap is 3, so a factor of
        // 5 becomes 3.
        factor = scale >= 1.0 ? 1 : std::min<std::uint32_t>(factor, static_cast<std::uint32_t>(1.0 / scale));
    }
    // Never 0, even when the box is larger than the picture.
    return std::max<std::uint32_t>(factor, 1);
}

void RebuildDisplayBitmap(pf::Window client)
{
    // A reduced decode standing in goes first: its memory is not held
    // beside the new bitmap's (nothing paints between the two).
    bool standIn = false;
    {
        std::lock_guard lock(bitmapMutex);
        standIn = shown.reduced;
    }
    if (standIn)
        Replace(DisplayBitmap{});
    DisplayBitmap made;
    {
        // The record's picture stays as it is while the bitmap is made from it.
        std::lock_guard lock(RecordMutex());
        const ImageRecord& record = Record();
        const PictureView view = record.View();
        if (record.loaded() && view.bits) {
            const pf::PresentationSpace ps = pf::GetPresentationSpace(client);
            RealizeImagePalette(client, ps);
            // A colour picture larger than the screen is held reduced to it:
            // a copy of every pixel would cost as much memory as the picture.
            Picture reduced;
            // Only 24-bit pictures are reduced; every other depth gets factor 1.
            const std::uint32_t factor = view.bitCount == 24 ? DisplayReduction(client, view.cx, view.cy) : 1;
            // When BoxReduce fails, the full picture is used instead.
            if (factor > 1 && BoxReduce(view, factor, &reduced)) {
                const PictureView small = reduced.View();
                made.bitmap = pf::CreateBitmap(ps, *small.header, small.bits, InfoOf(small));
                made.bitmapWidth = small.cx;
                made.bitmapHeight = small.cy;
            } else {
                made.bitmap = pf::CreateBitmap(ps, *view.header, view.bits, InfoOf(view));
                made.bitmapWidth = view.cx;
                made.bitmapHeight = view.cy;
            }
            // The full size is kept even when the bitmap is smaller, so the paint places it as the
            // whole picture; reduced stays false, and EnsureDisplayDetail tells a box reduction
            // from a reduced decode by that flag.
            made.cx = view.cx;
            made.cy = view.cy;
            pf::ReleasePresentationSpace(ps);
        }
    }
    Replace(made);
}

void EnsureDisplayDetail(pf::Window client)
{
    std::uint32_t cx = 0;
    std::uint32_t cy = 0;
    std::uint32_t bitmapWidth = 0;
    {
        std::lock_guard lock(bitmapMutex);
        // Nothing to do without a bitmap, while a reduced decode stands in, or when the bitmap
        // already has the picture's full width.
        if (!shown.bitmap || shown.reduced || shown.bitmapWidth >= shown.cx)
            return;
        cx = shown.cx;
        cy = shown.cy;
        bitmapWidth = shown.bitmapWidth;
    }
    // Rebuilds only when the current view would need a wider bitmap than the one held.
    if (BoxReducedSide(cx, DisplayReduction(client, cx, cy)) > bitmapWidth && Record().loaded())
        RebuildDisplayBitmap(client);
}

void ShowReducedPicture(pf::Window client, const Picture& reduced, std::uint32_t fullWidth, std::uint32_t fullHeight)
{
    DisplayBitmap made;
    // An empty picture or a zero full size leaves made empty, so Replace clears the shown bitmap.
    if (reduced && fullWidth > 0 && fullHeight > 0) {
        const PictureView view = reduced.View();
        BITMAPINFO2 info = InfoOf(view);
        const pf::PresentationSpace ps = pf::GetPresentationSpace(client);
        made.bitmap = pf::CreateBitmap(ps, *view.header, view.bits, info);
        pf::ReleasePresentationSpace(ps);
        made.cx = fullWidth;
        made.cy = fullHeight;
        // Counts as a reduced decode only if the bitmap was actually created.
        made.reduced = made.bitmap != 0;
        made.bitmapWidth = view.cx;
        made.bitmapHeight = view.cy;
    }
    Replace(made);
    pf::InvalidateWindow(client);
}

void ReducedDisplayBox(pf::Window client, std::uint32_t* width, std::uint32_t* height)
{
    const pf::Rect rect = pf::QueryWindowRect(client);
    const double ratio = pf::DevicePixelRatio(client);
    const double w = std::max<double>(rect.right, pf::ScreenWidth()) * ratio;
    // Example: a client 800 wide on a 1920-wide screen at ratio 1.5 gives a width of 2880; both
    // sides are clamped to 1..65535.
    const double h = std::max<double>(rect.top, pf::ScreenHeight()) * ratio;
    *width = static_cast<std::uint32_t>(std::clamp(std::ceil(w), 1.0, 65535.0));
    *height = static_cast<std::uint32_t>(std::clamp(std::ceil(h), 1.0, 65535.0));
}

void DropDisplayBitmap()
{
    Replace(DisplayBitmap{});
}

void ShowRecordPicture(pf::Window client)
{
    RebuildDisplayBitmap(client);
    pf::InvalidateWindow(client);
}
