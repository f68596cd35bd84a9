// Runs every saved fuzz input through the decoders without libFuzzer, so the
// seed corpus and every input that once failed are checked by the normal and
// the sanitizer builds. Arguments: directories, searched recursively.
// Inputs of fuzz_roundtrip start with two operation bytes; they are decoded
// with and without them.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "formats/detect_format.h"
#include "formats/load_picture.h"

namespace {

// Every decoder on the bytes; false when a decoded picture is not whole.
bool DecodeEveryWay(ByteSpan bytes)
{
    bool whole = true;
    DecodeResult detected = DecodeAs(DetectFormatFromBytes(bytes), bytes);
    whole = whole && (!detected.ok() || detected.picture.View().bits);
    for (const FormatRow& row : Formats()) {
        if (!row.decode)
            continue;
        DecodeResult result = row.decode(bytes);
        whole = whole && (!result.ok() || result.picture.View().bits);
    }
    return whole;
}

}  // namespace

int main(int argc, char** argv)
{
    fuzz::LowerImageLimit();
    int inputs = 0;
    int faults = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path root = argv[i];
        if (!std::filesystem::is_directory(root))
            continue;  // no regressions saved yet
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file())
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::vector<std::uint8_t> data{std::istreambuf_iterator<char>(in), {}};
            const ByteSpan bytes(data.data(), data.size());
            bool whole = DecodeEveryWay(bytes);
            if (entry.path().parent_path().filename() == "fuzz_roundtrip" && bytes.size() >= 2)
                whole = DecodeEveryWay(bytes.subspan(2)) && whole;
            if (!whole) {
                std::fprintf(stderr, "incomplete picture from %s\n", entry.path().c_str());
                ++faults;
            }
            ++inputs;
        }
    }
    std::printf("%d inputs replayed\n", inputs);
    return faults == 0 && inputs > 0 ? 0 : 1;
}
