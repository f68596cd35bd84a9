// The kernels shared between threads give the same bytes as on one thread:
// every operation at every depth and every dithering algorithm, on sizes
// whose bands end inside bytes (widths and heights not multiples of 8, one
// row, one column), run alone and from several threads at once; and the
// pool itself hands out every row once, keeps bands on byte boundaries and
// lets a task wait on the tasks before it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "image/picture.h"
#include "image/work_pool.h"
#include "ops/dither.h"
#include "ops/gray_invert.h"
#include "ops/mirror_rotate.h"
#include "ops/resize.h"
#include "tests/progress_counter.h"

namespace {

Picture Noise(std::uint32_t width, std::uint32_t height, std::uint32_t bitCount, std::uint32_t seed)
{
    Picture picture;
    // Depths up to 8 get a full palette of 2^bitCount entries (2 at 1 bit, 16 at 4, 256 at 8); at
    // 24 bits this is 0 and no table is requested.
    const std::size_t colors = bitCount <= 8 ? std::size_t{1} << bitCount : 0;
    // EXPECT rather than ASSERT because gtest's fatal assertions only compile in functions
    // returning void.
    EXPECT_TRUE(MakePicture(width, height, bitCount, colors, &picture));
    // A fixed seed makes each picture the same on every run, so a failing size and depth can be
    // replayed.
    std::mt19937 random(seed);
    for (std::size_t i = 0; i < colors; ++i)
        picture.colors[i] = RGB2{std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random()), 0};
    // Whole rows of noise, pad bytes included: the kernels must not let them leak.
    for (std::uint64_t i = 0; i < picture.rowSize() * height; ++i)
        picture.bits.data()[i] = static_cast<std::uint8_t>(random());
    // Some pure white and black runs for the dithers' white rule and error paths.
    if (bitCount == 24 && width > 4)
        for (std::uint32_t y = 0; y < height; y += 3)
            std::memset(picture.Row(y), (y & 1) ? 0xFF : 0x00, 3 * std::size_t{width / 2});
    // At 24 bits, rows 0, 3, 6, … begin with width / 2 pixels of zero or 0xFF bytes; for width 29
    // that is 14 pixels, 42 bytes.
    return picture;
}

using Kernel = std::function<bool(const PictureView&, Picture*, work::Sharing)>;

// The name goes into SCOPED_TRACE, so a failing comparison says which operation broke.
struct NamedKernel {
    std::string name;
    Kernel run;
};

// Wraps every operation in one signature so the tests can loop over them: 6 plain edits, 3 resizes
// and 12 dithers, 21 kernels in all.
std::vector<NamedKernel> Kernels()
{
    std::vector<NamedKernel> kernels = {
        {"gray", [](const PictureView& s, Picture* p, work::Sharing w) { return GrayPicture(s, p, w); }},
        {"invert", [](const PictureView& s, Picture* p, work::Sharing w) { return InvertPicture(s, p, w); }},
        {"mirror horizontal",
         [](const PictureView& s, Picture* p, work::Sharing w) { return MirrorPicture(s, 1, p, w); }},
        {"mirror vertical",
         [](const PictureView& s, Picture* p, work::Sharing w) { return MirrorPicture(s, 0, p, w); }},
        {"rotate left", [](const PictureView& s, Picture* p, work::Sharing w) { return RotatePicture(s, 0, p, w); }},
        {"rotate right", [](const PictureView& s, Picture* p, work::Sharing w) { return RotatePicture(s, 1, p, w); }},
    };
    // One factor shrinks, one keeps the size and one enlarges, so all three resize paths are
    // compared.
    for (float factor : {0.37f, 1.0f, 2.5f}) {
        kernels.push_back(
            {"resize " + std::to_string(factor), [factor](const PictureView& s, Picture* p, work::Sharing w) {
                 ResizeRequest request;
                 request.choice = ResizeChoice::Factor;
                 request.factor = factor;
                 return ResizePicture(s, request, p, w);
             }});
    }
    // Each of the six algorithms runs with whiteLightGrey 0 and 1, giving 12 dithering kernels.
    for (std::uint16_t algorithm = 0; algorithm <= 5; ++algorithm) {
        for (std::int32_t keepWhite : {0, 1}) {
            kernels.push_back({"dither " + std::to_string(algorithm) + " white " + std::to_string(keepWhite),
                               [algorithm, keepWhite](const PictureView& s, Picture* p, work::Sharing w) {
                                   DitherSettings settings;
                                   settings.algorithm = algorithm;
                                   settings.whiteLightGrey = keepWhite;
                                   // Odd algorithms go to the printer and even ones to the screen,
                                   // so both destinations are covered without doubling the kernel
                                   // count.
                                   settings.destination =
                                       algorithm & 1 ? DitherDestination::Printer : DitherDestination::Screen;
                                   return DitherPicture(s, settings, p, nullptr, w);
                               }});
        }
    }
    return kernels;
}

