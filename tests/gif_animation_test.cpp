// Animated GIF frames: what the file's blocks say (placement, delays,
// disposal, loop count), how the canvas composes the frames, and when each
// frame is due, against times the test gives (no clock is read).
#include <gtest/gtest.h>

#include <optional>

#include "import/animation_schedule.h"
#include "import/gif_animation.h"
#include "tests/test_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// One image block for Gif(): its place and size on the screen, one index per pixel in row order,
// and the control fields; the defaults are disposal 0, no transparent index and a 10-hundredths
// delay.
struct Frame {
    std::uint16_t left, top, width, height;
    std::vector<std::uint8_t> indices;  // 0 red, 1 green, 2 blue, 3 white
    int disposal = 0;
    int transparent = -1;
    std::uint16_t delay = 10;  // hundredths
    // When false, no Graphic Control Extension is written, so the reader has to fall back on its
    // defaults.
    bool control = true;       // with a Graphic Control Extension
};

// GIF stores 16-bit fields low byte first: 300 gives 0x2C, then 0x01.
void Put16(Bytes& b, unsigned value)
{
    b.push_back(static_cast<std::uint8_t>(value & 0xFF));
    b.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Builds a whole GIF89a in memory: the header, the screen descriptor, a four-entry global table,
// an optional NETSCAPE2.0 loop block, then for each frame an optional control extension, an image
// descriptor and its LZW data, and finally the 0x3B trailer.
Bytes Gif(std::uint16_t width, std::uint16_t height, const std::vector<Frame>& frames,
          std::optional<std::uint16_t> loops = std::nullopt)
{
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    Put16(b, width);
    Put16(b, height);
    // Flags 0x81: bit 7 marks a global table, and size bits 1 give 2^(1+1) = 4 entries; they are
    // followed by background index 0 and aspect 0.
    b.insert(b.end(), {0x81, 0, 0});  // a global table of four entries
    // The table is given as RGB triples in the order Frame::indices names them.
    b.insert(b.end(), {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
    if (loops) {
        b.insert(b.end(), {0x21, 0xFF, 11});
        for (char c : std::string("NETSCAPE2.0"))
            b.push_back(static_cast<std::uint8_t>(c));
        // A 3-byte sub-block whose first byte, 1, tags the 16-bit loop count that follows; the 0
        // after it ends the extension.
        b.insert(b.end(), {3, 1});
        Put16(b, *loops);
        b.push_back(0);
    }
    for (const Frame& f : frames) {
        if (f.control) {
            b.insert(b.end(), {0x21, 0xF9, 4});
            // Disposal sits in bits 2 to 4, and bit 0 is set when a transparent index is given:
            // disposal 2 with transparent 3 gives 8 | 1 = 0x09.
            b.push_back(static_cast<std::uint8_t>((f.disposal << 2) | (f.transparent >= 0 ? 1 : 0)));
            Put16(b, f.delay);
            // The transparent index byte is written as 0 when unused, and the next 0 ends the
            // extension.
            b.push_back(static_cast<std::uint8_t>(f.transparent >= 0 ? f.transparent : 0));
            b.push_back(0);
        }
        b.push_back(0x2C);
        Put16(b, f.left);
        Put16(b, f.top);
        Put16(b, f.width);
        Put16(b, f.height);
        // The flags byte is 0: no local table and not interlaced.
        b.push_back(0);
        const Bytes data = test::GifImageData(f.indices);
        b.insert(b.end(), data.begin(), data.end());
    }
    b.push_back(0x3B);
    return b;
}

// The canvas as letters: R, G, B, W for opaque colours, '.' for none.
std::string Canvas(const GifCanvas& canvas, std::uint32_t width, std::uint32_t height)
{
    std::string text;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t alpha = 0;
            // Pixel returns the colour and sets alpha; an alpha of 0 means no colour is shown
            // there, so the colour is not compared.
            const RGB2 c = canvas.Pixel(x, y, &alpha);
            if (alpha == 0)
                text += '.';
            else if (c == RGB2{0, 0, 255, 0})
                text += 'R';
            else if (c == RGB2{0, 255, 0, 0})
                text += 'G';
            else if (c == RGB2{255, 0, 0, 0})
                text += 'B';
            else if (c == RGB2{255, 255, 255, 0})
                text += 'W';
            else
                text += '?';
        }
        // Rows are joined by '/', so a 2 x 2 canvas reads like "GB/..".
        if (y + 1 < height)
            text += '/';
    }
    return text;
}

TEST(GifAnimation, TheBlocksGiveEachFramesPlacementDelayAndDisposal)
{
    // The fields go in Frame order (left, top, width, height, indices, disposal, transparent,
    // delay, control); the final 0 writes a loop block with count 0.
    const Bytes gif = Gif(4, 2,
                          {{0, 0, 4, 2, {0, 0, 0, 0, 0, 0, 0, 0}, 1, -1, 0},
                           {1, 1, 2, 1, {1, 1}, 2, 3, 1},
                           {3, 0, 1, 1, {2}, 3, -1, 25},
                           {0, 0, 1, 1, {3}, 0, -1, 0, false}},
                          0);
    GifAnimationInfo info;
    std::string reason;
    ASSERT_TRUE(ReadGifAnimation(ByteSpan(gif), &info, &reason)) << reason;
    EXPECT_EQ(info.screenWidth, 4u);
    EXPECT_EQ(info.screenHeight, 2u);
    // A loop block of 0 gives a count of 0 that is still present, unlike a file with no block,
    // whose count is empty.
    EXPECT_EQ(info.loopCount, std::optional<std::uint32_t>(0));
    ASSERT_EQ(info.frames.size(), 4u);
    const struct {
        std::uint32_t left, top, width, height, delayMs;
        GifDisposal disposal;
        int transparent;
    } want[] = {
        {0, 0, 4, 2, 100, GifDisposal::Leave, -1},      // a delay of 0 is shown for 100 ms
        {1, 1, 2, 1, 100, GifDisposal::Background, 3},  // and so is one of 1 hundredth
        {3, 0, 1, 1, 250, GifDisposal::Previous, -1},
        {0, 0, 1, 1, 100, GifDisposal::None, -1},  // no control block: the defaults
    };
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const GifFrameInfo& f = info.frames[i];
        EXPECT_EQ(f.left, want[i].left);
        EXPECT_EQ(f.top, want[i].top);
        EXPECT_EQ(f.width, want[i].width);
        EXPECT_EQ(f.height, want[i].height);
        EXPECT_EQ(f.delayMs, want[i].delayMs);
        EXPECT_EQ(f.disposal, want[i].disposal);
        EXPECT_EQ(f.transparentIndex, want[i].transparent);
    }

    // A loop block and then the trailer, with no image, is refused with a reason.
    EXPECT_FALSE(ReadGifAnimation(ByteSpan(Gif(4, 2, {}, 3)), &info, &reason));
    EXPECT_EQ(reason, "no image in the file");
    ASSERT_TRUE(ReadGifAnimation(ByteSpan(Gif(1, 1, {{0, 0, 1, 1, {0}}})), &info, &reason));
    EXPECT_FALSE(info.loopCount);
    ASSERT_TRUE(ReadGifAnimation(ByteSpan(Gif(1, 1, {{0, 0, 1, 1, {0}}}, 2)), &info, &reason));
    EXPECT_EQ(info.loopCount, std::optional<std::uint32_t>(2));
}

