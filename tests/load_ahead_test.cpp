// Opening and browsing with decodes on a worker the test holds: a JPEG
// larger than the display shown reduced first, then whole in the same place,
// the record never holding the reduced picture, an edit waiting for the
// whole one; neighbours decoded ahead, reused when their files are as they
// were, decoded again when changed, and given up when the user goes elsewhere.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <thread>

#include "app/browse_command.h"
#include "app/browse_list.h"
#include "app/edit_history.h"
#include "app/file_open.h"
#include "app/load_ahead.h"
#include "app/window_display.h"
#include "export/writers.h"
#include "import/jpeg_scaled.h"
#include "tests/shell_fixtures.h"

namespace {

// Holds the jobs until the test runs them, on its own thread.
class HeldWorker : public LoadWorker {
public:
    void Run(std::function<void()> job) override { jobs.push_back(std::move(job)); }
    bool RunOne()
    {
        if (jobs.empty())
            return false;
        std::function<void()> job = std::move(jobs.front());
        jobs.pop_front();
        job();
        return true;
    }
    void RunAll()
    {
        while (RunOne()) {
        }
    }
    std::deque<std::function<void()>> jobs;
};

// Where a paint put the picture, in device pixels, and from how large a bitmap.
struct Drawn {
    pf::DeviceRect to;
    pf::Rect source;
};

class LoadAhead : public test::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetLoadWorker(&worker);
        CreateWindow();
        viewerOptions.adjustWindowSize = 0;
        hl().screenWidth = 320;
        hl().screenHeight = 240;
        const headless::State& s = hl();
        pf::SetWindowPos(frame, 0, 0, 200 + 2 * s.frameSide, 150 + s.frameBottom + s.frameTop);
    }
    void TearDown() override
    {
        ResetLoadAhead(client);
        SetLoadWorker(nullptr);
        ShellTest::TearDown();
    }

    // A 1280 × 960 JPEG of one grey level.
    std::string WriteJpeg(const std::string& name, std::uint8_t level)
    {
        Picture picture;
        EXPECT_TRUE(MakePicture(1280, 960, 24, 0, &picture));
        for (std::uint32_t y = 0; y < 960; ++y)
            std::fill_n(picture.TopRow(y), 3 * 1280, level);
        const std::string path = cwd.dir().File(name).string();
        EXPECT_EQ(::WriteJpeg(picture.View(), path, 90), 0);
        return path;
    }

    // A small BMP of one grey level.
    std::string WriteBmp(const std::string& name, std::uint32_t side, std::uint8_t level)
    {
        std::vector<std::uint8_t> bytes = test::WindowsBmp24(side, side);
        std::fill(bytes.begin() + 54, bytes.end(), level);
        const std::string path = cwd.dir().File(name).string();
        test::WriteFile(path, bytes);
        return path;
    }

    // Rewrites a file with other pixels but its old size and time: a reader
    // of the file would see the change, a picture held from before does not.
    void RewriteKeepingStamp(const std::string& path, std::uint32_t side, std::uint8_t level)
    {
        const auto time = std::filesystem::last_write_time(path);
        WriteBmp(std::filesystem::path(path).filename().string(), side, level);
        std::filesystem::last_write_time(path, time);
    }

    std::uint8_t ShownLevel() const { return Record().picture().TopRow(0)[0]; }

    void Tick() { pf::SendMessage(client, pf::WM_TIMER, kLoadAheadTimer, 0); }

    Drawn Paint()
    {
        pf::SendMessage(client, pf::WM_PAINT, 0, 0);
        const headless::PaintRecord& paint = hl().paints.back();
        EXPECT_EQ(paint.draws.size(), 1u);
        if (paint.draws.empty())
            return {};
        const headless::DrawRecord& draw = paint.draws.back();
        if (draw.part)
            return {draw.device, draw.source};
        const DisplayBitmap& shown = CurrentDisplayBitmap();
        return {{double(draw.to.left), double(draw.to.bottom), double(draw.to.right), double(draw.to.top)},
                {0, 0, int(shown.bitmapWidth), int(shown.bitmapHeight)}};
    }

    HeldWorker worker;
};

