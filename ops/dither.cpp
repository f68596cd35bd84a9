#include "ops/dither.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "image/work_pool.h"
#include "ops/gray_invert.h"
#include "ops/pixel_access.h"

const std::uint8_t ditherMatrix[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},    {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},   {63, 31, 55, 23, 61, 29, 53, 21},
};

void BuildToneTable(DitherDestination destination, std::uint8_t toneTable[256])
{
    for (int g = 0; g < 256; ++g) {
        toneTable[g] = destination == DitherDestination::Printer
                           ? static_cast<std::uint8_t>(std::sqrt(double(g)) * 15.98)
                           : static_cast<std::uint8_t>(g);
    }
}

namespace {

constexpr double kRandomMax = 2147483647.0;
constexpr double kMiddleGray = 127.5;

// The error-carrying algorithms: a level at or below the middle gray becomes
// a black dot and keeps its level as error, a lighter one white and keeps
// its distance from 255.
inline bool DecideWithError(double level, float* error)
{
    // The level subtracted is looked up, not branched to: the decisions
    // follow the picture, not a pattern the processor could predict.
    static constexpr double kDotLevel[2] = {255.0, 0.0};  // white, black
    const bool black = level <= kMiddleGray;
    *error = static_cast<float>(level - kDotLevel[black]);
    return black;
}

inline void AddError(float* slot, double amount)
{
    *slot = static_cast<float>(*slot + amount);
}

struct DitherJob {
    const std::uint8_t* gray;
    std::uint64_t grayRowSize;
    std::uint8_t* result;
    std::uint64_t resultRowSize;
    std::uint32_t width;
    std::uint32_t height;
    DitherProgress* progress;  // may be null
    work::Sharing sharing;
};

// Packs the decisions of dots x0 to x1 of a row, most significant bit
// first; black(x) tells whether dot x is black. x0 is a multiple of 8 and
// x1 one too or the row's width. The result rows start zeroed.
template <typename Decide>
inline void PackDots(std::uint8_t* resultRow, std::uint32_t x0, std::uint32_t x1, Decide&& black)
{
    std::uint8_t* out = resultRow + (x0 >> 3);
    std::uint32_t x = x0;
    for (; x + 8 <= x1; x += 8) {
        unsigned byte = 0;
        for (unsigned bit = 0; bit < 8; ++bit)
            byte = (byte << 1) | (black(x + bit) ? 1u : 0u);
        *out++ = static_cast<std::uint8_t>(byte);
    }
    if (x < x1) {
        unsigned byte = 0;
        for (unsigned bit = 0; bit < 8; ++bit)
            byte = (byte << 1) | (x + bit < x1 && black(x + bit) ? 1u : 0u);
        *out = static_cast<std::uint8_t>(byte);
    }
}

template <typename Decide>
inline void PackRow(std::uint8_t* resultRow, std::uint32_t width, Decide&& black)
{
    PackDots(resultRow, 0, width, black);
}

// n steps of the generator as one map s -> a s + c (mod 2^32), composed by
// squaring: a band of rows starts the generator where the rows above it
// would have left it, and eight lanes draw eight dots at once.
struct RandomSteps {
    std::uint32_t a = 1;
    std::uint32_t c = 0;
    std::uint32_t operator()(std::uint32_t state) const { return a * state + c; }
};

RandomSteps StepsOf(std::uint64_t n)
{
    RandomSteps result;
    RandomSteps step{1103515245u, 12345u};  // the map applied 2^k times
    for (; n; n >>= 1) {
        if (n & 1)
            result = {step.a * result.a, step.a * result.c + step.c};
        step = {step.a * step.a, step.a * step.c + step.c};
    }
    return result;
}

constexpr unsigned kLanes = 8;
constexpr std::uint32_t kDrawChunk = 64;           // draws made ahead of the dots that use them
constexpr std::uint32_t kDrawCount = 0x80000000u;  // draws lie in [0, 2^31)

// The draws of one row, kDrawChunk at a time: lane j holds the state after
// draw x + j + 1, so the eight multiplications of a step are independent.
struct RowDraws {
    RandomSteps first[kLanes];  // 1 to 8 steps
    RandomSteps stride;         // 8 steps
    RandomSteps row;            // one row of steps

