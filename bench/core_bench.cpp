// The core functions on the benchmark pictures: LoadPicture on every file of
// the directory given by LUMY_BENCH_DIR, WritePicture in every format and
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
#include <utility>
#include <vector>

#include "app/image_record.h"
#include "export/writers.h"
#include "import/decoders.h"
#include "ops/dither.h"
#include "ops/gray_invert.h"
#include "ops/mirror_rotate.h"
#include "ops/resize.h"

namespace {

constexpr double kMiB = 1024.0 * 1024.0;
// Each operation run starts from a fresh copy of the picture (untimed): keep
// the runs few.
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

void Forget()
{
    ReleaseImage();
    pf::DeleteBitmap(image.dispBitmap);
    image = ImageRecord{};
}

// The picture as the converter loads it: decoded, the colour count of its depth.
bool LoadAsDisplayed(const std::string& path, DecodeResult* loaded)
{
    *loaded = LoadPicture(path);
    return loaded->ok() && AsDisplayed(&loaded->picture);
}

// The picture installed as the record's image with its display side, for the
// operations that still run on the record.
bool Load(const std::string& path)
{
    Forget();
    DecodeResult loaded;
    if (!LoadAsDisplayed(path, &loaded) || !InstallPicture(std::move(loaded.picture), loaded.formatName))
        return false;
    image.imageLoaded = 1;
    CreateDisplayBitmap(0);
    return image.imageLoaded != 0;
}

// The display side and pixel rows of a loaded picture, put back before each
// run of an operation (outside the timing).
struct Snapshot {
    BITMAPINFOHEADER2 header{};
    BITMAPINFO2 info{};
    std::vector<std::uint8_t> bits;
    std::string formatName;

    void Take()
    {
        header = *image.dispHeader;
        info = *image.dispInfo;
        bits.assign(image.imageBits.data(), image.imageBits.data() + image.imageBits.size());
        formatName = image.formatName;
    }
    void Restore() const
    {
        Forget();
        image.imageHeader = std::make_unique<BITMAPINFOHEADER2>(header);
        image.imageInfo = std::make_unique<BITMAPINFO2>(info);
        image.imageBits.Allocate(bits.size());
        std::memcpy(image.imageBits.data(), bits.data(), bits.size());
        image.formatName = formatName;
        image.imageLoaded = 1;
        CreateDisplayBitmap(0);
    }
};

void Report(benchmark::State& state, double added, std::uint64_t heldBytes)
{
    state.counters["added_MiB"] = added;
    state.counters["held_MiB"] = heldBytes / kMiB;
}

void Report(benchmark::State& state, double added)
{
    Report(state, added, image.imageBits.size());
}

void BenchLoad(benchmark::State& state, const std::string& path)
{
    Forget();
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

void BenchOperation(benchmark::State& state, const std::string& source, const std::function<bool()>& operation)
{
    if (!Load(source)) {
        state.SkipWithError("load failed");
        return;
    }
    Snapshot snapshot;
    snapshot.Take();
    double added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        snapshot.Restore();
        const double start = StartMemory();
        state.ResumeTiming();
        if (!operation()) {
            state.SkipWithError("operation failed");
            break;
        }
        state.PauseTiming();
        added = std::max(added, AddedMiB(start));
        state.ResumeTiming();
    }
    snapshot.Restore();
    Report(state, added);
    Forget();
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
        return [algorithm] {
            DitherSettings settings;
            settings.algorithm = algorithm;
            return DitherImage(0, settings);
        };
    };
    const auto resize = [](float factor) {
        return [factor] {
            ResizeRequest request;
            request.choice = RESIZE_FACTOR;
            request.factor = factor;
            return ResizeImage(0, request);
        };
    };
    const std::vector<std::pair<std::string, std::function<bool()>>> operations = {
        {"--gray", [] { return ConvertToGray(0); }},
        {"--invert", [] { return InvertImage(0); }},
        {"--mirror-horizontal", [] { return MirrorImage(0, 1); }},
        {"--mirror-vertical", [] { return MirrorImage(0, 0); }},
        {"--rotate-left", [] { return RotateImage(0, 0); }},
        {"--rotate-right", [] { return RotateImage(0, 1); }},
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
        // Labels are appended piece by piece: GCC 12 warns falsely about
        // "text" + std::string(...) when it optimises.
        for (const auto& format : kFormats) {
            if (std::strcmp(depth, "24") == 0 && format.code == FORMAT_GIF)
                continue;  // more than 256 colours
            std::string label = "save p";
            label += depth;
            label += " as ";
            label += format.name;
            benchmark::RegisterBenchmark(label.c_str(), BenchSave, source, format.code,
                                         dir + "/core-out" + format.extension)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(kMinSeconds)
                ->UseRealTime();
        }
        for (const auto& [name, operation] : operations) {
            std::string label = "p";
            label += depth;
            label += ' ';
            label += name;
            benchmark::RegisterBenchmark(label.c_str(), BenchOperation, source,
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
