// Following and stopping a dithering run: the kernel's progress hook, the
// job's cancel path (Esc), and the progress bar the window paints meanwhile.
#include <cstring>
#include <mutex>
#include <thread>

#include "app/dither_job.h"
#include "shell/display_bitmap.h"
#include "app/idle_sem.h"
#include "ops/dither.h"
#include "resources/ids.h"
#include "resources/resources.h"
#include "shell/commands.h"
#include "shell/display.h"
#include "tests/ops_fixtures.h"
#include "tests/progress_counter.h"
#include "tests/wiring_fixtures.h"

namespace {

using wiring::WiringTest;

std::vector<std::uint8_t> BitsOf(const Picture& picture)
{
    // Copies cbImage bytes, padding included, so two results compare as complete pixel data.
    return std::vector<std::uint8_t>(picture.bits.data(), picture.bits.data() + picture.header.cbImage);
}

// A width × height 8-bit gray ramp, different on every row.
Picture GrayRamp(std::uint32_t width, std::uint32_t height)
{
    Picture picture;
    // Creates an 8-bit picture with 256 colours. The table is then set to gray i at entry i, so
    // each byte is its own gray level.
    EXPECT_TRUE(MakePicture(width, height, 8, 256, &picture));
    for (int i = 0; i < 256; ++i)
        picture.colors[i] = RGB2{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0};
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            picture.bits.data()[y * picture.rowSize() + x] = static_cast<std::uint8_t>((x * 7 + y * 3) & 0xFF);
    return picture;
}

// Runs the kernel directly, with no window or thread. Each of the six algorithms runs twice, once
// without a hook and once with one. Both outputs must match exactly, so watching a run never
// changes its dots.
TEST(DitherProgressKernel, ReachesHundredAndChangesNothing)
{
    const Picture source = GrayRamp(37, 150);
    for (std::uint16_t algorithm = 0; algorithm <= 5; ++algorithm) {
        SCOPED_TRACE(algorithm);
        DitherSettings settings;
        settings.algorithm = algorithm;
        Picture plain;
        ASSERT_TRUE(DitherPicture(source.View(), settings, &plain));

        // The hook is a plain function plus a context pointer. The counter reaches the progress
        // block through its own pointer to follow the percentage.
        DitherProgress progress;
        test::ProgressCounter counter;
        counter.progress = &progress;
        progress.changed = test::CountProgress;
        progress.context = &counter;
        Picture followed;
        ASSERT_TRUE(DitherPicture(source.View(), settings, &followed, &progress));
        EXPECT_EQ(progress.percent.load(), 100);
        // 150 rows step through every percentage: 1 to 100, each once, rising.
        EXPECT_EQ(counter.calls, 100);
        EXPECT_TRUE(counter.rising);
        EXPECT_EQ(BitsOf(followed), BitsOf(plain));
        // The headers are compared as raw bytes, so every field, including ones the test never
        // names, must match.
        EXPECT_EQ(0, std::memcmp(&followed.header, &plain.header, sizeof plain.header));
    }
}

// Each stop point must make DitherPicture return false and leave the caller's picture as it was.
// This holds even for the case expected to stop at 100, after the last row.
TEST(DitherProgressKernel, CancelStopsTheRunAndLeavesTheOutputAlone)
{
    const Picture source = GrayRamp(40, 200);
    struct Case {
        const char* name;
        bool cancelBefore;
        int cancelAt;
        int percentAfter;  // where the run stopped
    };
    // With cancelBefore set, the run never starts a row and percent stays 0.
    for (const Case c : {Case{"before the first row", true, 101, 0}, Case{"half way", false, 50, 50},
                         Case{"after the last row", false, 100, 100}}) {
        for (std::uint16_t algorithm : {DITHER_CONSTANT_THRESHOLD, DITHER_FLOYD_STEINBERG}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(algorithm));
            DitherSettings settings;
            settings.algorithm = algorithm;
            DitherProgress progress;
            progress.cancel = c.cancelBefore;
            test::ProgressCounter counter;
            counter.progress = &progress;
            counter.cancelAt = c.cancelAt;
            progress.changed = test::CountProgress;
            progress.context = &counter;
            // A 3x2 picture differs from the 40x200 source in size as well as content, so any
            // write into it would show.
            Picture untouched = GrayRamp(3, 2);  // what the caller held stays
            const std::vector<std::uint8_t> before = BitsOf(untouched);
            EXPECT_FALSE(DitherPicture(source.View(), settings, &untouched, &progress));
            EXPECT_EQ(BitsOf(untouched), before);
            EXPECT_EQ(untouched.header.cx, 3u);
            EXPECT_EQ(progress.percent.load(), c.percentAfter);
        }
    }
}

