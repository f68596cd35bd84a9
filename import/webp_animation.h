// The frames of an animated WebP as a viewer plays them, through libwebp's
// demuxer (durations, loop count) and animation decoder (each frame drawn on
// the canvas, in order). Frames come one at a time; only the decoder's
// canvas is held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/picture.h"
#include "import/byte_source.h"

struct WebPAnimationInfo {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> delaysMs;  // one per frame
    std::uint32_t loopCount = 0;          // 0: for ever; else the plays in all
};

// The animation's size, frame durations and loop count; false with a reason
// for a file that is no animation or whose canvas is too large.
bool ReadWebPAnimation(ByteSpan bytes, WebPAnimationInfo* info, std::string* reason);

class WebPFrames {
public:
    WebPFrames() = default;
    WebPFrames(const WebPFrames&) = delete;
    WebPFrames& operator=(const WebPFrames&) = delete;
    ~WebPFrames();

    // `bytes` must outlive the object.
    bool Open(ByteSpan bytes);

    // The next frame on the canvas (after the last, the first again),
    // composited over `neutral`, as a 24-bit picture. False when the file
    // turns out damaged or memory is short.
    bool Next(RGB2 neutral, Picture* out);

private:
    struct Decoder;
    Decoder* decoder_ = nullptr;
};
