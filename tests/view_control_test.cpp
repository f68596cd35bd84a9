// Zoom, pan and fullscreen through the window's messages and commands: the
// wheel and keys, the limits, dragging, the view after opening, editing and
// undoing, the window size commands, fullscreen and its way back, and
// device pixels on a scaled screen.
#include <cmath>
#include <functional>

#include "app/dither_job.h"
#include "shell/display.h"
#include "shell/view_control.h"
#include "tests/shell_fixtures.h"

namespace {

// How the last paint put picture pixels on device pixels.
struct Drawn {
    bool part = false;  // drawn by DrawBitmapPart (else stretched or at its size)
    double scaleX = 0, scaleY = 0;
    double originX = 0, originY = 0;  // the picture's lower-left corner
    pf::Rect source;
    pf::DeviceRect to;
};

class ViewControl : public test::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        CreateWindow();
    }

    void SetClientSize(int w, int h)
    {
        const headless::State& s = hl();
        pf::SetWindowPos(frame, 0, 0, w + 2 * s.frameSide, h + s.frameBottom + s.frameTop);
    }

    std::string Write(const std::string& name, std::uint32_t width, std::uint32_t height)
    {
        const std::string path = cwd.dir().File(name).string();
        test::WriteFile(path, test::WindowsBmp24(width, height));
        return path;
    }

    // Opens a picture of that size with Adjust window size off, in a 400 × 300 client.
    void OpenPicture(std::uint32_t width, std::uint32_t height, const std::string& name = "A.BMP")
    {
        viewerOptions.adjustWindowSize = 0;
        SetClientSize(400, 300);
        OpenThroughDialog(Write(name, width, height));
        ASSERT_TRUE(Record().loaded());
    }

    Drawn Paint()
    {
        pf::SendMessage(client, pf::WM_PAINT, 0, 0);
        Drawn d;
        const headless::PaintRecord& paint = hl().paints.back();
        EXPECT_EQ(paint.draws.size(), 1u);
        if (paint.draws.empty())
            return d;
        const headless::DrawRecord& draw = paint.draws.back();
        d.part = draw.part;
        if (draw.part) {
            d.source = draw.source;
            d.to = draw.device;
        } else {
            d.source = {0, 0, int(Record().picture().header.cx), int(Record().picture().header.cy)};
            d.to = {double(draw.to.left), double(draw.to.bottom), double(draw.to.right), double(draw.to.top)};
        }
        d.scaleX = (d.to.right - d.to.left) / (d.source.right - d.source.left);
        d.scaleY = (d.to.top - d.to.bottom) / (d.source.top - d.source.bottom);
        d.originX = d.to.left - d.source.left * d.scaleX;
        d.originY = d.to.bottom - d.source.bottom * d.scaleY;
        return d;
    }

    void Wheel(int x, int y, int delta)
    {
        pf::SendMessage(client, pf::WM_MOUSEWHEEL, pf::PointParam({x, y}), pf::WheelParam(delta));
    }
    void Drag(pf::Point from, pf::Point to)
    {
        pf::SendMessage(client, pf::WM_BUTTON1DOWN, pf::PointParam(from), 0);
        pf::SendMessage(client, pf::WM_MOUSEMOVE, pf::PointParam(to), 0);
        pf::SendMessage(client, pf::WM_BUTTON1UP, pf::PointParam(to), 0);
    }
    void DoubleClick(pf::Point at) { pf::SendMessage(client, pf::WM_BUTTON1DBLCLK, pf::PointParam(at), 0); }

    // The picture point at a place of the client (device pixels) as the view
    // holds it: exact, before the paint puts the corner on a whole pixel.
    ViewOrigin PictureAt(const Drawn& drawn, ViewOrigin at)
    {
        const ViewState& view = CurrentView();
        if (!view.zoomed)
            return {(at.x - drawn.originX) / drawn.scaleX, (at.y - drawn.originY) / drawn.scaleY};
        const ViewClient area = DeviceClientOf(client);
        const ZoomView zoom = ClampView(view.zoom, area, view.picture);
        const ViewOrigin origin = OriginOf(zoom, area);
        return {(at.x - origin.x) / zoom.scale, (at.y - origin.y) / zoom.scale};
    }
};

