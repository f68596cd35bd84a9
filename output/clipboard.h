// Copy and Paste: the image to and from the clipboard, as a bitmap.
#pragma once

#include "platform/platform.h"

// Puts a bitmap made from the record's picture on the clipboard. Non-zero when
// the clipboard took it; 0 when no image is loaded or the clipboard is busy.
int CopyToClipboard(pf::Window client);

// Makes the clipboard's bitmap the current image, named "Clipboard", and
// finishes it like a load. 1 when a bitmap was taken, else 0.
int PasteFromClipboard(pf::Window client);

// Non-zero when the clipboard holds a bitmap.
int ClipboardHasBitmap();

// Installs a bitmap at its own depth as the record's picture. 1 on
// success; 0 when the bitmap could not be read, the record then untouched.
int BitmapToImage(pf::Bitmap bitmap);
