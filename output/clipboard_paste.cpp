/*
 * Paste takes the clipboard's bitmap into the record through BitmapToImage, then renames the image
 * and finishes it like a load; the clipboard is closed and the pointer restored on both success
 * and failure.
 */
#include "app/file_open.h"
#include "app/image_record.h"
#include "app/pointer.h"
#include "output/clipboard.h"

int PasteFromClipboard(pf::Window client)
{
    if (!pf::OpenClipboard())
        return 0;
    int result = 0;
    const pf::Bitmap bitmap = pf::QueryClipboardBitmap();
    if (bitmap && BitmapToImage(bitmap)) {
        RenameImage("Clipboard");
        FinishLoad(client, 1);
        result = 1;
    }
    pf::CloseClipboard();
    // CreateDisplayBitmap showed the wait pointer.
    RestorePointer();
    return result;
}
