// Detection and the decoder it chooses, as every load runs them.
#include "fuzz/fuzz_input.h"
#include "import/decoders.h"
#include "formats/detect_format.h"
#include "formats/load_picture.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::LowerImageLimit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ByteSpan bytes = fuzz::Bytes(data, size);
    DecodeResult result = DecodeAs(DetectFormatFromBytes(bytes), bytes);
    // A decoded picture's rows must all be there: its view covers the buffer.
    if (result.ok() && !result.picture.View().bits)
        __builtin_trap();
    return 0;
}
