// The display's device bitmap of the record's picture. The window's thread
// paints from it while the dithering job may replace it from its own thread,
// so both go through DisplayBitmapLock.
#pragma once

#include <cstdint>
#include <mutex>

#include "platform/platform.h"

struct DisplayBitmap {
    pf::Bitmap bitmap = 0;  // 0 while no picture is shown
    std::uint32_t cx = 0;   // the picture's size when the bitmap was made
    std::uint32_t cy = 0;
    // A reduced decode shown until the full picture comes: the bitmap is
    // bitmapWidth × bitmapHeight, drawn where a cx × cy picture goes.
    bool reduced = false;
    std::uint32_t bitmapWidth = 0;
    std::uint32_t bitmapHeight = 0;
};

// Held while the bitmap is read or replaced.
std::mutex& DisplayBitmapMutex();

// The bitmap as it is; read it under DisplayBitmapMutex.
const DisplayBitmap& CurrentDisplayBitmap();

// Makes the bitmap anew from the record's picture (after the palette option
// changed, or the picture did). Drops it when nothing is loaded.
void RebuildDisplayBitmap(pf::Window client);

// How many picture pixels each way one bitmap pixel may stand for: a
// picture larger than the screen is held reduced, unless it is shown at its
// own size or zoomed in.
std::uint32_t DisplayReduction(pf::Window client, std::uint32_t cx, std::uint32_t cy);

// Before a paint: a bitmap held reduced is made anew from the record's
// picture when the view now needs more of its pixels (zoomed in).
void EnsureDisplayDetail(pf::Window client);

// Deletes the bitmap (the window is going, or tests start again).
void DropDisplayBitmap();
