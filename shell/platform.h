// The platform layer: the window-system services the program relies on.
// Two implementations exist: shell/headless (in memory, for the converter,
// tests, benchmarks and fuzzers) and shell/qt (the real window).
// Coordinates follow the program's convention: the origin is the bottom-left
// corner and y grows upward.
#pragma once

#include <cstdint>

struct BITMAPINFOHEADER2;
struct BITMAPINFO2;

namespace pf {

using Window = std::uintptr_t;             // 0: no window
using Bitmap = std::uintptr_t;             // 0: no bitmap
using PresentationSpace = std::uintptr_t;  // 0: none

// Presentation space of a window for drawing outside a paint.
PresentationSpace GetPresentationSpace(Window window);
void ReleasePresentationSpace(PresentationSpace ps);

// A device bitmap in the format of `format`, initialised from `bits`, rows
// described by `info` (header and colour table). 0 when it cannot be made.
Bitmap CreateBitmap(PresentationSpace ps, const BITMAPINFOHEADER2& format, const std::uint8_t* bits,
                    const BITMAPINFO2& info);
// Deletes a bitmap; a null or stale handle fails without harm.
bool DeleteBitmap(Bitmap bitmap);

// Schedules a repaint of the whole window; safe from any thread.
void InvalidateWindow(Window window);

enum class PointerShape { Arrow, Wait };
void SetPointer(PointerShape shape);
bool MousePresent();
void ShowPointer(bool show);

}  // namespace pf
