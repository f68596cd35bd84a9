// DecodeTiff on any bytes, past detection.
#include "fuzz/fuzz_input.h"
#include "import/decoders.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::LowerImageLimit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    DecodeTiff(fuzz::Bytes(data, size));
    DecodeTiffPage(fuzz::Bytes(data, size), 1);  // the second page or frame
    return 0;
}
