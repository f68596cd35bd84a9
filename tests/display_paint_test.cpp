/*
 * Tests of the viewer's drawing and palette handling, run against a headless window layer whose
 * recorded state `hl()` exposes: paints, frame and client rectangles, palettes, bitmaps and call
 * counts. `LoadImageOf` builds a picture, installs it in the record and creates the display
 * bitmap, the same steps a load takes. Each test then sends `WM_PAINT` or calls
 * `SizeWindowToImage` and reads what the headless layer recorded. `viewerOptions` and
 * `imagePalette` are state shared with the shell code, which the tests set and read around these
 * calls. The window must exist before painting, and the `Palette` fixture sets the device's
 * palette capabilities before it creates the window.
 */
#include <gtest/gtest.h>

#include "shell/display.h"
#include "shell/display_bitmap.h"
#include "tests/shell_fixtures.h"

namespace {

using test::ShellTest;

// Loads a picture of the given size and depth into the record, as a load does.
void LoadImageOf(pf::Window client, std::uint32_t cx, std::uint32_t cy, std::uint16_t bitCount)
{
    // `cbFix` of 64 with the size, one plane and the depth. This header replaces the one
    // `MakePicture` fills in.
    BITMAPINFOHEADER2 header{};
    header.cbFix = 64;
    header.cx = cx;
    header.cy = cy;
    header.cPlanes = 1;
    header.cBitCount = bitCount;
    Picture picture;
    ASSERT_TRUE(MakePicture(cx, cy, bitCount, ColorCountForDepth(bitCount), &picture));
    picture.header = header;
    // Entry i holds i, 0x10, 0x20 in that order. The 4-bit palette test reads these back as blue
    // i, green 0x10, red 0x20.
    for (std::size_t i = 0; i < picture.colors.size(); ++i)
        picture.colors[i] = {static_cast<std::uint8_t>(i), 0x10, 0x20, 0};
    // Pixel bytes count up 0, 1, 2 and so on, wrapping at 256 through the cast. The deeper-image
    // palette test derives its colours from them.
    for (std::size_t i = 0; i < picture.bits.size(); ++i)
        picture.bits.data()[i] = static_cast<std::uint8_t>(i);
    ASSERT_TRUE(InstallPicture(std::move(picture), ""));
    // The display bitmap is made from the picture just installed, so it must come after
    // `InstallPicture`.
    CreateDisplayBitmap(client);
}

class Paint : public ShellTest {
protected:
    // A client of w × h at the lower-left of the screen.
    void SetClientSize(int w, int h)
    {
        const headless::State& s = hl();
        // The frame is the client plus two side borders and the top and bottom frame heights,
        // placed at 0, 0.
        pf::SetWindowPos(frame, 0, 0, w + 2 * s.frameSide, h + s.frameBottom + s.frameTop);
    }
    headless::PaintRecord PaintOnce()
    {
        // `SendMessage` paints before returning, so the last record is this paint. A paint must
        // have been recorded for `back()` to be valid.
        pf::SendMessage(client, pf::WM_PAINT, 0, 0);
        return hl().paints.back();
    }
};

TEST(PlaceImage, GeometryExamples)
{
    struct Case {
        int w, h;
        std::uint32_t cx, cy;
        bool original, aspect;
        ImagePlacement want;
    };
    // With the original size, the picture is centred by integer halving. For 301 × 200 and 100 ×
    // 51: left (301−100)/2 = 100, bottom (200−51)/2 = 74, and top 74 + 51 = 125. The factors
    // divide one more than the client by the picture: 301/100 = 3.01 and 201/50 = 4.02, or 300/100
    // = 150/50 = 3 for 299 × 149. `aspect` is ignored while `original` is set.
    const Case cases[] = {
        // Original size: centred, negative offsets when larger than the client.
        {300, 200, 100, 50, true, true, {false, {100, 75, 200, 125}}},
        {300, 200, 500, 300, true, false, {false, {-100, -50, 400, 250}}},
        {301, 200, 100, 51, true, false, {false, {100, 74, 200, 125}}},
        // Aspect ratio: fx = 3.01 < fy = 4.02, so h = trunc(50 × 3.01) = 150.
        {300, 200, 100, 50, false, true, {true, {0, 25, 300, 175}}},
        // fx = 6.02 > fy = 2.01: w = trunc(50 × 2.01) = 100, centred.
        {300, 200, 50, 100, false, true, {true, {100, 0, 200, 200}}},
        // fx = fy = 3: the whole client.
        {299, 149, 100, 50, false, true, {true, {0, 0, 299, 149}}},
        // Neither: stretched over the whole client.
        {300, 200, 100, 50, false, false, {true, {0, 0, 300, 200}}},
    };
    for (const Case& c : cases) {
        const ImagePlacement got = PlaceImage(c.w, c.h, c.cx, c.cy, c.original, c.aspect);
        EXPECT_EQ(got.stretched, c.want.stretched) << c.w << "x" << c.h << " " << c.cx << "x" << c.cy;
        EXPECT_EQ(got.rect.left, c.want.rect.left) << c.cx << "x" << c.cy;
        EXPECT_EQ(got.rect.bottom, c.want.rect.bottom) << c.cx << "x" << c.cy;
        EXPECT_EQ(got.rect.right, c.want.rect.right) << c.cx << "x" << c.cy;
        EXPECT_EQ(got.rect.top, c.want.rect.top) << c.cx << "x" << c.cy;
    }
}

TEST_F(Paint, NoImageIsLightGreyWhateverTheOptions)
{
    CreateWindow();
    for (int original : {0, 1}) {
        viewerOptions.originalSize = original;
        const headless::PaintRecord paint = PaintOnce();
        // `erased` with light grey 0xCCCCCC and no draw, whichever the size option.
        EXPECT_TRUE(paint.erased);
        EXPECT_EQ(paint.background, 0xCCCCCCu);
        EXPECT_TRUE(paint.draws.empty());
    }
    // Every paint begun was ended again.
    EXPECT_EQ(hl().paintsOpen, 0);
}

TEST_F(Paint, ImageIsDrawnOnBlackWithWhiteNeutral)
{
    CreateWindow();
    SetClientSize(300, 200);
    LoadImageOf(client, 100, 50, 24);
    viewerOptions.originalSize = 1;
    const headless::PaintRecord paint = PaintOnce();
    // Behind a picture the background turns black.
    EXPECT_EQ(paint.background, 0x000000u);
    EXPECT_EQ(paint.neutral, 0xFFFFFFu);
    ASSERT_EQ(paint.draws.size(), 1u);
    EXPECT_FALSE(paint.draws[0].stretched);
    EXPECT_EQ(paint.draws[0].to.left, 100);
    EXPECT_EQ(paint.draws[0].to.bottom, 75);
    // What is drawn is the display bitmap made at load time.
    EXPECT_EQ(paint.draws[0].bitmap, CurrentDisplayBitmap().bitmap);

    viewerOptions.originalSize = 0;
    const headless::PaintRecord aspect = PaintOnce();
    ASSERT_EQ(aspect.draws.size(), 1u);
    EXPECT_TRUE(aspect.draws[0].stretched);
    // With the original size off, these are the aspect-ratio numbers of the geometry example:
    // bottom 25 and top 175 in the 300 × 200 client.
    EXPECT_EQ(aspect.draws[0].to.bottom, 25);
    EXPECT_EQ(aspect.draws[0].to.top, 175);
}

TEST_F(Paint, SizeWindowToImageCentresTheFrame)
{
    CreateWindow();
    hl().screenWidth = 1024;
    hl().screenHeight = 768;
    LoadImageOf(client, 100, 80, 8);
    // A scale of 2 asks for a 200 × 160 client. The frame adds its borders and is centred on the
    // 1024 × 768 screen by integer halving.
    SizeWindowToImage(client, 2.0f);
    const headless::State& s = hl();
    const int fw = 200 + 2 * s.frameSide;
    const int fh = 160 + s.frameBottom + s.frameTop;
    EXPECT_EQ(s.frameRect.left, (1024 - fw) / 2);
    EXPECT_EQ(s.frameRect.bottom, (768 - fh) / 2);
    EXPECT_EQ(pf::QueryWindowRect(client).right, 200);
    EXPECT_EQ(pf::QueryWindowRect(client).top, 160);
}

TEST_F(Paint, APictureLargerThanTheAvailableAreaIsFittedAndCentredOnIt)
{
    CreateWindow();
    hl().screenWidth = 640;
    hl().screenHeight = 480;
    // Only 640 × 450 above the panel is available for the frame.
    hl().availableArea = {0, 30, 640, 480};  // a panel along the bottom
    LoadImageOf(client, 400, 300, 24);
    SizeWindowToImage(client, 2.0f);  // 800 × 600 asked for
    const headless::State& s = hl();
    // Room for the client: 632 × 402; the picture's 4:3 keeps the height.
    EXPECT_EQ(pf::QueryWindowRect(client).right, 536);
    EXPECT_EQ(pf::QueryWindowRect(client).top, 402);
    EXPECT_EQ(s.frameRect.left, (640 - 544) / 2);
    EXPECT_EQ(s.frameRect.bottom, 30);
    EXPECT_EQ(s.frameRect.top, 480);
    // Painted fitted to that client, whole.
    const headless::PaintRecord paint = PaintOnce();
    ASSERT_EQ(paint.draws.size(), 1u);
    EXPECT_TRUE(paint.draws[0].stretched);
    // The draw spans the client's 536 pixels, stretched.
    EXPECT_EQ(paint.draws[0].to.right - paint.draws[0].to.left, 536);
}

TEST_F(Paint, ACameraPhotoOpensWithinTheScreen)
{
    CreateWindow();
    // 6000 × 4000 at scale 1 is far larger than the 1024 × 768 screen these bounds assume.
    LoadImageOf(client, 6000, 4000, 8);
    SizeWindowToImage(client, 1.0f);
    const headless::State& s = hl();
    EXPECT_GE(s.frameRect.left, 0);
    EXPECT_GE(s.frameRect.bottom, 0);
    EXPECT_LE(s.frameRect.right, 1024);
    EXPECT_LE(s.frameRect.top, 768);
    const pf::Rect inside = pf::QueryWindowRect(client);
    EXPECT_EQ(inside.right, 1024 - 2 * s.frameSide);
    // Integer sizes let the ratio drift slightly from 3:2, hence the tolerance.
    EXPECT_NEAR(double(inside.right) / inside.top, 1.5, 0.003);
}

TEST_F(Paint, ASmallPictureKeepsTheMenuBarOnOneLineAndIsDrawnAtItsOwnSize)
{
    CreateWindow();
    // The smallest client is as wide as the menu bar and 64 high.
    EXPECT_EQ(hl().minimumClientWidth, hl().menuBarWidth);
    EXPECT_EQ(hl().minimumClientHeight, 64);
    LoadImageOf(client, 70, 46, 24);
    SizeWindowToImage(client, 1.0f);
    EXPECT_EQ(pf::QueryWindowRect(client).right, hl().menuBarWidth);
    EXPECT_EQ(pf::QueryWindowRect(client).top, 64);
    const headless::PaintRecord small = PaintOnce();
    ASSERT_EQ(small.draws.size(), 1u);
    const pf::Rect to = small.draws[0].to;
    EXPECT_EQ(to.right - to.left, 70);
    EXPECT_EQ(to.top - to.bottom, 46);
    // The client is held at that minimum, and the 70 × 46 picture is drawn unscaled and centred in
    // it: bottom (64 − 46)/2 = 9.
    EXPECT_EQ(to.left, (hl().menuBarWidth - 70) / 2);
    EXPECT_EQ(to.bottom, (64 - 46) / 2);

    // A client the user made larger is the picture's to fill, as before.
    SetClientSize(300, 200);
    const headless::PaintRecord large = PaintOnce();
    ASSERT_EQ(large.draws.size(), 1u);
    EXPECT_GT(large.draws[0].to.right - large.draws[0].to.left, 70);
}

TEST_F(Paint, SizeWindowToImageWithoutAnImageDoesNothing)
{
    CreateWindow();
    // Without a picture, no window move may happen at all.
    const int moves = hl().windowPosCalls;
    SizeWindowToImage(client, 1.0f);
    EXPECT_EQ(hl().windowPosCalls, moves);
}

class Palette : public Paint {
protected:
    void SetUp() override
    {
        Paint::SetUp();
        // The device must support a palette manager with 256 colours before the window is made.
        hl().devicePaletteManager = true;
        hl().deviceColors = 256;
        CreateWindow();
    }
};

TEST_F(Palette, TrueColourImageGetsNoPalette)
{
    LoadImageOf(client, 4, 4, 24);
    PaintOnce();
    // A 24-bit picture needs no palette: none is created or realised.
    EXPECT_EQ(hl().palettesCreated, 0);
    EXPECT_EQ(hl().realizations, 0);
    EXPECT_EQ(viewerOptions.paletteCreated, 0);
}

TEST_F(Palette, TwoColourImageSelectsTheDefaultPalette)
{
    LoadImageOf(client, 4, 4, 1);
    const int realizations = hl().realizations;
    PaintOnce();
    EXPECT_EQ(hl().palettesCreated, 0);
    // A 1-bit picture uses the default palette, selected as 0 and realised, without creating one.
    EXPECT_EQ(hl().selectedPalette, 0u);
    EXPECT_GT(hl().realizations, realizations);
}

TEST_F(Palette, FourBitImageOnA256ColourDisplayGetsA256EntryPalette)
{
    LoadImageOf(client, 4, 4, 4);
    PaintOnce();
    ASSERT_EQ(viewerOptions.paletteCreated, 1);
    ASSERT_NE(imagePalette, 0u);
    EXPECT_EQ(hl().selectedPalette, imagePalette);
    const auto& colors = hl().palettes.at(imagePalette).colors;
    // The palette always has 256 entries: the picture's 16 colours, then zeros.
    ASSERT_EQ(colors.size(), 256u);
    for (std::uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(colors[i], 0x201000u | i) << i;  // red 0x20, green 0x10, blue i
    EXPECT_EQ(colors[16], 0u);
}

TEST_F(Palette, EveryPaintReplacesThePalette)
{
    LoadImageOf(client, 4, 4, 8);
    PaintOnce();
    const pf::Palette first = imagePalette;
    PaintOnce();
    EXPECT_NE(imagePalette, first);
    // Each paint creates a new palette and deletes the one before it, so exactly one exists.
    EXPECT_EQ(hl().palettes.size(), 1u);  // the first was deleted
}

TEST_F(Palette, OptionOffOrNoPaletteManager)
{
    LoadImageOf(client, 4, 4, 8);
    const int made = hl().palettesCreated;
    // With the option off, no palette is created or selected.
    viewerOptions.usePaletteManager = 0;
    PaintOnce();
    EXPECT_EQ(hl().palettesCreated, made);
    EXPECT_EQ(hl().selectedPalette, 0u);
    EXPECT_TRUE(hl().palettes.empty());

    viewerOptions.usePaletteManager = 1;
    // Without a device palette manager nothing is realised, even with the option on.
    viewerOptions.devicePaletteManager = 0;
    const int realizations = hl().realizations;
    PaintOnce();
    EXPECT_EQ(hl().palettesCreated, made);
    EXPECT_EQ(hl().realizations, realizations);
}

TEST_F(Palette, DeeperImageTakesColoursFromThePixels)
{
    // 3 pixels of 2 bytes give 6 bytes, padded to 8 per row.
    LoadImageOf(client, 3, 2, 16);  // rows of 8 bytes: 16 bytes of pixels
    PaintOnce();
    ASSERT_EQ(viewerOptions.paletteCreated, 1);
    const auto& colors = hl().palettes.at(imagePalette).colors;
    // Colour k is read from bytes 3k to 3k+2 with the first byte lowest: bytes 0, 1, 2 give
    // 0x020100 and bytes 12, 13, 14 give 0x0E0D0C. Row padding is not skipped.
    ASSERT_EQ(colors.size(), 6u);  // the smaller of 256 and 3 × 2
    EXPECT_EQ(colors[0], 0x020100u);
    EXPECT_EQ(colors[4], 0x0E0D0Cu);
    EXPECT_EQ(colors[5], 0u);  // bytes 15 to 17 run past the 16 bytes of rows
}

TEST_F(Palette, PaletteCreatedFromTheFileDeletesNothing)
{
    // The flag is set by hand with no palette behind it. The load clears the flag and deletes
    // nothing.
    viewerOptions.paletteCreated = 1;
    LoadImageOf(client, 4, 4, 24);
    EXPECT_EQ(viewerOptions.paletteCreated, 0);
    EXPECT_TRUE(hl().palettes.empty());
}

TEST_F(Palette, TearDownSelectsTheDefaultPaletteAgain)
{
    LoadImageOf(client, 4, 4, 8);
    PaintOnce();
    ASSERT_EQ(viewerOptions.paletteCreated, 1);
    // Destroying the frame selects palette 0 again and frees every palette and bitmap.
    pf::DestroyWindow(frame);
    EXPECT_EQ(hl().selectedPalette, 0u);
    EXPECT_TRUE(hl().palettes.empty());
    EXPECT_TRUE(hl().bitmaps.empty());
}

}  // namespace
