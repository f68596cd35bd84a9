// An animated GIF playing in the headless window, on a clock the test sets:
// each frame shows when its delay has passed, the loop count ends the play
// on the last frame, Space pauses, an edit stops the playback and undoing it
// plays again, and a browse stops it at once.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/animation_player.h"
#include "app/edit_history.h"
#include "import/decoders.h"
#include "tests/animation_fixtures.h"
#include "tests/headless/headless_output.h"
#include "resources/ids.h"
#include "tests/shell_fixtures.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint64_t fakeNow = 0;
std::uint64_t FakeClock()
{
    return fakeNow;
}

// A GIF89a of 2 x 1 whose frames fill the screen, one colour each (0 red,
// 1 green, 2 blue, 3 white), with their delays in hundredths.
Bytes FullFrameGif(const std::vector<std::pair<std::uint8_t, std::uint16_t>>& frames,
                   std::optional<std::uint16_t> loops)
{
    Bytes b = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x81, 0, 0};
    b.insert(b.end(), {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
    if (loops) {
        b.insert(b.end(), {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1});
        b.push_back(static_cast<std::uint8_t>(*loops & 0xFF));
        b.push_back(static_cast<std::uint8_t>(*loops >> 8));
        b.push_back(0);
    }
    for (const auto& [index, delay] : frames) {
        b.insert(b.end(), {0x21, 0xF9, 4, 0});
        b.push_back(static_cast<std::uint8_t>(delay & 0xFF));
        b.push_back(static_cast<std::uint8_t>(delay >> 8));
        b.insert(b.end(), {0, 0});
        b.insert(b.end(), {0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0, 2});
        // Clear, two literals, end: codes of three bits, low bits first.
        const int codes[] = {4, index, index, 5};
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= static_cast<std::uint32_t>(codes[i]) << (3 * i);
        b.insert(b.end(), {2, static_cast<std::uint8_t>(bits & 0xFF), static_cast<std::uint8_t>(bits >> 8), 0});
    }
    b.push_back(0x3B);
    return b;
}

// One image of a GIF placed on its screen: every pixel the colour `index`, shown for `delay` hundredths.
struct PlacedImage {
    std::uint8_t index;
    std::uint16_t delay;
    std::uint16_t left, top, width, height;
};

// A GIF89a of the given screen that plays for ever, colours as FullFrameGif's.
// Each pixel is coded as a clear code and a literal, so the codes stay three
// bits long whatever the image's size.
Bytes PlacedImagesGif(std::uint16_t screenWidth, std::uint16_t screenHeight, const std::vector<PlacedImage>& images)
{
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    const auto put16 = [&b](std::uint16_t value) {
        b.push_back(static_cast<std::uint8_t>(value & 0xFF));
        b.push_back(static_cast<std::uint8_t>(value >> 8));
    };
    put16(screenWidth);
    put16(screenHeight);
    b.insert(b.end(), {0x81, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
    b.insert(b.end(), {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0});
    for (const PlacedImage& image : images) {
        b.insert(b.end(), {0x21, 0xF9, 4, 0});
        put16(image.delay);
        b.insert(b.end(), {0, 0, 0x2C});
        for (std::uint16_t value : {image.left, image.top, image.width, image.height})
            put16(value);
        b.insert(b.end(), {0, 2});
        Bytes data;
        std::uint32_t bits = 0;
        int held = 0;
        const auto code = [&](std::uint32_t value) {
            bits |= value << held;
            for (held += 3; held >= 8; held -= 8, bits >>= 8)
                data.push_back(static_cast<std::uint8_t>(bits & 0xFF));
        };
        for (int pixel = 0; pixel < image.width * image.height; ++pixel) {
            code(4);
            code(image.index);
        }
        code(5);
        if (held > 0)
            data.push_back(static_cast<std::uint8_t>(bits & 0xFF));
        for (std::size_t at = 0; at < data.size(); at += 255) {
            const std::size_t count = std::min<std::size_t>(255, data.size() - at);
            b.push_back(static_cast<std::uint8_t>(count));
            b.insert(b.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                     data.begin() + static_cast<std::ptrdiff_t>(at + count));
        }
        b.push_back(0);
    }
    b.push_back(0x3B);
    return b;
}

class AnimationTest : public test::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        hl().keepBitmapPixels = true;
        fakeNow = 1000;
        SetAnimationClock(FakeClock);
    }
    void TearDown() override
    {
        StopAnimation(client);
        SetAnimationClock(nullptr);
        ShellTest::TearDown();
    }
    std::string Open(const std::string& name, const Bytes& bytes)
    {
        const std::string path = cwd.dir().File(name).string();
        test::WriteFile(path, bytes);
        if (!frame)
            CreateWindow();
        OpenThroughDialog(path);
        return path;
    }
    // Lets `ms` pass and delivers the timer's tick, the worker's next frame ready.
    void Pass(std::uint64_t ms)
    {
        fakeNow += ms;
        AnimationWaitAhead();
        pf::SendMessage(client, pf::WM_TIMER, kAnimationTimer, 0);
    }
    // The colour shown, as a letter: the frame's bitmap, or the record's picture.
    char Shown()
    {
        const pf::Bitmap bitmap = AnimationFrameBitmap();
        if (!bitmap)
            return 'r';  // the record: its first frame, as loaded
        const headless::BitmapRecord& record = hl().bitmaps.at(bitmap);
        const std::uint8_t* p = record.bits.data();  // blue, green, red
        if (p[2] == 255 && p[1] == 0 && p[0] == 0)
            return 'R';
        if (p[1] == 255 && p[0] == 0 && p[2] == 0)
            return 'G';
        if (p[0] == 255 && p[1] == 0 && p[2] == 0)
            return 'B';
        return '?';
    }
    // The frame bitmap's pixel (x, y from the top left) as a letter, '-' for the neutral background.
    char FramePixel(std::uint32_t x, std::uint32_t y)
    {
        const AnimationFrame frame = ShownAnimationFrame();
        const headless::BitmapRecord& record = hl().bitmaps.at(frame.bitmap);
        const std::size_t rowBytes = (std::size_t{frame.width} * 3 + 3) / 4 * 4;
        const std::uint8_t* p = record.bits.data() + (frame.height - 1 - y) * rowBytes + 3 * std::size_t{x};
        if (p[0] == 0xC0 && p[1] == 0xC0 && p[2] == 0xC0)
            return '-';
        if (p[2] == 255 && p[1] == 0 && p[0] == 0)
            return 'R';
        if (p[1] == 255 && p[0] == 0)
            return 'G';
        return '?';
    }
    // The whole frame, row by row from the top.
    std::string FramePixels()
    {
        const AnimationFrame frame = ShownAnimationFrame();
        std::string rows;
        for (std::uint32_t y = 0; y < frame.height; ++y) {
            for (std::uint32_t x = 0; x < frame.width; ++x)
                rows += FramePixel(x, y);
            rows += '/';
        }
        return rows;
    }
    std::optional<std::uint32_t> Timer() const
    {
        const auto found = headless::Current().timers.find(kAnimationTimer);
        if (found == headless::Current().timers.end())
            return std::nullopt;
        return found->second;
    }
};

TEST_F(AnimationTest, FramesFollowTheirDelaysAndThePlayEndsOnTheLastFrame)
{
    // Delays of 1 and 0 hundredths are shown for 100 ms; no loop count: once.
    Open("three.gif", FullFrameGif({{0, 1}, {1, 20}, {2, 0}}, std::nullopt));
    ASSERT_TRUE(AnimationActive());
    EXPECT_EQ(Shown(), 'r');  // the first frame is the record's, exactly as loaded
    EXPECT_EQ(Timer(), std::optional<std::uint32_t>(100));

    Pass(99);  // early: nothing yet
    EXPECT_EQ(AnimationFramesShown(), 0u);
    EXPECT_EQ(Timer(), std::optional<std::uint32_t>(1));
    Pass(1);
    EXPECT_EQ(AnimationFramesShown(), 1u);
    EXPECT_EQ(Shown(), 'G');
    EXPECT_EQ(Timer(), std::optional<std::uint32_t>(200));
    Pass(200);
    EXPECT_EQ(Shown(), 'B');
    EXPECT_FALSE(Timer());  // the last frame stays
    Pass(5000);
    EXPECT_EQ(Shown(), 'B');
    EXPECT_EQ(AnimationFramesShown(), 2u);
}

TEST_F(AnimationTest, ALoopCountPlaysTheFramesOnceMoreThanItSays)
{
    Open("loop.gif", FullFrameGif({{0, 10}, {1, 10}}, 1));
    std::string seen;
    for (int i = 0; i < 6; ++i) {
        Pass(100);
        seen += Shown();
    }
    // Red (the record) and green, twice; then green stays.
    EXPECT_EQ(seen, "GRGGGG");
    EXPECT_EQ(AnimationFramesShown(), 3u);
    EXPECT_FALSE(Timer());
}

TEST_F(AnimationTest, SpacePausesAndResumesWhereItWas)
{
    Open("forever.gif", FullFrameGif({{0, 10}, {1, 10}, {2, 10}}, 0));
    Pass(100);
    EXPECT_EQ(Shown(), 'G');
    Command(CMD_TOGGLE_PLAYBACK);
    EXPECT_TRUE(AnimationPaused());
    EXPECT_FALSE(Timer());
    Pass(10000);  // a tick on its way changes nothing
    EXPECT_EQ(Shown(), 'G');
    Command(CMD_TOGGLE_PLAYBACK);
    EXPECT_FALSE(AnimationPaused());
    Pass(0);
    EXPECT_EQ(Shown(), 'G');  // the time paused does not count
    Pass(100);
    EXPECT_EQ(Shown(), 'B');
}

TEST_F(AnimationTest, AnEditStopsThePlaybackAndUndoingItPlaysAgain)
{
    Open("edit.gif", FullFrameGif({{0, 10}, {1, 10}, {2, 10}}, 0));
    Pass(100);
    EXPECT_EQ(Shown(), 'G');
    const std::uint32_t firstWidth = Record().picture().header.cx;

    Command(IDM_INVERT);  // acts on the record's first frame
    EXPECT_EQ(Shown(), 'r');
    EXPECT_EQ(Record().picture().header.cx, firstWidth);
    Pass(100);
    EXPECT_EQ(Shown(), 'r');  // stopped: the edited first frame shows
    Pass(100);
    EXPECT_EQ(Shown(), 'r');

    Command(IDM_UNDO);
    Pass(1);  // it plays again, from the start
    EXPECT_EQ(AnimationFramesShown(), 0u);
    Pass(100);
    EXPECT_EQ(Shown(), 'G');
}

TEST_F(AnimationTest, CopyAndSaveAsTakeTheFirstFrameWhateverShows)
{
    Open("copy.gif", FullFrameGif({{0, 10}, {1, 10}, {2, 10}}, 0));
    Pass(100);
    ASSERT_EQ(Shown(), 'G');

    headless::ResetOutput();
    Command(IDM_COPY);
    const pf::Bitmap copied = headless::Output().clipboardBitmap;
    ASSERT_NE(copied, 0u);
    const headless::BitmapRecord& record = hl().bitmaps.at(copied);
    ASSERT_EQ(record.format.cBitCount, 8u);  // the record's 8-bit first image, not a 24-bit frame
    EXPECT_EQ(record.info.colors.at(record.bits.at(0)), (RGB2{0, 0, 255, 0}));  // red

    const std::string saved = cwd.dir().File("first.bmp").string();
    hl().fileDialogAnswers.push_back({true, true, saved});
    Command(IDM_SAVE_WIN_BMP);
    const Bytes written = test::ReadFile(saved);
    const DecodeResult first = DecodeWindowsBmp(ByteSpan(written));
    ASSERT_TRUE(first.ok()) << first.reason;
    EXPECT_EQ(first.picture.colors.at(first.picture.TopRow(0)[0]), (RGB2{0, 0, 255, 0}));
    EXPECT_TRUE(AnimationActive());  // neither stops the play
    Pass(100);
    EXPECT_EQ(Shown(), 'B');
}

TEST_F(AnimationTest, AnimatedWebPJpegXlAndAvifPlayTheSameWay)
{
    const std::string gif = cwd.dir().File("source.gif").string();
    test::WriteFile(gif, FullFrameGif({{0, 10}, {1, 20}, {2, 10}}, 1));
    struct Case {
        const char* format;
        const char* formatName;
        const char* seen;  // after 100, 200, 100, 100, 200 and 100 ms
        bool ends;
    };
    const Case cases[] = {
        // gif2webp writes the GIF's loop count plus one, the WebP's plays in
        // all: red, green, blue twice, then blue stays.
        {"webp", "WebP", "GBRGBB", true},
        // cjxl and avifenc write no loop count: the play goes round for ever,
        // on to the third play's red.
        {"jxl", "JPEG XL", "GBRGBR", false},
        {"avif", "AVIF", "GBRGBR", false},
    };
    CreateWindow();
    for (const Case& c : cases) {
        const std::string animation = cwd.dir().File(std::string("anim.") + c.format).string();
        if (!test::EncodeAnimation(c.format, gif, {100, 200, 100}, animation)) {
            ADD_FAILURE() << c.format << ": its tool could not write the animation";
            continue;
        }
        OpenThroughDialog(animation);
        ASSERT_EQ(Record().formatName(), c.formatName);
        ASSERT_TRUE(AnimationActive()) << c.format;
        EXPECT_EQ(Shown(), 'r') << c.format;
        EXPECT_EQ(Timer(), std::optional<std::uint32_t>(100)) << c.format;
        std::string seen;
        for (std::uint64_t ms : {100, 200, 100, 100, 200, 100}) {
            Pass(ms);
            seen += Shown();
        }
        EXPECT_EQ(seen, c.seen) << c.format;
        EXPECT_EQ(Timer().has_value(), !c.ends) << c.format;
        // The record holds the first frame, whatever shows.
        EXPECT_EQ(Record().picture().bitCount(), 24u) << c.format;
        const std::uint8_t* first = Record().picture().TopRow(0);
        EXPECT_TRUE(first[2] == 255 && first[1] == 0 && first[0] == 0) << c.format;
    }
}

TEST_F(AnimationTest, ABrowseStopsItAtOnce)
{
    Open("a.gif", FullFrameGif({{0, 10}, {1, 10}}, 0));
    test::WriteFile(cwd.dir().File("b.bmp"), test::WindowsBmp24(3, 3));
    Pass(100);
    EXPECT_EQ(Shown(), 'G');
    Command(CMD_NEXT_PICTURE);
    EXPECT_FALSE(AnimationActive());
    EXPECT_FALSE(Timer());
    EXPECT_EQ(AnimationFrameBitmap(), 0u);
    EXPECT_EQ(Record().fileName(), cwd.dir().File("b.bmp").string());

    // A single image never plays.
    Open("still.gif", FullFrameGif({{0, 10}}, 0));
    EXPECT_FALSE(AnimationActive());
}

TEST_F(AnimationTest, AGifWhoseFirstImageIsSmallerThanItsScreenPlaysOnTheWholeScreen)
{
    // A 3 x 2 screen: a red pixel at (1, 1) first, then a green 2 x 1 at the top left left over it.
    Open("small.gif", PlacedImagesGif(3, 2, {{0, 10, 1, 1, 1, 1}, {1, 10, 0, 0, 2, 1}}));
    ASSERT_TRUE(AnimationActive());
    EXPECT_EQ(Shown(), 'r');  // the first image alone, exactly as loaded
    EXPECT_EQ(Record().picture().width(), 1u);
    EXPECT_EQ(Record().picture().height(), 1u);

    Pass(100);
    ASSERT_EQ(AnimationFramesShown(), 1u);
    EXPECT_EQ(ShownAnimationFrame().width, 3u);
    EXPECT_EQ(ShownAnimationFrame().height, 2u);
    EXPECT_EQ(FramePixels(), "GG-/-R-/");
    // The display draws the whole canvas.
    pf::SendMessage(client, pf::WM_PAINT, 0, 0);
    ASSERT_FALSE(hl().paints.empty());
    ASSERT_FALSE(hl().paints.back().draws.empty());
    EXPECT_EQ(hl().paints.back().draws.back().bitmap, ShownAnimationFrame().bitmap);

    Pass(100);  // the second play starts afresh: the first image on a clear screen
    EXPECT_EQ(AnimationFramesShown(), 2u);
    EXPECT_EQ(FramePixels(), "---/-R-/");
    EXPECT_EQ(Record().picture().width(), 1u);  // the record keeps the first image
}

}  // namespace
