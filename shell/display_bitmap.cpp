#include "shell/display_bitmap.h"

#include "app/image_record.h"
#include "app/window_display.h"
#include "shell/display.h"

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
            pf::ReleasePresentationSpace(ps);
        }
    }
    Replace(made);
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
