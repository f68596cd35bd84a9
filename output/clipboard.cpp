#include "output/clipboard.h"

#include "image/image_record.h"
#include "shell/pointer.h"
#include "shell/shell.h"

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

int PasteFromClipboard(pf::Window client)
{
    if (!pf::OpenClipboard())
        return 0;
    int result = 0;
    const pf::Bitmap bitmap = pf::QueryClipboardBitmap();
    if (bitmap && BitmapToImage(bitmap)) {
        image.imageFileName = "Clipboard";
        FinishLoad(client, 1);
        result = 1;
    }
    pf::CloseClipboard();
    // CreateDisplayBitmap showed the wait pointer.
    RestorePointer();
    return result;
}

int ClipboardHasBitmap()
{
    return pf::ClipboardHoldsBitmap() ? 1 : 0;
}