TEST(GifAnimation, TheCanvasComposesFramesAsTheirDisposalSays)
{
    // A red screen of 3 x 1; then green over the middle with the disposal
    // under test; then a frame that leaves the middle showing through.
    const struct {
        const char* name;
        int middleDisposal;
        const char* afterMiddle;
        // In the last frame, x = 1 is transparent and x = 2 is blue, so x = 1 shows what the
        // middle disposal left: green for none and leave, nothing for background, and the red from
        // before the middle frame for previous.
        const char* afterLast;
    } cases[] = {
        {"none", 0, "RGR", "RGB"},
        {"leave", 1, "RGR", "RGB"},
        {"background", 2, "RGR", "R.B"},
        {"previous", 3, "RGR", "RRB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes gif = Gif(3, 1,
                              {{0, 0, 3, 1, {0, 0, 0}},
                               {1, 0, 1, 1, {1}, c.middleDisposal},
                               {1, 0, 2, 1, {3, 2}, 0, 3}});  // index 3 transparent over the middle
        GifAnimationInfo info;
        std::string reason;
        ASSERT_TRUE(ReadGifAnimation(ByteSpan(gif), &info, &reason)) << reason;
        GifCanvas canvas;
        // The canvas is set up from the read info before any frame is drawn; frames are then drawn
        // by index.
        ASSERT_TRUE(canvas.Start(info));
        ASSERT_TRUE(canvas.Draw(ByteSpan(gif), info, 0));
        EXPECT_EQ(Canvas(canvas, 3, 1), "RRR");
        // Frame 1 is drawn on top of frame 0's result, so every disposal shows "RGR" until the
        // next frame is drawn.
        ASSERT_TRUE(canvas.Draw(ByteSpan(gif), info, 1));
        EXPECT_EQ(Canvas(canvas, 3, 1), c.afterMiddle);
        ASSERT_TRUE(canvas.Draw(ByteSpan(gif), info, 2));
        EXPECT_EQ(Canvas(canvas, 3, 1), c.afterLast);
        // A new play starts from a clear canvas.
        ASSERT_TRUE(canvas.Draw(ByteSpan(gif), info, 0));
        EXPECT_EQ(Canvas(canvas, 3, 1), "RRR");
    }
}

