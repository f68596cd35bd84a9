#include "shell/display_bitmap.h"

#include "app/image_record.h"
#include "app/window_display.h"
#include "shell/display.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

std::mutex bitmapMutex;
DisplayBitmap shown;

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

void RebuildDisplayBitmap(pf::Window client)
{
    DisplayBitmap made;
    {
        // The record's picture stays as it is while the bitmap is made from it.
        std::lock_guard lock(RecordMutex());
        const ImageRecord& record = Record();
        const PictureView view = record.View();
        if (record.loaded() && view.bits) {
            const pf::PresentationSpace ps = pf::GetPresentationSpace(client);
            RealizeImagePalette(client, ps);
            made.bitmap = pf::CreateBitmap(ps, *view.header, view.bits, InfoOf(view));
            made.cx = view.cx;
            made.cy = view.cy;
            made.bitmapWidth = view.cx;
            made.bitmapHeight = view.cy;
            pf::ReleasePresentationSpace(ps);
        }
    }
    Replace(made);
}

void ShowReducedPicture(pf::Window client, const Picture& reduced, std::uint32_t fullWidth,
                        std::uint32_t fullHeight)
{
    DisplayBitmap made;
    if (reduced && fullWidth > 0 && fullHeight > 0) {
        const PictureView view = reduced.View();
        BITMAPINFO2 info = InfoOf(view);
        const pf::PresentationSpace ps = pf::GetPresentationSpace(client);
        made.bitmap = pf::CreateBitmap(ps, *view.header, view.bits, info);
        pf::ReleasePresentationSpace(ps);
        made.cx = fullWidth;
        made.cy = fullHeight;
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