// Holds a copy of what a kernel produced, so two runs can be compared after their pictures are
// gone; with `ok` false the other fields stay empty.
struct Result {
    bool ok = false;
    BITMAPINFOHEADER2 header{};
    std::vector<RGB2> colors;
    std::vector<std::uint8_t> bits;
};

Result Apply(const NamedKernel& kernel, const Picture& source, work::Sharing sharing)
{
    Picture out;
    Result result;
    result.ok = kernel.run(source.View(), &out, sharing);
    if (result.ok) {
        result.header = out.header;
        result.colors = out.colors;
        // Copies whole rows, pad bytes included, so a run that leaves different bytes in the
        // padding counts as a difference.
        result.bits.assign(out.bits.data(), out.bits.data() + out.rowSize() * out.height());
    }
    return result;
}

// The header is compared byte for byte with memcmp, so every field, reserved ones included, must
// match.
void ExpectSame(const Result& shared, const Result& alone)
{
    // ASSERT stops here when one run failed and the other did not, since there is nothing to
    // compare.
    ASSERT_EQ(shared.ok, alone.ok);
    EXPECT_EQ(0, std::memcmp(&shared.header, &alone.header, sizeof alone.header));
    EXPECT_TRUE(shared.colors == alone.colors);
    // Equal sizes must hold before std::mismatch below, which reads the second range as far as the
    // first.
    ASSERT_EQ(shared.bits.size(), alone.bits.size());
    EXPECT_TRUE(shared.bits == alone.bits)
        << "first difference at byte "
        << std::mismatch(shared.bits.begin(), shared.bits.end(), alone.bits.begin()).first - shared.bits.begin();
}

struct Size {
    std::uint32_t width;
    std::uint32_t height;
};

// Widths 29, 13, 9, 67 and 301 are not multiples of 8, and 1 × 97 and 203 × 1 are a single column
// and a single row, so bands of 1- and 4-bit rows end inside bytes.
const Size kSizes[] = {{1, 1}, {1, 97}, {203, 1}, {2, 2}, {29, 3}, {13, 21}, {9, 6}, {67, 45}, {301, 173}};

TEST(WorkBands, SharedRunsGiveTheBytesOfOneThread)
{
    const auto kernels = Kernels();
    for (const Size size : kSizes) {
        for (std::uint32_t bitCount : {1u, 4u, 8u, 24u}) {
            // The seed differs with width and depth, e.g. 29 pixels wide at 4 bits gives 29 × 31 +
            // 4 = 903.
            const Picture source = Noise(size.width, size.height, bitCount, size.width * 31 + bitCount);
            for (const NamedKernel& kernel : kernels) {
                SCOPED_TRACE(kernel.name + " on " + std::to_string(size.width) + "x" + std::to_string(size.height) +
                             " at " + std::to_string(bitCount) + " bits");
                // The Sharing::Alone run is the reference; the Sharing::Always run of the same
                // kernel on the same source must match it byte for byte.
                const Result alone = Apply(kernel, source, work::Sharing::Alone());
                ExpectSame(Apply(kernel, source, work::Sharing::Always()), alone);
            }
        }
    }
}

// The converter's -j saves several files at once, each on its own thread,
// all sharing the one pool: nobody waits on anybody else's rows.
TEST(WorkBands, RunsFromSeveralThreadsAtOnceAgree)
{
    const Picture source = Noise(517, 389, 24, 7);
    const auto kernels = Kernels();
    // The reference results are computed before any caller thread starts, one per kernel.
    std::vector<Result> alone(kernels.size());
    for (std::size_t k = 0; k < kernels.size(); ++k)
        alone[k] = Apply(kernels[k], source, work::Sharing::Alone());
    constexpr int kCallers = 4;
    // Sized before the threads start, so no vector is reallocated while they write; each caller
    // writes only its own row results[c].
    std::vector<std::vector<Result>> results(kCallers, std::vector<Result>(kernels.size()));
    std::vector<std::thread> callers;
    for (int c = 0; c < kCallers; ++c) {
        callers.emplace_back([&, c] {
            for (std::size_t k = 0; k < kernels.size(); ++k) {
                // With 21 kernels, (k + 5c) mod 21 visits every kernel once per caller, but
                // callers start at different ones: caller 2 begins at kernel 10.
                const std::size_t which = (k + c * 5) % kernels.size();  // different kernels at the same time
                results[c][which] = Apply(kernels[which], source, work::Sharing::Always());
            }
        });
    }
    for (std::thread& caller : callers)
        caller.join();
    for (int c = 0; c < kCallers; ++c) {
        for (std::size_t k = 0; k < kernels.size(); ++k) {
            SCOPED_TRACE(kernels[k].name + " from caller " + std::to_string(c));
            ExpectSame(results[c][k], alone[k]);
        }
    }
}