    explicit RowDraws(std::uint32_t width)
    {
        for (unsigned j = 0; j < kLanes; ++j)
            first[j] = StepsOf(j + 1);
        stride = StepsOf(kLanes);
        row = StepsOf(width);
    }
};

// The draws in [0, 2^31) that make a dot black form one interval: every
// decision compares an expression that never falls (or never rises) as the
// draw grows. black(r) is that decision; hint a guess of where it changes.
struct DrawInterval {
    std::uint32_t first = 0;
    std::uint32_t span = 0;  // black when draw - first < span (unsigned)
};

template <typename Black>
DrawInterval BlackDraws(Black&& black, double hint)
{
    const bool atZero = black(0u);
    // Bisection for the first draw whose decision differs from draw 0's:
    // black(low) == atZero, and high is kDrawCount or differs.
    std::uint32_t low = 0;
    std::uint32_t high = kDrawCount;
    if (hint >= 0 && hint < kDrawCount) {
        const auto guess = static_cast<std::uint32_t>(hint);
        if (guess >= 16 && black(guess - 16) == atZero)
            low = guess - 16;
        if (guess + 16 < kDrawCount && black(guess + 16) != atZero)
            high = guess + 16;
    }
    while (high - low > 1) {
        const std::uint32_t middle = low + (high - low) / 2;
        if (black(middle) == atZero)
            low = middle;
        else
            high = middle;
    }
    return atZero ? DrawInterval{0, high} : DrawInterval{high, kDrawCount - high};
}

// Floyd-Steinberg rows run as a wavefront: a row may decide dot x once the
// row above has passed x + 1, the last error slot that dot reads. A task
// takes kPairedRows rows and runs each kLag dots behind the one above it,
// so their chains of arithmetic overlap on one core; the next task follows
// the last of them on another core. Each row in flight has its own error
// row in a ring; a task publishes how far its last row is every kChunk dots.
constexpr std::uint32_t kPairedRows = 4;
constexpr std::uint32_t kLag = 2;
constexpr std::uint32_t kChunk = 256;

// A task's progress slot: (task + 1) in the high half, dots of its last row
// done in the low. A later task in the slot means the earlier one has finished.
inline std::uint64_t ProgressMark(std::uint32_t task, std::uint32_t dots)
{
    return (std::uint64_t{task} + 1) << 32 | dots;
}

inline void WaitForDots(const std::atomic<std::uint64_t>& slot, std::uint32_t task, std::uint32_t dots)
{
    const std::uint64_t wanted = ProgressMark(task, dots);
    for (unsigned spins = 0; slot.load(std::memory_order_acquire) < wanted; ++spins) {
        if (spins >= 64)
            std::this_thread::yield();
    }
}

// One dithering run over the gray rows: the tables every row reads, and
// what the rows share to report progress, stop, and pass Floyd-Steinberg
// errors down.
struct DitherRun {
    const DitherJob* job;
    const DitherSettings* settings;
    std::uint8_t toneTable[256];
    double matrix[8][8];                 // the scaled private copy; the table itself never changes
    bool blackOf[8][8][256];             // decisions of the algorithms without state
    DrawInterval blackDraws[8][8][256];  // draws giving a black dot, by matrix cell and gray level
    bool keepWhite;
    RowDraws draws;

    explicit DitherRun(std::uint32_t width) : draws(width) {}

    std::atomic<std::uint32_t> rowsDone{0};
    std::atomic<bool> stopped{false};
    std::mutex progressLock;
    int reported = 0;  // under progressLock

    // Floyd-Steinberg: ringTasks × kPairedRows error rows of width floats,
    // and the progress of the tasks using them.
    float* ring = nullptr;
    std::atomic<std::uint64_t>* taskProgress = nullptr;
    std::uint32_t ringTasks = 0;

    // Pure white stays white when asked, whatever the algorithm decides.
    bool AllowBlack(std::uint8_t v) const { return !(v == 255 && keepWhite); }

    // Before a row: false when the run is to stop.
    bool GoOn()
    {
        if (stopped.load(std::memory_order_relaxed))
            return false;
        if (job->progress && job->progress->cancel.load(std::memory_order_relaxed)) {
            stopped.store(true, std::memory_order_relaxed);
            return false;
        }
        return true;
    }

