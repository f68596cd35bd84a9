// DecodeWebP on any bytes, straight from memory.
#include "fuzz/fuzz_input.h"
#include "import/decoders.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::LowerImageLimit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    DecodeWebP(ByteSpan(data, size));
    DecodeWebPFrame(ByteSpan(data, size), 1);  // the second frame
    return 0;
}
