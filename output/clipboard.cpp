/*
 * Copies the record's picture to the clipboard as a new bitmap built through the client window's
 * presentation space, and reports whether the clipboard holds a bitmap.
 */
#include "output/clipboard.h"

#include "app/image_record.h"

int CopyToClipboard(pf::Window client)
{
    const PictureView view = Record().View();
    if (!Record().loaded() || !view.bits)
        return 0;
    if (!pf::OpenClipboard())
        return 0;
    // A bitmap of its own: the clipboard keeps it after the image changes.
    const pf::PresentationSpace ps = pf::GetPresentationSpace(client);
    const pf::Bitmap copy = pf::CreateBitmap(ps, *view.header, view.bits, InfoOf(view));
    pf::ReleasePresentationSpace(ps);

    int result = 0;
    if (copy) {
        // The clipboard is emptied only once a bitmap exists, so a failed conversion leaves its
        // old contents in place.
        pf::EmptyClipboard();
        result = pf::SetClipboardBitmap(copy) ? 1 : 0;
    }
    pf::CloseClipboard();
    return result;
}

int ClipboardHasBitmap()
{
    return pf::ClipboardHoldsBitmap() ? 1 : 0;
}