TEST_F(ViewControl, TheWheelZoomsAboutThePointerAndNeverMovesTheFrame)
{
    OpenPicture(800, 600);
    const Drawn fitted = Paint();
    EXPECT_FALSE(fitted.part);
    EXPECT_DOUBLE_EQ(fitted.scaleX, 0.5);
    const pf::Rect frameBefore = hl().frameRect;
    const int moves = hl().windowPosCalls;

    const pf::Point pointers[] = {{100, 50}, {399, 299}, {0, 0}, {250, 170}};
    Drawn before = fitted;
    for (const pf::Point at : pointers) {
        for (int delta : {120, 360, -120, 15}) {
            const double anchorX = at.x + 0.5, anchorY = at.y + 0.5;
            const ViewOrigin point = PictureAt(before, {anchorX, anchorY});
            const double pictureX = point.x, pictureY = point.y;
            Wheel(at.x, at.y, delta);
            const Drawn after = Paint();
            ASSERT_TRUE(after.part);
            EXPECT_NEAR(after.scaleX, before.scaleX * std::pow(1.25, delta / 120.0), 1e-9);
            // The picture point stays under the pointer, to within one device pixel.
            EXPECT_NEAR(after.originX + pictureX * after.scaleX, anchorX, 1.0) << at.x << "," << at.y << " " << delta;
            EXPECT_NEAR(after.originY + pictureY * after.scaleY, anchorY, 1.0) << at.x << "," << at.y << " " << delta;
            before = after;
        }
    }
    EXPECT_EQ(hl().windowPosCalls, moves);
    EXPECT_EQ(hl().frameRect.right, frameBefore.right);
    EXPECT_EQ(hl().frameRect.top, frameBefore.top);
    EXPECT_EQ(hl().title, "Lumy 1.7 - A.BMP");
}

TEST_F(ViewControl, KeysZoomAboutTheCentreBetweenTheLimits)
{
    OpenPicture(800, 600);
    Command(IDM_ZOOM_IN);
    EXPECT_NEAR(Paint().scaleX, 0.5 * 1.25, 1e-9);
    Command(IDM_ZOOM_OUT);
    Command(IDM_ZOOM_OUT);
    EXPECT_NEAR(Paint().scaleX, 0.5 / 1.25, 1e-9);
    for (int i = 0; i < 60; ++i)
        Command(IDM_ZOOM_IN);
    const Drawn most = Paint();
    EXPECT_DOUBLE_EQ(most.scaleX, 64.0);
    // Only what the client shows is drawn.
    EXPECT_LE(most.source.right - most.source.left, 400 / 64 + 2);
    EXPECT_LE(most.source.top - most.source.bottom, 300 / 64 + 2);
    // About the centre: the centre pixel of the picture is at the client's centre.
    EXPECT_NEAR(most.originX + 400 * 64.0, 200, 64.0);
    for (int i = 0; i < 60; ++i)
        Command(IDM_ZOOM_OUT);
    const Drawn least = Paint();
    EXPECT_DOUBLE_EQ(least.scaleX, 16.0 / 800);
    EXPECT_DOUBLE_EQ(least.to.right - least.to.left, 16.0);
}

TEST_F(ViewControl, ActualPixelsAndFitToWindow)
{
    OpenPicture(800, 600);
    Command(IDM_ACTUAL_PIXELS);
    const Drawn actual = Paint();
    EXPECT_TRUE(actual.part);
    EXPECT_DOUBLE_EQ(actual.scaleX, 1.0);
    EXPECT_DOUBLE_EQ(actual.scaleY, 1.0);
    // Centred on the picture point that was at the client's centre: the picture's middle.
    EXPECT_DOUBLE_EQ(actual.originX, 200 - 400);
    EXPECT_DOUBLE_EQ(actual.originY, 150 - 300);
    Command(IDM_FIT_TO_WINDOW);
    const Drawn fitted = Paint();
    EXPECT_FALSE(fitted.part);
    EXPECT_DOUBLE_EQ(fitted.scaleX, 0.5);
}