// The first frame leaves the bottom row with no colour; the second, at (1, 1) and 2 x 2, has only
// its top-left pixel on the screen, which gives the single W.
TEST(GifAnimation, FramesAreClippedToTheScreenAndRenderedOverTheNeutralColour)
{
    // A 2 x 2 screen; the first frame covers its top row only, the second
    // reaches past the right and bottom edges.
    const Bytes gif = Gif(2, 2, {{0, 0, 2, 1, {1, 2}}, {1, 1, 2, 2, {3, 3, 3, 3}}});
    GifAnimationInfo info;
    std::string reason;
    ASSERT_TRUE(ReadGifAnimation(ByteSpan(gif), &info, &reason)) << reason;
    GifCanvas canvas;
    ASSERT_TRUE(canvas.Start(info));
    ASSERT_TRUE(canvas.Draw(ByteSpan(gif), info, 0));
    EXPECT_EQ(Canvas(canvas, 2, 2), "GB/..");
    ASSERT_TRUE(canvas.Draw(ByteSpan(gif), info, 1));
    EXPECT_EQ(Canvas(canvas, 2, 2), "GB/.W");

    Picture shown;
    const RGB2 neutral{0x40, 0x50, 0x60, 0};
    // Render flattens the canvas into a 24-bit Picture, and pixels with no colour take the neutral
    // colour.
    ASSERT_TRUE(canvas.Render(neutral, &shown));
    ASSERT_EQ(shown.bitCount(), 24u);
    // TopRow(1) is the screen's bottom row, three bytes per pixel in RGB2 field order.
    const std::uint8_t* bottom = shown.TopRow(1);
    EXPECT_EQ((Bytes{bottom[0], bottom[1], bottom[2]}), (Bytes{0x40, 0x50, 0x60}));  // the neutral colour
    EXPECT_EQ((Bytes{bottom[3], bottom[4], bottom[5]}), (Bytes{255, 255, 255}));
}

// Every prefix of the file, from empty to one byte short, is tried; whatever the reader and Start
// accept, Draw must then succeed for each listed frame using only the bytes of that prefix.
TEST(GifAnimation, DamagedDataNeverReadsPastTheFile)
{
    const Bytes gif = Gif(3, 1, {{0, 0, 3, 1, {0, 1, 2}}, {0, 0, 3, 1, {2, 1, 0}}});
    for (std::size_t cut = 0; cut < gif.size(); ++cut) {
        const Bytes part(gif.begin(), gif.begin() + static_cast<long>(cut));
        GifAnimationInfo info;
        std::string reason;
        if (!ReadGifAnimation(ByteSpan(part), &info, &reason))
            continue;
        GifCanvas canvas;
        if (!canvas.Start(info))
            continue;
        for (std::size_t i = 0; i < info.frames.size(); ++i)
            EXPECT_TRUE(canvas.Draw(ByteSpan(part), info, i)) << cut;
    }
}

