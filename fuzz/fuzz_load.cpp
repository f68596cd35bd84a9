// Detection and the whole load path, as the viewer's Open runs it.
#include "fuzz/fuzz_input.h"
#include "import/detect_format.h"
#include "import/readers.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::LowerImageLimit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = fuzz::WriteInput(data, size);
    DetectFormat(path);
    if (LoadImageFile(path) == 0) {
        image.imageLoaded = 1;
        CreateDisplayBitmap(0);
    }
    fuzz::ForgetImage();
    return 0;
}