TEST_F(ViewControl, DraggingPansAZoomedPictureWithinItsEdges)
{
    OpenPicture(800, 600);
    // Fitted, a drag moves nothing.
    Drag({200, 150}, {100, 100});
    EXPECT_FALSE(Paint().part);

    Command(IDM_ACTUAL_PIXELS);
    Drag({200, 150}, {230, 140});
    const Drawn moved = Paint();
    EXPECT_DOUBLE_EQ(moved.originX, -200 + 30);
    EXPECT_DOUBLE_EQ(moved.originY, -150 - 10);
    // Much further: the edges stop at the client's, no margin.
    Drag({200, 150}, {-2000, 3000});
    const Drawn held = Paint();
    EXPECT_DOUBLE_EQ(held.originX + 800, 400);  // the right edge at the client's right
    EXPECT_DOUBLE_EQ(held.originY, 0);          // the bottom edge at the client's bottom
    // After the button is up, the pointer moves nothing.
    pf::SendMessage(client, pf::WM_MOUSEMOVE, pf::PointParam({0, 0}), 0);
    EXPECT_DOUBLE_EQ(Paint().originX, held.originX);

    // At its original size a picture larger than the client moves too.
    Command(IDM_ORIGINAL_SIZE);
    const Drawn original = Paint();
    EXPECT_FALSE(original.part);
    EXPECT_DOUBLE_EQ(original.originX, -200);
    Drag({200, 150}, {210, 150});
    const Drawn dragged = Paint();
    EXPECT_DOUBLE_EQ(dragged.scaleX, 1.0);
    EXPECT_DOUBLE_EQ(dragged.originX, -190);
    EXPECT_DOUBLE_EQ(dragged.originY, -150);
}

TEST_F(ViewControl, ADirectionWhereThePictureIsSmallerStaysCentred)
{
    OpenPicture(800, 100);
    Command(IDM_ACTUAL_PIXELS);
    Drag({200, 150}, {250, 250});
    const Drawn drawn = Paint();
    EXPECT_DOUBLE_EQ(drawn.originX, -200 + 50);
    EXPECT_DOUBLE_EQ(drawn.to.bottom, 100);
    EXPECT_DOUBLE_EQ(drawn.to.top, 200);
}

TEST_F(ViewControl, EditsKeepingTheSizeKeepTheViewOthersFit)
{
    OpenPicture(800, 600);
    const struct {
        std::uint16_t command;
        bool keepsZoom;
    } cases[] = {
        {IDM_INVERT, true},       {IDM_MIRROR_HORIZONTAL, true}, {IDM_UNDO, true},   // back to the same size
        {IDM_REDO, true},         {IDM_ROTATE_LEFT, false},      {IDM_UNDO, false},  // the size changes back
        {IDM_RESIZE_HALF, false}, {IDM_ORIGINAL_SIZE, false},    {IDM_ASPECT_RATIO, false}, {IDM_WINDOW_100, false},
    };
    for (const auto& c : cases) {
        Command(IDM_ZOOM_IN);
        Drag({200, 150}, {180, 160});
        const Drawn before = Paint();
        ASSERT_TRUE(before.part) << c.command;
        Command(c.command);
        const Drawn after = Paint();
        EXPECT_EQ(after.part, c.keepsZoom) << c.command;
        if (c.keepsZoom) {
            EXPECT_DOUBLE_EQ(after.scaleX, before.scaleX) << c.command;
            EXPECT_DOUBLE_EQ(after.originX, before.originX) << c.command;
            EXPECT_DOUBLE_EQ(after.originY, before.originY) << c.command;
        }
        Command(IDM_FIT_TO_WINDOW);
    }
}

TEST_F(ViewControl, OpenBrowseAndPasteShowTheNewPictureFitted)
{
    OpenPicture(800, 600, "A.BMP");
    Write("B.BMP", 800, 600);  // the same size: still a new picture
    Command(IDM_ZOOM_IN);
    Command(CMD_NEXT_PICTURE);
    EXPECT_EQ(hl().title, "Lumy 1.7 - B.BMP");
    EXPECT_FALSE(Paint().part);

    Command(IDM_ZOOM_IN);
    OpenThroughDialog(cwd.dir().File("A.BMP").string());
    EXPECT_FALSE(Paint().part);

    // A cancelled Open leaves the zoom.
    Command(IDM_ZOOM_IN);
    Command(IDM_OPEN);
    EXPECT_TRUE(Paint().part);

    // A dropped file too.
    const std::string dropped = cwd.dir().File("B.BMP").string();
    pf::SendMessage(client, pf::DM_DROPFILE, reinterpret_cast<pf::Param>(&dropped), 0);
    EXPECT_FALSE(Paint().part);
}