// Starts DitherThread as the Dither command does, but with the platform
// state locked, so the job stops at its wait pointer before the first row;
// returns the lock for the test to release.
std::unique_lock<std::mutex> StartBlockedJob(DitherParams* params, std::thread* job)
{
    // The lock is taken before the thread starts, so the job cannot get past the point where it
    // needs the platform state. The lock is returned by move and released when the caller's scope
    // ends.
    std::unique_lock<std::mutex> lock(headless::Mutex());
    // Sets up the same state a real Dither command would: percent at 0, no pending cancel, a
    // running job and a reset idleSem.
    ditherProgress.percent = 0;
    ditherProgress.cancel = false;
    ditherRunning = true;
    idleSem.Reset();
    *job = std::thread(DitherThread, params);
    return lock;
}

TEST_F(WiringTest, EscCancelsTheJobAndLeavesTheImageExactly)
{
    // The snapshot, display bitmap and created-bitmap count are recorded so a cancelled run can be
    // shown to have changed none of them.
    OpenColourful(64, 48);
    const opsfix::Snapshot before = opsfix::TakeSnapshot();
    const pf::Bitmap bitmap = CurrentDisplayBitmap().bitmap;
    const int created = hl().bitmapsCreated;
    DitherParams params{client, DITHER_FLOYD_STEINBERG, 127.5f, 10.0f, DitherDestination::Screen, 1};

    // Esc is a key of its own, and the command never waits for the job.
    const ::Command* cancel = FindCommand(CMD_CANCEL_DITHER);
    ASSERT_NE(cancel, nullptr);
    // The test calls this command while holding the lock the job is stuck on. If the command
    // waited for the job, it would never return.
    EXPECT_EQ(cancel->wait, CommandWait::No);
    bool keyed = false;
    // Looks for an accelerator that is plain Esc, with no modifiers, mapped to the cancel command.
    for (const res::Accelerator& key : res::Accelerators())
        keyed = keyed || (key.kind == res::KeyKind::Virtual && key.key == res::VK_ESC && key.modifiers == 0 &&
                          key.command == CMD_CANCEL_DITHER);
    EXPECT_TRUE(keyed);

    // The thread object lives outside the block so the lock is released before join. Joining while
    // still holding the lock would wait on a job that cannot move.
    std::thread job;
    {
        std::unique_lock<std::mutex> lock = StartBlockedJob(&params, &job);
        cancel->run(client);  // while the job runs: it cannot have passed its first row
        EXPECT_TRUE(ditherProgress.cancel.load());
    }
    job.join();
    idleSem.Wait();  // posted: does not block
    EXPECT_FALSE(ditherRunning.load());
    EXPECT_EQ(opsfix::TakeSnapshot(), before);
    EXPECT_EQ(CurrentDisplayBitmap().bitmap, bitmap);
    EXPECT_EQ(hl().bitmapsCreated, created);
    // After the cancel, the pointer must be back to the arrow, just as the job's state must be
    // back to not running.
    EXPECT_EQ(hl().pointer, pf::PointerShape::Arrow);

    // The next run is not cancelled by the last one's Esc.
    Script(DLG_DITHER, {Click(IDC_OK)});
    // Running Dither again clears the earlier cancel, so this run finishes with a 1-bit picture at
    // 100.
    Command(IDM_DITHER);
    idleSem.Wait();
    EXPECT_EQ(Record().picture().header.cBitCount, 1);
    EXPECT_EQ(ditherProgress.percent.load(), 100);
}

TEST_F(WiringTest, EscWithoutAJobDoesNothing)
{
    OpenColourful(16, 16);
    const opsfix::Snapshot before = opsfix::TakeSnapshot();
    // With no job running, Esc leaves the cancel flag false, so it cannot stop a later job.
    Command(CMD_CANCEL_DITHER);
    EXPECT_FALSE(ditherProgress.cancel.load());
    EXPECT_EQ(opsfix::TakeSnapshot(), before);
    // And a job started afterwards runs to the end.
    Script(DLG_DITHER, {Click(IDC_OK)});
    Command(IDM_DITHER);
    idleSem.Wait();
    EXPECT_EQ(Record().picture().header.cBitCount, 1);
}

