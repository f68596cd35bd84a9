// The core functions on the benchmark pictures: LoadPicture on every file
// of the directory given by LUMY_BENCH_DIR, WritePicture in every format and
// each operation on p24.bmp, p8.bmp and p1.bmp. Besides the time, each
// benchmark reports added_MiB, how far the process's peak resident size rose
// above what it held before the step (the kernel's high-water mark is reset
// first), and held_MiB, the pixel rows of the image it starts from. One
// more row weighs the conversion of a 24-megapixel JPEG with an Adobe RGB
// profile to sRGB against the decode of the same file without the profile.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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
#include "import/colour_profile.h"
#include "import/decoders.h"
#include "import/file_bytes.h"
#include "ops/dither.h"
#include "ops/gray_invert.h"
#include "ops/mirror_rotate.h"
#include "ops/resize.h"
#include "formats/format_table.h"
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

// A 6000 × 4000 JPEG of gradients and grain, about as costly to decode as a camera's,
// written by our own writer once into the benchmark directory.
bool MakeCameraJpeg(const std::string& path)
{
    if (std::filesystem::exists(path))
        return true;
    Picture picture;
    if (!MakePicture(6000, 4000, 24, 0, &picture))
        return false;
    // Sensor grain on every sample, as much as a photo's detail costs the decoder.
    std::uint32_t noise = 12345;
    for (std::uint32_t y = 0; y < picture.height(); ++y) {
        std::uint8_t* row = picture.Row(y);
        for (std::uint32_t x = 0; x < picture.width(); ++x) {
            const unsigned base[3] = {x / 24, y / 16, (x + y) / 40};
            for (unsigned c = 0; c < 3; ++c) {
                noise = noise * 1664525u + 1013904223u;
                row[3 * x + c] = static_cast<std::uint8_t>((base[c] + (noise >> 27)) & 0xFF);
            }
        }
    }
    return WritePicture(picture.View(), path, FindFormatByConvertName("jpeg")->code) == kSaveOk;
}

// Adobe RGB (1998): its primaries, D65 white and a curve of gamma 2.2.
std::vector<std::uint8_t> AdobeRgbProfile()
{
    const Chromaticities adobe{0.64, 0.33, 0.21, 0.71, 0.15, 0.06, 0.3127, 0.3290};
    return MakeProfile(adobe, TransferCurve::Gamma22, PixelColours::Colour);
}

// The file with the profile in an APP2 segment after the start of image.
std::vector<std::uint8_t> WithProfile(ByteSpan jpeg, const std::vector<std::uint8_t>& profile)
{
    const std::size_t length = 2 + 14 + profile.size();
    std::vector<std::uint8_t> file(jpeg.begin(), jpeg.begin() + 2);
    file.insert(file.end(), {0xFF, 0xE2, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)});
    const char tag[] = "ICC_PROFILE";
    file.insert(file.end(), tag, tag + sizeof tag);
    file.insert(file.end(), {1, 1});
    file.insert(file.end(), profile.begin(), profile.end());
    file.insert(file.end(), jpeg.begin() + 2, jpeg.end());
    return file;
}

// The decode of the file without its profile and the conversion the
// profile adds, timed apart: convert_ratio is the one over the other (the
// goal: at most 0.3). The benchmark's time is the decode with the profile.
void BenchColourConversion(benchmark::State& state, const std::string& path)
{
    FileBytes plain;
    const std::vector<std::uint8_t> profile = AdobeRgbProfile();
    if (!MakeCameraJpeg(path) || !plain.Open(path) || profile.empty() || profile.size() > 0xFFFF - 16) {
        state.SkipWithError("no 24-megapixel JPEG");
        return;
    }
    const std::vector<std::uint8_t> tagged = WithProfile(plain.bytes(), profile);
    using Clock = std::chrono::steady_clock;
    Clock::duration decoding{};
    Clock::duration converting{};
    for (auto _ : state) {
        DecodeResult loaded = DecodeJpeg(tagged);
        state.PauseTiming();
        const Clock::time_point start = Clock::now();
        DecodeResult bare = DecodeJpeg(plain.bytes());
        const Clock::time_point decoded = Clock::now();
        const std::string problem = ConvertToSrgb(profile, PixelColours::Colour, &bare.picture);
        const Clock::time_point converted = Clock::now();
        if (!loaded.ok() || !bare.ok() || !problem.empty() || !loaded.warnings.empty()) {
            state.SkipWithError("decode or conversion failed");
            break;
        }
        decoding += decoded - start;
        converting += converted - decoded;
        state.ResumeTiming();
    }
    if (decoding.count() > 0)
        state.counters["convert_ratio"] =
            std::chrono::duration<double>(converting).count() / std::chrono::duration<double>(decoding).count();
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
    // Longer than the others: the ratio of two times wants several runs.
    benchmark::RegisterBenchmark("load 6000x4000 JPEG, Adobe RGB", BenchColourConversion, dir + "/camera-24mp.jpg")
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0)
        ->UseRealTime();
    for (const std::string& name : files) {
        benchmark::RegisterBenchmark(("load " + name).c_str(), BenchLoad, dir + "/" + name)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(kMinSeconds)
            ->UseRealTime();
    }

    // The written formats by their lumy-convert names, as the table describes them.
    std::vector<const FormatRow*> savedFormats;
    for (const char* name : {"win-bmp", "os2-bmp", "sun-pm", "gif", "pcx"})
        if (const FormatRow* row = FindFormatByConvertName(name))
            savedFormats.push_back(row);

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
        {"--gray", [](const PictureView& source, Picture* edited) { return GrayPicture(source, edited); }},
        {"--invert", [](const PictureView& source, Picture* edited) { return InvertPicture(source, edited); }},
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
        for (const FormatRow* format : savedFormats) {
            const std::string name = format->convertName;
            if (std::strcmp(depth, "24") == 0 && name == "gif")
                continue;  // more than 256 colours
            benchmark::RegisterBenchmark((std::string("save p") + depth + " as " + name).c_str(), BenchSave, source,
                                         format->code, dir + "/core-out" + OutputExtension(*format))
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
        std::fprintf(
            stderr,
            "lumy-bench: set LUMY_BENCH_DIR to the directory of the benchmark pictures (bench/run.py makes them)\n");
        return 64;
    }
    benchmark::Initialize(&argc, argv);
    RegisterAll(dir);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