    // After a row: the share of rows done becomes the percentage, rising
    // only, and only while nobody asked to stop.
    void RowDone()
    {
        const std::uint32_t done = rowsDone.fetch_add(1, std::memory_order_relaxed) + 1;
        DitherProgress* progress = job->progress;
        if (!progress)
            return;
        const int percent = static_cast<int>(std::uint64_t{done} * 100 / job->height);
        if (percent <= progress->percent.load(std::memory_order_relaxed))
            return;
        std::lock_guard<std::mutex> lock(progressLock);
        if (percent <= reported || progress->cancel.load(std::memory_order_relaxed))
            return;
        reported = percent;
        progress->percent.store(percent, std::memory_order_relaxed);
        if (progress->changed)
            progress->changed(progress->context);
    }
};

void DitherTableRows(DitherRun& run, std::uint32_t begin, std::uint32_t end)
{
    const DitherJob& job = *run.job;
    for (std::uint32_t y = begin; y < end; ++y) {
        if (!run.GoOn())
            return;
        const std::uint8_t* grayRow = job.gray + y * job.grayRowSize;
        const auto& rowTables = run.blackOf[y & 7];
        PackRow(job.result + y * job.resultRowSize, job.width,
                [&](std::uint32_t x) { return rowTables[x & 7][grayRow[x]]; });
        run.RowDone();
    }
}

// Random and matrix-random rows: the generator is drawn once per dot in row
// order, so a band starts it where its first row would find it. A dot is
// black when its draw falls in the interval tabled for its gray level and
// matrix cell.
void DitherRandomRows(DitherRun& run, std::uint32_t begin, std::uint32_t end)
{
    const DitherJob& job = *run.job;
    const RowDraws& steps = run.draws;
    const bool byMatrix = run.settings->algorithm == DITHER_MATRIX_RANDOM;
    std::uint32_t state = StepsOf(std::uint64_t{begin} * job.width)(1);
    for (std::uint32_t y = begin; y < end; ++y) {
        if (!run.GoOn())
            return;
        const std::uint8_t* grayRow = job.gray + y * job.grayRowSize;
        std::uint8_t* resultRow = job.result + y * job.resultRowSize;
        const auto& intervals = run.blackDraws[byMatrix ? y & 7 : 0];
        std::uint32_t lanes[kLanes];
        for (unsigned j = 0; j < kLanes; ++j)
            lanes[j] = steps.first[j](state);
        for (std::uint32_t x0 = 0; x0 < job.width; x0 += kDrawChunk) {
            std::uint32_t draws[kDrawChunk];
            for (std::uint32_t k = 0; k < kDrawChunk; k += kLanes) {
                for (unsigned j = 0; j < kLanes; ++j) {
                    draws[k + j] = lanes[j] & 0x7fffffffu;
                    lanes[j] = steps.stride(lanes[j]);
                }
            }
            const std::uint32_t x1 = std::min(job.width, x0 + kDrawChunk);
            PackDots(resultRow, x0, x1, [&](std::uint32_t x) {
                const DrawInterval& black = intervals[byMatrix ? x & 7 : 0][grayRow[x]];
                return draws[x - x0] - black.first < black.span;
            });
        }
        state = steps.row(state);
        run.RowDone();
    }
}

// One-dimensional error rows: the error restarts with every row, so
// kPairedRows rows go side by side and their chains of arithmetic overlap.
void DitherErrorLines(DitherRun& run, std::uint32_t begin, std::uint32_t end)
{
    const DitherJob& job = *run.job;
    const std::uint8_t* toneTable = run.toneTable;
    const std::uint32_t width = job.width;
    const std::uint32_t lastColumn = width - 1;
    for (std::uint32_t y0 = begin; y0 < end; y0 += kPairedRows) {
        if (!run.GoOn())
            return;
        const std::uint32_t rows = std::min(kPairedRows, end - y0);
        const std::uint8_t* grayRows[kPairedRows];
        std::uint8_t* resultRows[kPairedRows];
        float lineErrors[kPairedRows];
        unsigned bits[kPairedRows];
        for (std::uint32_t r = 0; r < rows; ++r) {
            grayRows[r] = job.gray + (y0 + r) * job.grayRowSize;
            resultRows[r] = job.result + (y0 + r) * job.resultRowSize;
            lineErrors[r] = 0;
            bits[r] = 0;
        }
        const auto step = [&](std::uint32_t r, std::uint32_t x) {
            const std::uint8_t v = toneTable[grayRows[r][x]];
            const bool black = DecideWithError(v + double{lineErrors[r]}, &lineErrors[r]);
            // Most significant bit first; the pad bits of the last byte stay zero.
            bits[r] = (bits[r] << 1) | static_cast<unsigned>(black & run.AllowBlack(v));
            if ((x & 7) == 7) {
                resultRows[r][x >> 3] = static_cast<std::uint8_t>(bits[r]);
                bits[r] = 0;
            } else if (x == lastColumn) {
                resultRows[r][x >> 3] = static_cast<std::uint8_t>(bits[r] << (7 - (x & 7)));
            }
        };
        if (rows == kPairedRows) {
            for (std::uint32_t x = 0; x < width; ++x)
                for (std::uint32_t r = 0; r < kPairedRows; ++r)
                    step(r, x);
        } else {
            for (std::uint32_t x = 0; x < width; ++x)
                for (std::uint32_t r = 0; r < rows; ++r)
                    step(r, x);
        }
        for (std::uint32_t r = 0; r < rows; ++r)
            run.RowDone();
    }
}

// The draw intervals of the random algorithms, from the comparisons as
// each dot would make them.
void TableBlackDraws(DitherRun& run)
{
    const double randomFactor = run.settings->randomFactor;
    const bool byMatrix = run.settings->algorithm == DITHER_MATRIX_RANDOM;
    for (int r = 0; r < (byMatrix ? 8 : 1); ++r) {
        for (int c = 0; c < (byMatrix ? 8 : 1); ++c) {
            const double cell = run.matrix[r][c];
            for (int g = 0; g < 256; ++g) {
                const std::uint8_t v = run.toneTable[g];
                DrawInterval& interval = run.blackDraws[r][c][g];
                if (!run.AllowBlack(v)) {
                    interval = DrawInterval{0, 0};
                } else if (byMatrix) {
                    const auto black = [&](std::uint32_t draw) {
                        const double t = (2.0 * randomFactor) * draw / kRandomMax + v - randomFactor;
                        return t <= cell;
                    };
                    interval = BlackDraws(black, (cell - v + randomFactor) * kRandomMax / (2.0 * randomFactor));
                } else {
                    const auto black = [&](std::uint32_t draw) { return v <= 255.0 * draw / kRandomMax; };
                    interval = BlackDraws(black, v * kRandomMax / 255.0);
                }
            }
        }
    }
}

// One Floyd-Steinberg row as it goes: the error of the dot at x (here) and
// of the one below it (below) stay in registers; each slot still receives
// its shares in the same order and precision as through memory.
struct ErrorRow {
    const std::uint8_t* gray;
    std::uint8_t* result;
    const float* current;  // this row's errors, left by the row above
    float* next;           // the row below's, zero before this row starts
    bool lastRow;          // of the picture: no row below to pass errors to
    float here;
    float below;
    unsigned bits;  // decisions not yet stored

