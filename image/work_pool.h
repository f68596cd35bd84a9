// One small process-wide pool of worker threads for the pixel kernels: a
// run hands out numbered tasks in increasing order to the pool's workers
// and to the calling thread, which always works too, and returns once every
// task is done. Work below a size threshold, or with no worker to be had,
// runs on the calling thread alone.
//
// A task may wait for a task of a lower number of the same run (a wavefront):
// lower numbers are always handed out first to a thread that keeps working
// on them, and no thread takes up another task while one is unfinished, so
// runs started from several threads at once (the converter's -j) cannot
// wait on one another. Tasks must not throw.
#pragma once

#include <algorithm>
#include <cstdint>

namespace work {

// Below this many bytes of pixels (read plus written) a run stays on the
// calling thread: copying a few megabytes takes about as long as waking a
// worker and sharing the cache lines with it.
inline constexpr std::uint64_t kDefaultThreshold = std::uint64_t{4} << 20;

// How a run is shared: work of at least `threshold` bytes goes to the pool
// as well as the caller. The kernels take one, so that a caller can keep a
// run on its own thread (Alone) or share even a tiny picture (Always).
struct Sharing {
    std::uint64_t threshold = kDefaultThreshold;

    static constexpr Sharing Alone() { return Sharing{UINT64_MAX}; }
    static constexpr Sharing Always() { return Sharing{0}; }
};

// True when work of this many bytes would be shared with the pool.
bool WouldShare(std::uint64_t workBytes, Sharing sharing = {});

// Runs task(context, i) for i in [0, count), in increasing order of start,
// on the pool and the calling thread when workBytes reaches the threshold,
// else on the calling thread in order.
void RunTasks(std::uint32_t count, std::uint64_t workBytes, void (*task)(void* context, std::uint32_t index),
              void* context, Sharing sharing = {});

// Splits rows [0, count) into bands and runs band(begin, end) on each, on
// the pool and the calling thread; a single band(0, count) on the calling
// thread below the threshold. Bands hold at least `granule` rows and begin
// at multiples of it (except the last, which ends at count).
template <typename Band>
void RunBands(std::uint32_t count, std::uint64_t workBytes, Band&& band, std::uint32_t granule = 1,
              Sharing sharing = {});

// The threads a shared run may use: the pool's workers and the caller.
std::uint32_t ThreadCount();

// How many bands RunBands makes of count rows when sharing work.
std::uint32_t BandCount(std::uint32_t count, std::uint32_t granule);

template <typename Band>
void RunBands(std::uint32_t count, std::uint64_t workBytes, Band&& band, std::uint32_t granule, Sharing sharing)
{
    if (count == 0)
        return;
    if (granule == 0)
        granule = 1;
    if (!WouldShare(workBytes, sharing)) {
        band(std::uint32_t{0}, count);
        return;
    }
    struct Split {
        Band* band;
        std::uint32_t count;
        std::uint32_t perBand;  // rows of every band but the last
    };
    const std::uint32_t bands = BandCount(count, granule);
    const std::uint64_t units = (std::uint64_t{count} + granule - 1) / granule;
    const std::uint64_t unitsPerBand = (units + bands - 1) / bands;
    Split split{&band, count, static_cast<std::uint32_t>(std::min<std::uint64_t>(unitsPerBand * granule, count))};
    const std::uint32_t used = static_cast<std::uint32_t>((std::uint64_t{count} + split.perBand - 1) / split.perBand);
    RunTasks(
        used, workBytes,
        [](void* context, std::uint32_t index) {
            const auto& s = *static_cast<Split*>(context);
            const std::uint64_t begin = std::uint64_t{index} * s.perBand;
            const std::uint64_t end = std::min<std::uint64_t>(begin + s.perBand, s.count);
            (*s.band)(static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end));
        },
        &split, sharing);
}

}  // namespace work
