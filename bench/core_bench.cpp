// The core functions on the benchmark pictures: LoadPicture on every file
// of the directory given by LUMY_BENCH_DIR, WritePicture in every format and
// each operation on p24.bmp, p8.bmp and p1.bmp. Besides the time, each
// benchmark reports added_MiB, how far the process's peak resident size rose
// above what it held before the step (the kernel's high-water mark is reset
// first), and held_MiB, the pixel rows of the image it starts from.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "export/writers.h"
#include "import/decoders.h"
#include "ops/dither.h"
#include "ops/gray_invert.h"
#include "ops/mirror_rotate.h"
#include "ops/resize.h"
#include "formats/load_picture.h"

namespace {

constexpr double kMiB = 1024.0 * 1024.0;
// Loads and big operations take long: keep the runs few.
constexpr double kMinSeconds = 0.2;

// Resets the peak resident size to the current one (Linux 4.0 and later).
void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A line of /proc/self/status in MiB: "VmHWM:" the peak, "VmRSS:" the current resident size.
double StatusMiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0)
            return std::strtod(line.c_str() + length, nullptr) / 1024.0;
    }
    return 0;
}

// Resets the peak and returns the resident size it starts from.
double StartMemory()
{
    ResetPeakMemory();
    return StatusMiB("VmRSS:");
}

double AddedMiB(double start)
{
    return StatusMiB("VmHWM:") - start;
}

// The picture as the converter loads it: decoded, the colour count of its depth.
bool LoadAsDisplayed(const std::string& path, DecodeResult* loaded)
{
    *loaded = LoadPicture(path);
    return loaded->ok() && AsDisplayed(&loaded->picture);
}

void Report(benchmark::State& state, double added, std::uint64_t heldBytes)
{
    state.counters["added_MiB"] = added;
    state.counters["held_MiB"] = heldBytes / kMiB;
}

void BenchLoad(benchmark::State& state, const std::string& path)
{
    std::uint64_t held = 0;
    const double start = StartMemory();
    for (auto _ : state) {
        DecodeResult loaded;
        if (!LoadAsDisplayed(path, &loaded)) {
            state.SkipWithError("load failed");
            return;
        }
        held = loaded.picture.bits.size();
    }
    Report(state, AddedMiB(start), held);
}

void BenchSave(benchmark::State& state, const std::string& source, FormatCode format, const std::string& out)
{
    DecodeResult loaded;
    if (!LoadAsDisplayed(source, &loaded)) {
        state.SkipWithError("load failed");
        return;
    }
    const PictureView picture = loaded.picture.View();
    const double start = StartMemory();
    for (auto _ : state) {
        if (WritePicture(picture, out, format) != kSaveOk) {
            state.SkipWithError("save failed");
            break;
        }
    }
    Report(state, AddedMiB(start), loaded.picture.bits.size());
    std::remove(out.c_str());
}

// An operation kernel: the loaded picture in, the edited one out.
using Operation = std::function<bool(const PictureView&, Picture*)>;

// Each run reads the loaded picture and makes a new one, freed within the
// timing as a commit frees the picture it replaces.
void BenchOperation(benchmark::State& state, const std::string& source, const Operation& operation)
{
    DecodeResult loaded;
    if (!LoadAsDisplayed(source, &loaded)) {
        state.SkipWithError("load failed");
        return;
    }
    const PictureView view = loaded.picture.View();
    // One run first, untimed: the timed runs find the allocator holding a
    // block of the result's size, as a viewer does from its second edit on.
    {
        Picture warmUp;
        if (!operation(view, &warmUp)) {
            state.SkipWithError("operation failed");
            return;
        }
    }
    double added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double start = StartMemory();
        state.ResumeTiming();
        {
            Picture edited;
            if (!operation(view, &edited)) {
                state.SkipWithError("operation failed");
                break;
            }
            state.PauseTiming();
            added = std::max(added, AddedMiB(start));
            state.ResumeTiming();
        }
    }
    Report(state, added, loaded.picture.bits.size());
}

void RegisterAll(const std::string& dir)
{
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("p", 0) == 0 && name.find('.') != std::string::npos)
            files.push_back(name);
    }
    std::sort(files.begin(), files.end());
    for (const std::string& name : files) {
        benchmark::RegisterBenchmark(("load " + name).c_str(), BenchLoad, dir + "/" + name)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(kMinSeconds)
            ->UseRealTime();
    }

    static const struct {
        const char* name;
        FormatCode code;
        const char* extension;
    } kFormats[] = {{"win-bmp", FORMAT_WIN3_BMP, ".bmp"},
                    {"os2-bmp", FORMAT_OS2_BMP, ".bmp"},
                    {"sun-pm", FORMAT_SUN_PM, ".pm"},
                    {"gif", FORMAT_GIF, ".gif"},
                    {"pcx", FORMAT_PCX, ".pcx"}};

    const auto dither = [](std::uint16_t algorithm) {
        return [algorithm](const PictureView& source, Picture* edited) {
            DitherSettings settings;
            settings.algorithm = algorithm;
            return DitherPicture(source, settings, edited);
        };
    };
    const auto resize = [](float factor) {
        return [factor](const PictureView& source, Picture* edited) {
            ResizeRequest request;
            request.choice = ResizeChoice::Factor;
            request.factor = factor;
            return ResizePicture(source, request, edited);
        };
    };
    const auto mirror = [](int horizontal) {
        return [horizontal](const PictureView& source, Picture* edited) {
            return MirrorPicture(source, horizontal, edited);
        };
    };
    const auto rotate = [](int right) {
        return [right](const PictureView& source, Picture* edited) { return RotatePicture(source, right, edited); };
    };
    const std::vector<std::pair<std::string, Operation>> operations = {
        {"--gray", GrayPicture},
        {"--invert", InvertPicture},
        {"--mirror-horizontal", mirror(1)},
        {"--mirror-vertical", mirror(0)},
        {"--rotate-left", rotate(0)},
        {"--rotate-right", rotate(1)},
        {"--resize 50%", resize(0.5f)},
        {"--resize 200%", resize(2.0f)},
        {"--dither 0", dither(0)},
        {"--dither 1", dither(1)},
        {"--dither 2", dither(2)},
        {"--dither 3", dither(3)},
        {"--dither 4", dither(4)},
        {"--dither 5", dither(5)},
    };

    for (const char* depth : {"24", "8", "1"}) {
        const std::string source = dir + "/p" + depth + ".bmp";
        if (!fs::exists(source))
            continue;
        for (const auto& format : kFormats) {
            if (std::strcmp(depth, "24") == 0 && format.code == FORMAT_GIF)
                continue;  // more than 256 colours
            benchmark::RegisterBenchmark((std::string("save p") + depth + " as " + format.name).c_str(), BenchSave,
                                         source, format.code, dir + "/core-out" + format.extension)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(kMinSeconds)
                ->UseRealTime();
        }
        for (const auto& [name, operation] : operations) {
            benchmark::RegisterBenchmark((std::string("p") + depth + " " + name).c_str(), BenchOperation, source,
                                         operation)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(kMinSeconds)
                ->UseRealTime();
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const char* dir = std::getenv("LUMY_BENCH_DIR");
    if (!dir) {
        std::fprintf(stderr, "lumy-bench: set LUMY_BENCH_DIR to the directory of the benchmark pictures (bench/run.py makes them)\n");
        return 64;
    }
    benchmark::Initialize(&argc, argv);
    RegisterAll(dir);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
