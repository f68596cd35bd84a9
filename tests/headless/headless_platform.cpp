/*
 * Keeps one in-memory State behind one mutex. Every pf function here locks it, then counts or
 * records its call. Current and Mutex hand out that same instance and lock. Current does not lock
 * by itself, so callers hold Mutex while they use what it returns.
 */
#include <algorithm>

#include "image/image_limits.h"
#include "tests/headless/headless.h"

namespace headless {

namespace {
State state;
std::mutex stateMutex;
}  // namespace

State& Current()
{
    return state;
}

std::mutex& Mutex()
{
    return stateMutex;
}

void Reset()
{
    // The fresh State is built before the lock is taken. After the swap it holds the old state,
    // which is destroyed only after the lock is released.
    State fresh;
    std::lock_guard lock(stateMutex);
    std::swap(state, fresh);
}

}  // namespace headless

using headless::state;
using headless::stateMutex;

namespace pf {

PresentationSpace GetPresentationSpace(Window window)
{
    std::lock_guard lock(stateMutex);
    ++state.presentationSpacesHeld;
    return window + 1;
}

void ReleasePresentationSpace(PresentationSpace)
{
    std::lock_guard lock(stateMutex);
    --state.presentationSpacesHeld;
}

Bitmap CreateBitmap(PresentationSpace, const BITMAPINFOHEADER2& format, const std::uint8_t* bits,
                    const BITMAPINFO2& info)
{
    std::lock_guard lock(stateMutex);
    if (state.failBitmapCreation || !bits)
        return 0;
    ImageSize size;
    if (!CheckImageSize(format.cx, format.cy, format.cBitCount, &size))
        return 0;
    headless::BitmapRecord record{format, info, {}};
    // The copy is size.totalBytes long, as CheckImageSize worked it out from width, height and bit
    // count.
    if (state.keepBitmapPixels)
        record.bits.assign(bits, bits + size.totalBytes);
    // Handles come from a counter that only grows, so a deleted handle is never handed out again.
    const Bitmap handle = state.nextBitmap++;
    state.bitmaps.emplace(handle, std::move(record));
    ++state.bitmapsCreated;
    return handle;
}

bool DeleteBitmap(Bitmap bitmap)
{
    std::lock_guard lock(stateMutex);
    // True only for a handle that was still live, so a second delete of the same bitmap gives
    // false.
    return state.bitmaps.erase(bitmap) == 1;
}

void InvalidateWindow(Window)
{
    std::lock_guard lock(stateMutex);
    ++state.invalidations;
}

void SetPointer(PointerShape shape)
{
    std::lock_guard lock(stateMutex);
    state.pointer = shape;
}

bool MousePresent()
{
    std::lock_guard lock(stateMutex);
    return state.mousePresent;
}

void ShowPointer(bool show)
{
    std::lock_guard lock(stateMutex);
    state.pointerShown = show;
}

}  // namespace pf
