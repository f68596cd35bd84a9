// Nearest-neighbour resize: the size a request asks for, and the new picture
// computed from a source it only reads.
#pragma once

#include <cstdint>

#include "image/picture.h"
#include "image/work_pool.h"

// The size a resize goes to: one of four fixed sizes, the screen's, a size
// of its own or the current size times a factor.
enum class ResizeChoice : std::uint8_t {
    Size640x480,
    Size800x600,
    Size1024x768,
    Size1280x1024,
    Desktop,
    Custom,
    Factor,
};

// What a resize reads besides the image; the app fills it from the options
// block (resizeChoice, resizeFactor, resizeWidth, resizeHeight,
// resizeKeepAspect) and the screen size. The defaults are the options block's.
struct ResizeRequest {
    ResizeChoice choice = ResizeChoice::Size640x480;
    float factor = 1.5f;             // used by ResizeChoice::Factor only
    std::int32_t customWidth = 640;  // used by ResizeChoice::Custom only
    std::int32_t customHeight = 480;
    std::int32_t keepAspect = 0;   // nonzero: fit inside the target keeping the proportions
    std::int32_t screenWidth = 0;  // used by ResizeChoice::Desktop only
    std::int32_t screenHeight = 0;
};

struct ResizeTarget {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The size an image of width × height gets: the choice's box, then the
// keep-aspect rule; a side below 1 becomes 1. False for a value that is no
// ResizeChoice or a size beyond 32 bits.
bool ResizeTargetSize(std::uint32_t width, std::uint32_t height, const ResizeRequest& request, ResizeTarget* target);

// The source scaled to the size the request gives (ResizeTargetSize); cx, cy
// and cbImage follow the new rows, the rest of the header and the table stay.
// Depths other than 1, 4, 8 and 24 give zero rows. False when the choice is
// unknown, the new picture would exceed the size limit or memory is short.
bool ResizePicture(const PictureView& source, const ResizeRequest& request, Picture* resized,
                   work::Sharing sharing = {});

// The factor stored from the dialog's per-cent field: percent / 100 when it
// lies strictly between 5 and 500, else 1.0.
float ResizeFactorFromPercent(float percent);
