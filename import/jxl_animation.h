// An animated JPEG XL as a viewer plays it: the frame durations and loop
// count from the headers alone, then the frames one at a time, the first
// again after the last.
#pragma once

#include <memory>
#include <string>

#include "image/picture.h"
#include "import/animation_schedule.h"
#include "import/byte_source.h"

class JxlFrameReader;

// The durations of the displayed frames (their headers only: no pixel is
// decoded) and the plays in all (the animation header's loop count, 0 for
// ever). A still picture gives one frame. False with a reason for a file
// libjxl cannot walk or whose canvas is too large.
bool ReadJxlFrameTimes(ByteSpan bytes, AnimationTimes* times, std::string* reason);

class JxlFrames {
public:
    JxlFrames();
    JxlFrames(const JxlFrames&) = delete;
    JxlFrames& operator=(const JxlFrames&) = delete;
    ~JxlFrames();

    // `bytes` must outlive the object.
    void Open(ByteSpan bytes) { bytes_ = bytes; }

    // The next frame (after the last, the first again) as it loads. False
    // when the file turns out damaged or memory is short.
    bool Next(Picture* out);

private:
    ByteSpan bytes_;
    std::unique_ptr<JxlFrameReader> reader_;
    bool gaveFrame_ = false;  // since the reader was opened
};
