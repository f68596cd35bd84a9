#include "output/clipboard.h"

#include "app/image_record.h"

int CopyToClipboard(pf::Window client)
{
    if (!image.imageLoaded || !image.dispHeader || !image.dispInfo || !image.imageBits)
        return 0;
    if (!pf::OpenClipboard())
        return 0;
    // A bitmap of its own: the clipboard keeps it after the image changes.
    const pf::PresentationSpace ps = pf::GetPresentationSpace(client);
    const pf::Bitmap copy = pf::CreateBitmap(ps, *image.dispHeader, image.imageBits.data(), *image.dispInfo);
    pf::ReleasePresentationSpace(ps);

    int result = 0;
    if (copy) {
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
