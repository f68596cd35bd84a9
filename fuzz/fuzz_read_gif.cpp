// DecodeGif on any bytes, past detection; then the second image alone, and
// every frame of the animation drawn on its canvas.
#include "fuzz/fuzz_input.h"
#include "import/decoders.h"
#include "import/gif_animation.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::LowerImageLimit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ByteSpan bytes = fuzz::Bytes(data, size);
    DecodeGif(bytes);
    DecodeGifFrame(bytes, 1);
    GifAnimationInfo info;
    std::string reason;
    GifCanvas canvas;
    if (ReadGifAnimation(bytes, &info, &reason) && canvas.Start(info)) {
        for (std::size_t i = 0; i < info.frames.size(); ++i)
            if (!canvas.Draw(bytes, info, i))
                break;
        Picture shown;
        canvas.Render(RGB2{}, &shown);
    }
    return 0;
}
