// An AVIF image sequence as a viewer plays it: the frames' durations and
// the repetition count from the container, then the frames one at a time
// through one libavif decoder, the first again after the last.
#pragma once

#include <string>

#include "image/picture.h"
#include "import/animation_schedule.h"
#include "import/avif_frames.h"
#include "import/byte_source.h"

// The frames' durations and the plays in all; false with a reason for a
// file libavif cannot parse, a canvas too large, or a single image.
bool ReadAvifFrameTimes(ByteSpan bytes, AnimationTimes* times, std::string* reason);

class AvifFrames {
public:
    // `bytes` must outlive the object.
    void Open(ByteSpan bytes) { bytes_ = bytes; }

    // The next frame (after the last, the first again) as it loads. False
    // when the file turns out damaged or memory is short.
    bool Next(Picture* out);

private:
    ByteSpan bytes_;
    AvifDecoderPtr decoder_;
};
