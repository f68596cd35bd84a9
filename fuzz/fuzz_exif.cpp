// ExifOrientation on any bytes: the contents of a JPEG APP1 segment.
#include "fuzz/fuzz_input.h"
#include "import/exif_orientation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int orientation = ExifOrientation(fuzz::Bytes(data, size));
    if (orientation < 1 || orientation > 8)
        __builtin_trap();  // the parser promises 1 to 8 whatever it is given
    return 0;
}