TEST_F(LoadAhead, ALargeJpegShowsReducedFirstThenWholeInTheSamePlace)
{
    const std::string path = WriteJpeg("large.jpg", 0x60);
    ASSERT_EQ(OpenFileQuietly(client, path, true), 1);
    EXPECT_TRUE(PendingOpen());
    EXPECT_FALSE(Record().loaded());
    EXPECT_EQ(Record().fileName(), path);

    ASSERT_TRUE(worker.RunOne());  // the reduced decode
    Tick();
    std::uint32_t boxWidth = 0;
    std::uint32_t boxHeight = 0;
    ReducedDisplayBox(client, &boxWidth, &boxHeight);
    const unsigned denominator = ReducedJpegDenominator(1280, 960, boxWidth, boxHeight);
    ASSERT_GT(denominator, 1u);
    {
        const DisplayBitmap& shown = CurrentDisplayBitmap();
        EXPECT_TRUE(shown.reduced);
        EXPECT_EQ(shown.cx, 1280u);
        EXPECT_EQ(shown.cy, 960u);
        EXPECT_EQ(shown.bitmapWidth, 1280u / denominator);
        EXPECT_EQ(shown.bitmapHeight, 960u / denominator);
    }
    // The record never holds the reduced picture: nothing until the whole one.
    EXPECT_FALSE(Record().loaded());
    EXPECT_FALSE(Record().picture());
    const Drawn reduced = Paint();
    EXPECT_EQ(reduced.source.right - reduced.source.left, int(1280 / denominator));
    const pf::Bitmap reducedBitmap = CurrentDisplayBitmap().bitmap;

    ASSERT_TRUE(worker.RunOne());  // the full decode
    Tick();
    EXPECT_FALSE(PendingOpen());
    ASSERT_TRUE(Record().loaded());
    EXPECT_EQ(Record().picture().width(), 1280u);
    EXPECT_EQ(Record().picture().height(), 960u);
    EXPECT_NEAR(ShownLevel(), 0x60, 2);
    // The display's bitmap is made anew from the record's picture.
    EXPECT_FALSE(CurrentDisplayBitmap().reduced);
    EXPECT_NE(CurrentDisplayBitmap().bitmap, reducedBitmap);
    const Drawn whole = Paint();
    // The same rectangle of the screen: no jump when the whole picture comes.
    EXPECT_DOUBLE_EQ(whole.to.left, reduced.to.left);
    EXPECT_DOUBLE_EQ(whole.to.bottom, reduced.to.bottom);
    EXPECT_DOUBLE_EQ(whole.to.right, reduced.to.right);
    EXPECT_DOUBLE_EQ(whole.to.top, reduced.to.top);
}

TEST_F(LoadAhead, AnEditDuringTheFullDecodeWaitsForTheWholePicture)
{
    const std::string path = WriteJpeg("large.jpg", 0x60);
    ASSERT_EQ(OpenFileQuietly(client, path, true), 1);
    ASSERT_TRUE(worker.RunOne());
    Tick();
    ASSERT_TRUE(CurrentDisplayBitmap().reduced);

    std::thread edit([this] { Command(IDM_ROTATE_RIGHT); });
    while (PendingWaitsEntered() == 0)
        std::this_thread::yield();
    EXPECT_FALSE(Record().loaded());
    EXPECT_EQ(hl().pointer, pf::PointerShape::Wait);
    ASSERT_TRUE(worker.RunOne());  // the full decode ends the wait
    edit.join();

    ASSERT_TRUE(Record().loaded());
    EXPECT_EQ(ProgramEditHistory().undoSteps(), 1u);
    // Turned: the whole picture's size, not the reduced one's.
    EXPECT_EQ(Record().picture().width(), 960u);
    EXPECT_EQ(Record().picture().height(), 1280u);
    EXPECT_EQ(hl().pointer, pf::PointerShape::Arrow);
}