    void Start()
    {
        here = current[0];
        below = next[0];
        bits = 0;
    }

    inline void Step(std::uint32_t x, std::uint32_t lastColumn, const DitherRun& run)
    {
        const std::uint8_t v = run.toneTable[gray[x]];
        float e;
        const bool black = DecideWithError(double{here} + v, &e);
        if (x < lastColumn) {
            here = static_cast<float>(current[x + 1] + 0.375 * e);
            if (!lastRow) {
                next[x] = static_cast<float>(below + 0.375 * e);
                below = static_cast<float>(next[x + 1] + 0.25 * e);
            }
        } else if (!lastRow) {
            next[x] = static_cast<float>(below + 0.375 * e);
        }
        // Most significant bit first; the pad bits of the last byte stay zero.
        bits = (bits << 1) | static_cast<unsigned>(black & run.AllowBlack(v));
        if ((x & 7) == 7) {
            result[x >> 3] = static_cast<std::uint8_t>(bits);
            bits = 0;
        } else if (x == lastColumn) {
            result[x >> 3] = static_cast<std::uint8_t>(bits << (7 - (x & 7)));
        }
    }
};

// Floyd-Steinberg task t: rows t × kPairedRows on. Row y reads the errors
// in ring row y mod ringRows and leaves those of row y + 1 in the next one.
void DitherErrorRows(DitherRun& run, std::uint32_t task)
{
    const DitherJob& job = *run.job;
    const std::uint32_t width = job.width;
    const std::uint32_t ringTasks = run.ringTasks;
    const std::uint32_t ringRows = ringTasks * kPairedRows;
    std::atomic<std::uint64_t>& mine = run.taskProgress[task % ringTasks];
    // The ring rows this task writes, the last of them read by task
    // t + 1 - ringTasks as its first: that task ends first.
    if (task + 1 >= ringTasks)
        WaitForDots(run.taskProgress[(task + 1) % ringTasks], task + 1 - ringTasks, width);
    const std::uint32_t y0 = task * kPairedRows;
    const std::uint32_t rows = std::min(kPairedRows, job.height - y0);
    if (!run.GoOn()) {
        mine.store(ProgressMark(task, width), std::memory_order_release);  // nobody waits on a stopped task
        return;
    }
    mine.store(ProgressMark(task, 0), std::memory_order_release);

    ErrorRow lines[kPairedRows];
    for (std::uint32_t r = 0; r < rows; ++r) {
        const std::uint32_t y = y0 + r;
        ErrorRow& line = lines[r];
        line.gray = job.gray + y * job.grayRowSize;
        line.result = job.result + y * job.resultRowSize;
        line.current = run.ring + std::uint64_t{y % ringRows} * width;
        line.next = run.ring + std::uint64_t{(y + 1) % ringRows} * width;
        line.lastRow = y + 1 == job.height;
        if (!line.lastRow)
            std::fill(line.next, line.next + width, 0.0f);
    }
    const std::atomic<std::uint64_t>* above = task > 0 ? &run.taskProgress[(task - 1) % ringTasks] : nullptr;
    const std::uint32_t lastColumn = width - 1;
    // Step s takes dot s of the first row, dot s - kLag of the second, ...
    const std::uint32_t steps = width + kLag * (rows - 1);
    for (std::uint32_t s0 = 0; s0 < steps; s0 += kChunk) {
        const std::uint32_t s1 = std::min(steps, s0 + kChunk);
        // Dot x of the first row reads the slot x + 1 the row above finishes with its dot x + 1.
        if (above)
            WaitForDots(*above, task - 1, std::min(width, s1 + 1));
        for (std::uint32_t s = s0; s < s1; ++s) {
            for (std::uint32_t r = 0; r < rows; ++r) {
                if (s < kLag * r)
                    break;
                const std::uint32_t x = s - kLag * r;
                if (x >= width)
                    continue;
                if (x == 0)
                    lines[r].Start();
                lines[r].Step(x, lastColumn, run);
            }
        }
        const std::uint32_t lastDone = s1 > kLag * (rows - 1) ? s1 - kLag * (rows - 1) : 0;
        mine.store(ProgressMark(task, std::min(width, lastDone)), std::memory_order_release);
    }
    for (std::uint32_t r = 0; r < rows; ++r)
        run.RowDone();
}

// False when the progress hook cancelled the run or memory is short.
bool RunDither(const DitherJob& job, const DitherSettings& settings)
{
    std::unique_ptr<DitherRun> run(new (std::nothrow) DitherRun(job.width));
    if (!run)
        return false;
    run->job = &job;
    run->settings = &settings;
    BuildToneTable(settings.destination, run->toneTable);
    const double threshold = settings.threshold;
    const double scale = 4.047 * threshold / 127.5;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            run->matrix[r][c] = std::trunc(ditherMatrix[r][c] * scale);
    run->keepWhite = settings.whiteLightGrey == 0;

    if (DitherProgress* progress = job.progress) {
        if (progress->percent.exchange(0, std::memory_order_relaxed) != 0 && progress->changed)
            progress->changed(progress->context);
        if (!run->GoOn())
            return false;
    }

    const std::uint64_t workBytes = job.grayRowSize * job.height + job.resultRowSize * job.height;
    switch (settings.algorithm) {
    case DITHER_CONSTANT_THRESHOLD:
    case DITHER_MATRIX:
        // The algorithms without state decide by the gray level (and the
        // matrix cell) alone: their decisions are tabled once.
        for (int r = 0; r < 8; ++r) {
            for (int c = 0; c < 8; ++c) {
                const double level = settings.algorithm == DITHER_MATRIX ? run->matrix[r][c] : threshold;
                for (int g = 0; g < 256; ++g) {
                    const std::uint8_t v = run->toneTable[g];
                    run->blackOf[r][c][g] = v <= level && run->AllowBlack(v);
                }
            }
        }
        work::RunBands(
            job.height, workBytes, [&](std::uint32_t begin, std::uint32_t end) { DitherTableRows(*run, begin, end); },
            1, job.sharing);
        break;
    case DITHER_FLOYD_STEINBERG: {
        // One ring place per task in flight and one for the task below.
        const std::uint32_t tasks = (job.height + kPairedRows - 1) / kPairedRows;
        const std::uint32_t inFlight = work::WouldShare(workBytes, job.sharing) ? work::ThreadCount() : 1;
        run->ringTasks = std::min(inFlight + 1, tasks + 1);
        const std::uint64_t ringFloats = std::uint64_t{run->ringTasks} * kPairedRows * job.width;
        std::unique_ptr<float[]> ring(new (std::nothrow) float[ringFloats]());
        std::unique_ptr<std::atomic<std::uint64_t>[]> taskProgress(new (std::nothrow)
                                                                       std::atomic<std::uint64_t>[run->ringTasks]);
        if (!ring || !taskProgress)
            return false;
        for (std::uint32_t i = 0; i < run->ringTasks; ++i)
            taskProgress[i].store(0, std::memory_order_relaxed);
        run->ring = ring.get();
        run->taskProgress = taskProgress.get();
        work::RunTasks(
            tasks, workBytes,
            [](void* context, std::uint32_t task) { DitherErrorRows(*static_cast<DitherRun*>(context), task); },
            run.get(), job.sharing);
        break;
    }
    case DITHER_RANDOM:
    case DITHER_MATRIX_RANDOM:
        TableBlackDraws(*run);
        work::RunBands(
            job.height, workBytes, [&](std::uint32_t begin, std::uint32_t end) { DitherRandomRows(*run, begin, end); },
            1, job.sharing);
        break;
    case DITHER_ERROR_1D:
        work::RunBands(
            job.height, workBytes, [&](std::uint32_t begin, std::uint32_t end) { DitherErrorLines(*run, begin, end); },
            1, job.sharing);
        break;
    default:
        break;  // an unknown algorithm leaves every dot white
    }
    // Cancelling after the last row still counts.
    return run->GoOn();
}

}  // namespace

bool DitherPicture(const PictureView& source, const DitherSettings& settings, Picture* dithered,
                   DitherProgress* progress, work::Sharing sharing)
{
    const std::uint32_t width = source.cx;
    const std::uint32_t height = source.cy;
    Picture result;
    if (!MakePicture(width, height, 1, 2, &result))
        return false;
    Picture gray;
    if (!GrayPicture(source, &gray, sharing))
        return false;

    const DitherJob job{gray.bits.data(), gray.rowSize(), result.bits.data(), result.rowSize(), width, height,
                        progress,         sharing};
    if (!RunDither(job, settings))
        return false;

    const std::uint32_t cbImage = result.header.cbImage;
    result.header = gray.header;
    result.header.cBitCount = 1;
    result.header.cclrUsed = 2;
    result.header.cclrImportant = 2;
    result.header.cbImage = cbImage;
    // The 1-bit table of the program: entry 0 white, entry 1 black.
    result.colors[0] = RGB2{255, 255, 255, 0};
    result.colors[1] = RGB2{0, 0, 0, 0};
    *dithered = std::move(result);
    return true;
}
