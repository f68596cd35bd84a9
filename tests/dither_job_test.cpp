// The dithering job on its own thread: what it takes from the parameter
// block, idleSem posted on every outcome, the commands and the exit that
// wait for it, and painting while it runs.
#include <thread>

#include "app/dither_job.h"
#include "shell/display_bitmap.h"
#include "app/edit_commands.h"
#include "app/idle_sem.h"
#include "ops/dither.h"
#include "ops/mirror_rotate.h"
#include "resources/ids.h"
#include "shell/display.h"
#include "tests/ops_fixtures.h"
#include "tests/wiring_fixtures.h"

namespace {

using wiring::WiringTest;

// Waits, without a clock, until some thread has entered WaitEventSem `count` times in all.
void UntilWaitsReach(int count)
{
    while (idleSem.waitsEntered() < count)
        std::this_thread::yield();
}

// Runs DitherThread as the Dither command does: idleSem reset first.
void RunJob(DitherParams* params)
{
    idleSem.Reset();
    std::thread job(DitherThread, params);
    job.join();
}

DitherSettings SettingsOf(const DitherParams& params)
{
    DitherSettings settings;
    settings.algorithm = params.algorithm;
    settings.threshold = params.threshold;
    settings.randomFactor = params.randomFactor;
    settings.destination = params.destination;
    settings.whiteLightGrey = params.whiteLightGrey;
    return settings;
}

TEST_F(WiringTest, JobGivesWhatAnInlineRunGivesAndPostsIdleSem)
{
    OpenColourful(21, 13);
    const struct {
        std::uint16_t algorithm;
        float threshold;
        DitherDestination destination;
        std::int32_t whiteLightGrey;
    } cases[] = {{0, 100.0f, DitherDestination::Screen, 1}, {1, 0.0f, DitherDestination::Printer, 0},
                 {2, 200.0f, DitherDestination::Screen, 0}, {3, 127.5f, DitherDestination::Printer, 1},
                 {4, 0.0f, DitherDestination::Screen, 1},   {5, 0.0f, DitherDestination::Printer, 1}};
    for (const auto& c : cases) {
        OpenThroughDialog(cwd.dir().File("start.bmp").string());
        DitherParams params{client, c.algorithm, c.threshold, 10.0f, c.destination, c.whiteLightGrey};
        const int invalidations = hl().invalidations;
        RunJob(&params);
        idleSem.Wait();  // posted: a second wait does not block
        EXPECT_GT(hl().invalidations, invalidations);
        ASSERT_EQ(Record().picture().header.cBitCount, 1);
        const opsfix::Snapshot threaded = opsfix::TakeSnapshot();

        OpenThroughDialog(cwd.dir().File("start.bmp").string());
        ASSERT_TRUE(DitherImage(client, SettingsOf(params)));
        EXPECT_EQ(opsfix::TakeSnapshot(), threaded) << c.algorithm;
    }
}

TEST_F(WiringTest, JobCommitsOnce)
{
    // The gray picture stays the job's own: the display gets one new bitmap,
    // the 1-bit one, and one repaint for the commit. The progress bar adds
    // one repaint for each new percentage (13 rows: 7, 15, ..., 92, 100) and
    // one when it goes.
    OpenColourful(21, 13);
    const int created = hl().bitmapsCreated;
    const int invalidations = hl().invalidations;
    DitherParams params{client, DITHER_FLOYD_STEINBERG, 127.5f, 10.0f, DitherDestination::Screen, 1};
    RunJob(&params);
    idleSem.Wait();
    EXPECT_EQ(hl().bitmapsCreated, created + 1);
    EXPECT_EQ(hl().invalidations, invalidations + 1 + 13 + 1);
    ASSERT_EQ(hl().bitmaps.size(), 1u);
    EXPECT_EQ(hl().bitmaps.begin()->second.format.cBitCount, 1);
    EXPECT_EQ(hl().bitmaps.begin()->first, CurrentDisplayBitmap().bitmap);
    EXPECT_EQ(Record().picture().header, Record().picture().header);
}

TEST_F(WiringTest, JobPostsIdleSemWhenItFails)
{
    CreateWindow();
    DitherParams params{client, 3, 127.5f, 10.0f, DitherDestination::Printer, 1};
    RunJob(&params);  // no image
    idleSem.Wait();

    const std::string path = cwd.dir().File("big.bmp").string();
    test::WriteFile(path, wiring::ColourfulBmp24(64, 64));
    OpenThroughDialog(path);
    ASSERT_TRUE(Record().loaded());
    const opsfix::Snapshot before = opsfix::TakeSnapshot();
    {
        opsfix::ImageLimitGuard limit(1000);  // no buffer for the gray copy
        RunJob(&params);
    }
    idleSem.Wait();
    EXPECT_EQ(opsfix::TakeSnapshot(), before);
    EXPECT_NE(CurrentDisplayBitmap().bitmap, 0u);
}

TEST_F(WiringTest, DitherCommandCarriesTheDialogsChoicesToTheThread)
{
    // Bottom row gray 0, 127, 128, 255 and more: Constant Threshold 127.5 on
    // the screen gives 1, 1, 0, 0.
    CreateWindow();
    const std::string path = cwd.dir().File("row.bmp").string();
    std::vector<std::uint8_t> bmp = test::WindowsBmp24(8, 1);
    const std::uint8_t levels[8] = {0, 127, 128, 255, 255, 255, 255, 255};
    for (int x = 0; x < 8; ++x)
        for (int i = 0; i < 3; ++i)
            bmp[54 + 3 * x + i] = levels[x];
    test::WriteFile(path, bmp);
    OpenThroughDialog(path);
    Script(DLG_DITHER, {Click(IDC_DITHER_CONSTANT_THRESHOLD), Type(IDC_DITHER_THRESHOLD, "127.5"),
                        Click(IDC_DITHER_TO_SCREEN), Click(IDC_OK)});
    Command(IDM_DITHER);
    idleSem.Wait();
    EXPECT_EQ(ditherParams.destination, DitherDestination::Screen);
    EXPECT_EQ(Record().picture().bits.data()[0], 0xC0);
    EXPECT_EQ(Record().picture().header.cclrUsed, 2u);
    // The two-entry table keeps the program's rule: entry 0 white.
    EXPECT_EQ(Record().picture().colors[0].bRed, 255);
    EXPECT_EQ(Record().picture().colors[1].bRed, 0);

    // The printer's tone table: gray 64 is compared as 127 (black), 65 as 128.
    bmp[54] = bmp[55] = bmp[56] = 64;
    bmp[57] = bmp[58] = bmp[59] = 65;
    test::WriteFile(path, bmp);
    OpenThroughDialog(path);
    Script(DLG_DITHER, {Click(IDC_DITHER_TO_PRINTER), Click(IDC_OK)});
    Command(IDM_DITHER);
    idleSem.Wait();
    EXPECT_EQ(ditherParams.destination, DitherDestination::Printer);
    EXPECT_EQ(Record().picture().bits.data()[0], 0x80);

    // A stored value that is no Destination button (a damaged options file)
    // gets the screen's tones: 64 and 65 both black.
    OpenThroughDialog(path);
    viewerOptions.ditherDestination = 0;
    Script(DLG_DITHER, {Click(IDC_OK)});
    Command(IDM_DITHER);
    idleSem.Wait();
    EXPECT_EQ(ditherParams.destination, DitherDestination::Screen);
    EXPECT_EQ(Record().picture().bits.data()[0], 0xC0);
}

TEST_F(WiringTest, CommandWaitsForARunningJob)
{
    OpenColourful(21, 13);
    std::unique_lock hold(RecordMutex());  // the job stops where it replaces the picture
    Script(DLG_DITHER, {Click(IDC_OK)});
    Command(IDM_DITHER);
    const int waits = idleSem.waitsEntered();
    std::thread pm([&] { Command(IDM_MIRROR_HORIZONTAL); });  // horizontal mirror
    UntilWaitsReach(waits + 1);
    EXPECT_EQ(Record().picture().header.cBitCount, 24);  // neither the job nor the mirror got through
    hold.unlock();
    pm.join();

    // Dithered first, then mirrored.
    ASSERT_EQ(Record().picture().header.cBitCount, 1);
    const opsfix::Snapshot after = opsfix::TakeSnapshot();
    OpenThroughDialog(cwd.dir().File("start.bmp").string());
    ASSERT_TRUE(DitherImage(client, SettingsOf(ditherParams)));
    ASSERT_TRUE(MirrorImage(client, 1));
    EXPECT_EQ(opsfix::TakeSnapshot(), after);
}

TEST_F(WiringTest, ExitWaitsForARunningJob)
{
    OpenColourful(21, 13);
    std::unique_lock hold(RecordMutex());
    Script(DLG_DITHER, {Click(IDC_OK)});
    Command(IDM_DITHER);
    const int waits = idleSem.waitsEntered();
    std::thread closing([&] { pf::DestroyWindow(frame); });
    UntilWaitsReach(waits + 1);
    {
        std::lock_guard lock(headless::Mutex());
        EXPECT_FALSE(hl().destroyed);
    }
    hold.unlock();
    closing.join();
    EXPECT_TRUE(hl().destroyed);
}

TEST_F(WiringTest, PaintingGoesOnWhileTheJobRuns)
{
    OpenColourful(300, 200);
    viewerOptions.ditherAlgorithm = DITHER_FLOYD_STEINBERG;
    Script(DLG_DITHER, {Click(IDC_OK)});
    Command(IDM_DITHER);
    // Paints, the information box and the window-size commands race the
    // job's replacements; each sees a whole display side.
    for (int i = 0; i < 50; ++i) {
        pf::SendMessage(client, pf::WM_PAINT, 0, 0);
        Command(i % 2 ? IDM_WINDOW_100 : IDM_IMAGE_INFO);
    }
    idleSem.Wait();
    pf::SendMessage(client, pf::WM_PAINT, 0, 0);
    std::lock_guard lock(headless::Mutex());
    ASSERT_FALSE(hl().paints.empty());
    ASSERT_EQ(hl().paints.back().draws.size(), 1u);
    EXPECT_EQ(hl().paints.back().draws[0].bitmap, CurrentDisplayBitmap().bitmap);
}

}  // namespace