TEST_F(LoadAhead, OtherFormatsLoadWholeAtOnce)
{
    const std::string path = WriteBmp("b.bmp", 600, 0x40);
    ASSERT_EQ(OpenFileQuietly(client, path, true), 1);
    EXPECT_FALSE(PendingOpen());
    EXPECT_TRUE(Record().loaded());
    EXPECT_FALSE(CurrentDisplayBitmap().reduced);
}

TEST_F(LoadAhead, NeighboursAreReusedKeptAndDecodedAgainWhenChanged)
{
    const std::string a = WriteBmp("a.bmp", 10, 0x10);
    const std::string b = WriteBmp("b.bmp", 20, 0x20);
    const std::string c = WriteBmp("c.bmp", 30, 0x30);
    WriteBmp("d.bmp", 40, 0x40);
    ASSERT_EQ(OpenFileQuietly(client, b, true), 1);
    EXPECT_EQ(PathsHeldAhead(), (std::vector<std::string>{c, a}));
    worker.RunAll();

    // c as decoded ahead, not as its file now is.
    RewriteKeepingStamp(c, 30, 0x33);
    BrowseFolder(client, BrowseStep::Next);
    ASSERT_TRUE(Record().loaded());
    EXPECT_EQ(Record().fileName(), c);
    EXPECT_EQ(ShownLevel(), 0x30);
    EXPECT_EQ(worker.jobs.size(), 1u);  // d only: b was kept as c's previous
    EXPECT_EQ(PathsHeldAhead(), (std::vector<std::string>{b, cwd.dir().File("d.bmp").string()}));

    // Back at once to b as it was shown, without decoding it again.
    RewriteKeepingStamp(b, 20, 0x22);
    BrowseFolder(client, BrowseStep::Previous);
    EXPECT_EQ(Record().fileName(), b);
    EXPECT_EQ(ShownLevel(), 0x20);

    // a, decoded ahead again as b's previous, changed on disk since: read again.
    EXPECT_EQ(PathsHeldAhead(), (std::vector<std::string>{c, a}));
    worker.RunAll();
    WriteBmp("a.bmp", 12, 0x11);
    BrowseFolder(client, BrowseStep::Previous);
    EXPECT_EQ(Record().fileName(), a);
    EXPECT_EQ(Record().picture().width(), 12u);
    EXPECT_EQ(ShownLevel(), 0x11);
}

TEST_F(LoadAhead, ABrowseElsewhereCancelsTheWorkInProgress)
{
    const std::string a = WriteBmp("a.bmp", 10, 0x10);
    const std::string b = WriteBmp("b.bmp", 20, 0x20);
    const std::string c = WriteBmp("c.bmp", 30, 0x30);
    ASSERT_EQ(OpenFileQuietly(client, b, true), 1);
    ASSERT_EQ(worker.jobs.size(), 2u);

    std::filesystem::create_directory(cwd.dir().File("other"));
    const std::string alone = (cwd.dir().path() / "other" / "x.bmp").string();
    test::WriteFile(alone, test::WindowsBmp24(8, 8));
    ASSERT_EQ(OpenFileQuietly(client, alone, true), 1);
    EXPECT_TRUE(PathsHeldAhead().empty());
    worker.RunAll();  // the cancelled decodes end without a picture
    EXPECT_TRUE(PathsHeldAhead().empty());
    EXPECT_EQ(Record().fileName(), alone);
}

TEST_F(LoadAhead, ABrowseDuringAPendingOpenGivesItUp)
{
    const std::string first = WriteJpeg("a.jpg", 0x20);
    const std::string second = WriteJpeg("b.jpg", 0x70);
    ASSERT_EQ(OpenFileQuietly(client, first, true), 1);
    ASSERT_TRUE(PendingOpen());
    BrowseFolder(client, BrowseStep::Next);
    EXPECT_EQ(Record().fileName(), second);
    worker.RunAll();  // the first file's decode, cancelled, and the second's
    Tick();
    ASSERT_TRUE(Record().loaded());
    EXPECT_EQ(Record().fileName(), second);
    EXPECT_NEAR(ShownLevel(), 0x70, 2);
}

}  // namespace
