// The in-memory platform layer. It keeps what a window system would show and
// records what it was asked, so tests can look at it.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "image/bitmap_types.h"
#include "shell/platform.h"

namespace headless {

struct BitmapRecord {
    BITMAPINFOHEADER2 format;
    BITMAPINFO2 info;
    std::vector<std::uint8_t> bits;  // a copy of the rows, kept only when keepBitmapPixels is set
};

struct State {
    std::map<pf::Bitmap, BitmapRecord> bitmaps;  // live bitmaps
    pf::Bitmap nextBitmap = 1;
    int bitmapsCreated = 0;
    int presentationSpacesHeld = 0;
    int invalidations = 0;
    pf::PointerShape pointer = pf::PointerShape::Arrow;
    bool mousePresent = true;
    bool pointerShown = true;
    bool failBitmapCreation = false;
    bool keepBitmapPixels = false;  // the converter has no use for a second copy of the rows
};

// The recorded state; lock Mutex() around reads made while another thread runs.
State& Current();
std::mutex& Mutex();

// Forgets everything recorded; live bitmaps are dropped.
void Reset();

}  // namespace headless