TEST_F(ViewControl, FullscreenCoversTheScreenAndReturnsToTheFrame)
{
    viewerOptions.keepAspectRatio = 0;  // fullscreen keeps the proportions anyway
    OpenPicture(800, 400);
    pf::SetWindowPos(frame, 37, 41, 500, 333);
    const pf::Rect before = hl().frameRect;

    Command(IDM_FULLSCREEN);
    EXPECT_TRUE(hl().fullScreen);
    EXPECT_TRUE(Checked(IDM_FULLSCREEN));
    EXPECT_EQ(pf::QueryWindowRect(client).right, hl().screenWidth);
    EXPECT_EQ(pf::QueryWindowRect(client).top, hl().screenHeight);
    const Drawn full = Paint();
    EXPECT_EQ(hl().paints.back().background, 0x000000u);
    EXPECT_DOUBLE_EQ(full.scaleX, full.scaleY);
    EXPECT_DOUBLE_EQ(full.to.right - full.to.left, 1024);

    // Zoom works there; paging keeps fullscreen and never moves the frame,
    // even with Adjust window size.
    Wheel(10, 10, 120);
    EXPECT_TRUE(Paint().part);
    viewerOptions.adjustWindowSize = 1;
    Write("B.BMP", 300, 200);
    const int moves = hl().windowPosCalls;
    Command(CMD_NEXT_PICTURE);
    EXPECT_EQ(hl().windowPosCalls, moves);
    EXPECT_TRUE(hl().fullScreen);
    EXPECT_FALSE(Paint().part);

    // Each way out returns to exactly the frame before.
    Command(IDM_FULLSCREEN);
    EXPECT_EQ(hl().frameRect.left, before.left);
    EXPECT_EQ(hl().frameRect.top, before.top);
    const std::function<void()> ways[] = {
        [&] { Command(IDM_FULLSCREEN); },
        [&] { Command(CMD_CANCEL_DITHER); },
        [&] {
            DoubleClick({5, 5});
        },
    };
    for (const auto& leave : ways) {
        DoubleClick({5, 5});
        ASSERT_TRUE(hl().fullScreen);
        leave();
        EXPECT_FALSE(hl().fullScreen);
        EXPECT_FALSE(Checked(IDM_FULLSCREEN));
        EXPECT_EQ(hl().frameRect.left, before.left);
        EXPECT_EQ(hl().frameRect.bottom, before.bottom);
        EXPECT_EQ(hl().frameRect.right, before.right);
        EXPECT_EQ(hl().frameRect.top, before.top);
    }
}

TEST_F(ViewControl, EscStopsARunningDitherBeforeItLeavesFullscreen)
{
    OpenPicture(200, 100);
    Command(IDM_FULLSCREEN);
    ditherRunning = true;
    Command(CMD_CANCEL_DITHER);
    EXPECT_TRUE(ditherProgress.cancel.load());
    EXPECT_TRUE(hl().fullScreen);
    ditherRunning = false;
    ditherProgress.cancel = false;
    Command(CMD_CANCEL_DITHER);
    EXPECT_FALSE(hl().fullScreen);
}

TEST_F(ViewControl, AWindowSizeCommandLeavesFullscreenAndSizesTheFrame)
{
    OpenPicture(200, 100);
    Command(IDM_FULLSCREEN);
    Command(IDM_WINDOW_200);
    EXPECT_FALSE(hl().fullScreen);
    EXPECT_EQ(pf::QueryWindowRect(client).right, 400);
    EXPECT_EQ(pf::QueryWindowRect(client).top, 200);
}

TEST_F(ViewControl, OnAScaledScreenAPicturePixelIsADevicePixel)
{
    hl().devicePixelRatio = 2.0;
    OpenPicture(400, 300);
    // Adjust window size: the client is the picture's size in device pixels.
    SizeWindowToImage(client, 1.0f);
    EXPECT_EQ(pf::QueryWindowRect(client).right, 200);
    EXPECT_EQ(pf::QueryWindowRect(client).top, 150);
    const Drawn fitted = Paint();
    EXPECT_TRUE(fitted.part);
    EXPECT_DOUBLE_EQ(fitted.scaleX, 1.0);
    EXPECT_DOUBLE_EQ(fitted.to.left, 0);
    EXPECT_DOUBLE_EQ(fitted.to.right, 400);

    SetClientSize(100, 100);
    Command(IDM_ACTUAL_PIXELS);
    const Drawn actual = Paint();
    EXPECT_DOUBLE_EQ(actual.scaleX, 1.0);
    EXPECT_DOUBLE_EQ(actual.originX, 100 - 200);
    EXPECT_DOUBLE_EQ(actual.originY, 100 - 150);
    // The wheel's pointer is in window units, two device pixels each.
    const double pictureX = 101 - actual.originX;
    Wheel(50, 50, 120);
    const Drawn zoomed = Paint();
    EXPECT_NEAR(zoomed.originX + pictureX * zoomed.scaleX, 101, 1.0);
}

}  // namespace