TEST_F(WiringTest, JobProgressReachesHundredAndTheBarGoes)
{
    OpenColourful(50, 120);
    const int invalidations = hl().invalidations;
    Script(DLG_DITHER, {Click(IDC_OK)});
    Command(IDM_DITHER);
    idleSem.Wait();
    EXPECT_EQ(ditherProgress.percent.load(), 100);
    EXPECT_FALSE(ditherRunning.load());
    // A repaint for each new percentage at least.
    EXPECT_GE(hl().invalidations, invalidations + 100);
    pf::SendMessage(client, pf::WM_PAINT, 0, 0);
    std::lock_guard lock(headless::Mutex());
    // Once the job is over, a paint draws the picture with no fills, which means no bar.
    EXPECT_TRUE(hl().paints.back().fills.empty());
}

TEST_F(WiringTest, PaintShowsTheBarWhileAJobRuns)
{
    OpenColourful(40, 30);
    const pf::Rect rect = pf::QueryWindowRect(client);
    for (int percent : {0, 37, 100}) {
        SCOPED_TRACE(percent);
        // The flag and percentage are set by hand, with no job, and cleared straight after the
        // paint. This lets the bar be checked at chosen values.
        ditherRunning = true;
        ditherProgress.percent = percent;
        pf::SendMessage(client, pf::WM_PAINT, 0, 0);
        ditherRunning = false;
        // The expected bar is computed from the client rectangle's right and top, the same size
        // values the paint is checked against.
        const ProgressBar bar = PlaceProgressBar(rect.right, rect.top, percent);
        std::lock_guard lock(headless::Mutex());
        const headless::PaintRecord& paint = hl().paints.back();
        ASSERT_EQ(paint.draws.size(), 1u);  // the picture, under the bar
        // The frame and track are always filled. The done part is filled only when percent > 0, so
        // 0 gives 2 fills and any other value gives 3.
        ASSERT_EQ(paint.fills.size(), percent == 0 ? 2u : 3u);
        EXPECT_EQ(paint.fills[0].color, PROGRESS_FRAME);
        EXPECT_EQ(paint.fills[1].color, PROGRESS_TRACK);
        EXPECT_EQ(paint.fills[1].rect.left, bar.track.left);
        EXPECT_EQ(paint.fills[1].rect.right, bar.track.right);
        if (percent > 0) {
            EXPECT_EQ(paint.fills[2].color, PROGRESS_DONE);
            EXPECT_EQ(paint.fills[2].rect.right, bar.done.right);
        }
    }
}

TEST(ProgressBarPlacement, DoneGrowsWithThePercentageInsideTheTrack)
{
    // The sizes range down to 1x1, so the rules must hold even where the bar has almost no room.
    for (const auto& [width, height] : {std::pair{400, 300}, std::pair{30, 20}, std::pair{1, 1}}) {
        SCOPED_TRACE(width);
        const ProgressBar empty = PlaceProgressBar(width, height, 0);
        const ProgressBar half = PlaceProgressBar(width, height, 50);
        const ProgressBar full = PlaceProgressBar(width, height, 100);
        EXPECT_EQ(empty.done.right, empty.track.left);
        EXPECT_EQ(full.done.right, full.track.right);
        EXPECT_GT(half.done.right, half.track.left);
        EXPECT_LT(half.done.right, half.track.right);
        EXPECT_LT(full.frame.left, full.track.left);
        // The frame's top is greater than the track's, so the frame encloses the track on that
        // side as well as on the left.
        EXPECT_GT(full.frame.top, full.track.top);
        // Percentages outside 0 to 100 are clamped: 250 places the bar like 100, and -5 places it
        // like 0.
        EXPECT_EQ(PlaceProgressBar(width, height, 250).done.right, full.done.right);
        EXPECT_EQ(PlaceProgressBar(width, height, -5).done.right, empty.done.right);
    }
    const ProgressBar wide = PlaceProgressBar(600, 400, 10);
    // At 600 wide, the frame is 400 wide and its edges sum to 600, so it runs from 100 to 500.
    EXPECT_EQ(wide.frame.left + wide.frame.right, 600);  // centred
    EXPECT_EQ(wide.frame.right - wide.frame.left, 400);  // two thirds of the width
}

}  // namespace