TEST(WorkBands, SharedDitherReportsProgressAndStops)
{
    // An 8-bit source 333 × 250, dithered by each algorithm twice: once to the end, once stopped.
    const Picture source = Noise(333, 250, 8, 3);
    for (std::uint16_t algorithm = 0; algorithm <= 5; ++algorithm) {
        SCOPED_TRACE(algorithm);
        DitherSettings settings;
        settings.algorithm = algorithm;
        {
            DitherProgress progress;
            test::ProgressCounter counter;
            counter.progress = &progress;
            progress.changed = test::CountProgress;
            progress.context = &counter;
            Picture out;
            ASSERT_TRUE(DitherPicture(source.View(), settings, &out, &progress, work::Sharing::Always()));
            // 250 rows step through every percentage, rising, whoever finishes them.
            EXPECT_EQ(progress.percent.load(), 100);
            // Exactly 100 calls means each percentage was reported once, even though rows finish
            // on several threads.
            EXPECT_EQ(counter.calls, 100);
            EXPECT_TRUE(counter.rising);
        }
        {
            DitherProgress progress;
            test::ProgressCounter counter;
            counter.progress = &progress;
            // The counter is set to ask for a stop at 30 per cent.
            counter.cancelAt = 30;
            progress.changed = test::CountProgress;
            progress.context = &counter;
            Picture untouched;
            EXPECT_FALSE(DitherPicture(source.View(), settings, &untouched, &progress, work::Sharing::Always()));
            // A stopped dither returns false and leaves the output picture empty.
            EXPECT_FALSE(untouched);
            // No percentage rises once the hook asked to stop.
            EXPECT_GE(counter.last, 30);
            // The shared percentage ends where the hook last saw it, so nothing was stored after
            // the stop.
            EXPECT_EQ(progress.percent.load(), counter.last);
        }
    }
}

TEST(WorkPool, BandsCoverEveryRowOnceOnWholeGranules)
{
    for (std::uint32_t count : {1u, 2u, 7u, 64u, 1001u}) {
        for (std::uint32_t granule : {1u, 2u, 8u}) {
            SCOPED_TRACE(std::to_string(count) + " rows, granule " + std::to_string(granule));
            // Atomic counters, because bands run on several threads at once; every row must end
            // with a count of exactly 1.
            std::vector<std::atomic<int>> seen(count);
            std::atomic<bool> misaligned{false};
            work::RunBands(
                count, 1,
                [&](std::uint32_t begin, std::uint32_t end) {
                    // Only the start of a band must be a granule multiple: with 1001 rows and
                    // granule 8, the last band may end at 1001.
                    if (begin % granule != 0 || begin >= end || end > count)
                        misaligned = true;
                    for (std::uint32_t i = begin; i < end; ++i)
                        ++seen[i];
                },
                granule, work::Sharing::Always());
            EXPECT_FALSE(misaligned);
            for (std::uint32_t i = 0; i < count; ++i)
                EXPECT_EQ(seen[i].load(), 1) << "row " << i;
        }
    }
}

TEST(WorkPool, BelowTheThresholdOneBandOnTheCaller)
{
    const std::thread::id caller = std::this_thread::get_id();
    int bands = 0;
    bool elsewhere = false;
    work::RunBands(
        500, 999,
        [&](std::uint32_t begin, std::uint32_t end) {
            ++bands;
            // With Sharing{1000} and 500 rows, the test expects a single call covering [0, 500) on
            // the calling thread. Any other thread, start or end sets the flag.
            elsewhere = elsewhere || std::this_thread::get_id() != caller || begin != 0 || end != 500;
        },
        1, work::Sharing{1000});
    EXPECT_EQ(bands, 1);
    EXPECT_FALSE(elsewhere);
}

// Each task waits until the one before it is done: a chain the pool must
// run to the end from several callers at once.
TEST(WorkPool, TasksMayWaitOnEarlierTasks)
{
    constexpr std::uint32_t kTasks = 300;
    struct Chain {
        std::atomic<std::uint32_t> done{0};
        bool inOrder = true;
    };
    // Each caller runs its own chain of 300 tasks through RunTasks with Sharing::Always, the chain
    // passed as the context pointer.
    auto runChain = [](Chain* chain) {
        work::RunTasks(
            kTasks, 1,
            [](void* context, std::uint32_t index) {
                auto* c = static_cast<Chain*>(context);
                // Spins until task index − 1 is done; the test only finishes if the pool runs the
                // earlier task while this one waits. The acquire pairs with the release store
                // below.
                while (c->done.load(std::memory_order_acquire) < index)
                    std::this_thread::yield();
                // Any other value means some task ran twice or out of turn.
                if (c->done.load() != index)
                    c->inOrder = false;
                c->done.store(index + 1, std::memory_order_release);
            },
            chain, work::Sharing::Always());
    };
    // Three chains on three threads at once, all in the one pool.
    std::vector<Chain> chains(3);
    std::vector<std::thread> callers;
    for (Chain& chain : chains)
        callers.emplace_back(runChain, &chain);
    for (std::thread& caller : callers)
        caller.join();
    for (const Chain& chain : chains) {
        EXPECT_EQ(chain.done.load(), kTasks);
        EXPECT_TRUE(chain.inOrder);
    }
}

}  // namespace