TEST(AnimationSchedule, DelaysAndLoopCounts)
{
    // A delay of 0 or 1 hundredth becomes 100 ms; from 2 on, the delay is multiplied by 10, so 2
    // gives 20 and 50 gives 500.
    EXPECT_EQ(GifDelayMilliseconds(0), 100u);
    EXPECT_EQ(GifDelayMilliseconds(1), 100u);
    EXPECT_EQ(GifDelayMilliseconds(2), 20u);
    EXPECT_EQ(GifDelayMilliseconds(50), 500u);
    EXPECT_EQ(PlaysForLoopCount(std::nullopt), std::optional<std::uint64_t>(1));  // no extension: once
    EXPECT_EQ(PlaysForLoopCount(0), std::nullopt);                                // for ever
    EXPECT_EQ(PlaysForLoopCount(2), std::optional<std::uint64_t>(3));             // N loops: N + 1 plays
}

TEST(AnimationSchedule, TicksBecomeMilliseconds)
{
    struct Case {
        std::uint64_t ticks;
        std::uint32_t numerator;  // ticks per second: numerator / denominator
        std::uint32_t denominator;
        std::uint32_t ms;
    };
    const Case cases[] = {
        {100, 1000, 1, 100},   // JPEG XL's usual millisecond ticks
        {3, 30, 1, 100},       // 30 ticks a second
        {1, 30000, 1001, 33},  // NTSC: 33.37 ms, rounded
        {2, 30000, 1001, 67},  // 66.73 ms, rounded up
        {0, 1000, 1, 0},
        {5, 0, 1, 5},                               // no tick rate: milliseconds
        {0xFFFFFFFFu, 1, 0xFFFFFFFFu, UINT32_MAX},  // beyond 32 bits: the most there is
    };
    for (const Case& c : cases)
        EXPECT_EQ(TicksToMilliseconds(c.ticks, c.numerator, c.denominator), c.ms)
            << c.ticks << " at " << c.numerator << "/" << c.denominator;
}

TEST(AnimationSchedule, TheFrameAtEachTime)
{
    using Position = AnimationSchedule::Position;
    // Frame 0 covers [0, 100), frame 1 covers [100, 150) and frame 2 covers [150, 350) of each
    // play.
    const std::vector<std::uint32_t> delays = {100, 50, 200};  // one play: 350 ms
    const struct {
        const char* name;
        std::optional<std::uint64_t> plays;
        std::uint64_t elapsed;
        std::size_t frame;
        std::uint64_t play;
        // The elapsed time of the next frame change, or empty once the picture will not change
        // again.
        std::optional<std::uint64_t> next;
    } cases[] = {
        {"the start", 1, 0, 0, 0, 100},
        {"just before the second frame", 1, 99, 0, 0, 100},
        {"the second frame", 1, 100, 1, 0, 150},
        {"the third frame", 1, 150, 2, 0, std::nullopt},  // once: the last frame stays
        {"long after a single play", 1, 10000, 2, 0, std::nullopt},
        {"a second play", 2, 350, 0, 1, 450},
        {"the last frame of the last play", 2, 500, 2, 1, std::nullopt},
        {"after the plays", 2, 700, 2, 1, std::nullopt},
        {"for ever", std::nullopt, 350 * 1000 + 120, 1, 1000, 350 * 1000 + 150},
        {"for ever, the last frame goes on", std::nullopt, 349, 2, 0, 350},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // For "for ever", 350120 is 1000 whole plays of 350 ms plus 120 ms, which lands in frame 1
        // of play 1000, so the next change is at 350150; at 349 the next change is 350, because
        // with endless plays the wrap back to frame 0 counts as a change.
        const Position at = AnimationSchedule(delays, c.plays).At(c.elapsed);
        EXPECT_EQ(at.frame, c.frame);
        EXPECT_EQ(at.play, c.play);
        EXPECT_EQ(at.nextChange, c.next);
    }
    // Following nextChange visits every frame in order, then rests.
    const AnimationSchedule twice(delays, 2);
    std::vector<std::size_t> seen;
    std::optional<std::uint64_t> time = 0;
    // The times visited are 0, 100, 150, 350, 450 and 500; at 500 the last frame of the second
    // play has no next change, which ends the loop.
    while (time) {
        const Position at = twice.At(*time);
        seen.push_back(at.frame);
        time = at.nextChange;
    }
    EXPECT_EQ(seen, (std::vector<std::size_t>{0, 1, 2, 0, 1, 2}));
}

}  // namespace
