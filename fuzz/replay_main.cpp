// Runs a fuzz target's LLVMFuzzerTestOneInput over saved inputs without
// libFuzzer, so the normal and the sanitizer builds replay every corpus
// through its own target in CTest. Arguments: directories (searched
// recursively; missing ones are skipped) or files. An input that takes
// longer than the budget fails the replay, as a hang would under libFuzzer.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

constexpr std::chrono::milliseconds kBudgetPerInput{2000};

// Runs one input; false when it went over the budget.
bool ReplayOne(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> data{std::istreambuf_iterator<char>(in), {}};
    const auto start = std::chrono::steady_clock::now();
    LLVMFuzzerTestOneInput(data.data(), data.size());
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    if (took <= kBudgetPerInput)
        return true;
    std::fprintf(stderr, "%s took %lld ms (budget %lld ms)\n", path.c_str(), static_cast<long long>(took.count()),
                 static_cast<long long>(kBudgetPerInput.count()));
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    int inputs = 0;
    int slow = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path root = argv[i];
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_regular_file(root)) {
            files.push_back(root);
        } else if (std::filesystem::is_directory(root)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        }
        for (const auto& file : files) {
            slow += ReplayOne(file) ? 0 : 1;
            ++inputs;
        }
    }
    std::printf("%d inputs replayed, %d over budget\n", inputs, slow);
    return slow == 0 ? 0 : 1;
}
