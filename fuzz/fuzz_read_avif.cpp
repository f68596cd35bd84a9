// DecodeAvif on any bytes, straight from memory; then the second frame
// alone, and a sequence's times and frames as the viewer plays them, once
// round and on to the first again.
#include "fuzz/fuzz_input.h"
#include "import/avif_animation.h"
#include "import/decoders.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::LowerImageLimit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ByteSpan bytes(data, size);
    DecodeAvif(bytes);
    DecodeAvifFrame(bytes, 1);
    AnimationTimes times;
    std::string reason;
    if (ReadAvifFrameTimes(bytes, &times, &reason) && times.delaysMs.size() <= 8) {
        AvifFrames frames;
        frames.Open(bytes);
        Picture frame;
        for (std::size_t i = 0; i <= times.delaysMs.size() && frames.Next(&frame); ++i) {
        }
    }
    return 0;
}
