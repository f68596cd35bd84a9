// The options file loader on any bytes, and the block written back from what it read.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/options.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // lumy.ini lives in the current directory: give this process one of its own.
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp ? tmp : "/tmp") + "/lumy-fuzz-options-XXXXXX";
    if (!mkdtemp(dir.data()) || chdir(dir.c_str()) != 0)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen("lumy.ini", "wb");
    if (!file)
        std::abort();
    if (size && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);

    viewerOptions = ViewerOptions{};
    LoadOptions();
    const OptionsBlock block = SerializeOptions(viewerOptions);
    const ViewerOptions again = DeserializeOptions(block);
    if (SerializeOptions(again) != block)
        std::abort();  // the block must survive a second round unchanged
    return 0;
}
