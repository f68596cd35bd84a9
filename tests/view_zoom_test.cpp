// The free zoom's geometry: limits, the point under the pointer, the edges
// held when panning, and the part of the picture a view draws.
#include <gtest/gtest.h>

#include <cmath>

#include "shell/view_zoom.h"

namespace {

// Where a picture point lies in the client for a view, and back.
ViewOrigin ToClient(const ZoomView& view, ViewClient client, double x, double y)
{
    const ViewOrigin origin = OriginOf(view, client);
    return {origin.x + x * view.scale, origin.y + y * view.scale};
}

ViewOrigin ToPicture(const ZoomView& view, ViewClient client, ViewOrigin at)
{
    const ViewOrigin origin = OriginOf(view, client);
    return {(at.x - origin.x) / view.scale, (at.y - origin.y) / view.scale};
}

TEST(ViewZoom, LimitsRunFromSixteenPixelsToSixtyFourTimes)
{
    const struct {
        PictureSize picture;
        double least;
    } cases[] = {
        {{6000, 4000}, 16.0 / 6000},
        {{100, 20}, 0.16},
        {{20, 100}, 0.16},
        {{16, 16}, 1.0},
        {{8, 3}, 1.0},  // already smaller than 16 × 16: never below 100 %
        {{0, 0}, 1.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(MinimumZoom(c.picture), c.least) << c.picture.width << "x" << c.picture.height;
        EXPECT_DOUBLE_EQ(ClampZoom(1e-9, c.picture), c.least);
        EXPECT_DOUBLE_EQ(ClampZoom(1e9, c.picture), 64.0);
    }
    EXPECT_DOUBLE_EQ(ClampZoom(std::nan(""), {100, 100}), 1.0);
    EXPECT_DOUBLE_EQ(ClampZoom(-2, {100, 100}), 1.0);
}

TEST(ViewZoom, StepsAreAQuarterAndStopAtTheLimits)
{
    const PictureSize picture{800, 600};
    const ViewClient client{400, 300};
    ZoomView view = ClampView({1.0, 400, 300}, client, picture);
    view = ZoomAbout(view, ZOOM_STEP, {200, 150}, client, picture);
    EXPECT_DOUBLE_EQ(view.scale, 1.25);
    view = ZoomAbout(view, 1 / ZOOM_STEP, {200, 150}, client, picture);
    EXPECT_DOUBLE_EQ(view.scale, 1.0);
    for (int i = 0; i < 40; ++i)
        view = ZoomAbout(view, ZOOM_STEP, {200, 150}, client, picture);
    EXPECT_DOUBLE_EQ(view.scale, 64.0);
    for (int i = 0; i < 80; ++i)
        view = ZoomAbout(view, 1 / ZOOM_STEP, {200, 150}, client, picture);
    EXPECT_DOUBLE_EQ(view.scale, 16.0 / 800);
}

TEST(ViewZoom, WheelTurnsZoomInProportion)
{
    const struct {
        int delta;
        double factor;
    } cases[] = {{120, 1.25},           {-120, 0.8}, {240, 1.5625},
                 {60, std::sqrt(1.25)}, {0, 1.0},    {-15, std::pow(1.25, -0.125)}};
    for (const auto& c : cases)
        EXPECT_NEAR(WheelZoomFactor(c.delta), c.factor, 1e-12) << c.delta;
}

TEST(ViewZoom, ThePointUnderThePointerStaysThere)
{
    const PictureSize picture{4000, 3000};
    const ViewClient client{640, 480};
    const ZoomView start = ClampView({2.0, 1800, 1300}, client, picture);
    const ViewOrigin anchors[] = {{0.5, 0.5}, {639.5, 479.5}, {100.25, 400.75}, {320, 240}};
    for (const ViewOrigin anchor : anchors) {
        for (double factor : {1.25, 0.8, 3.0, 1.0 / 3.0, 1.0001}) {
            const ViewOrigin before = ToPicture(start, client, anchor);
            const ZoomView zoomed = ZoomAbout(start, factor, anchor, client, picture);
            const ViewOrigin after = ToClient(zoomed, client, before.x, before.y);
            EXPECT_NEAR(after.x, anchor.x, 1e-6) << anchor.x << "," << anchor.y << " ×" << factor;
            EXPECT_NEAR(after.y, anchor.y, 1e-6) << anchor.x << "," << anchor.y << " ×" << factor;
        }
    }
}

TEST(ViewZoom, EdgesHoldWhereThePictureIsLargerAndItIsCentredWhereSmaller)
{
    const ViewClient client{400, 300};
    const struct {
        PictureSize picture;
        ZoomView view;
        ViewOrigin origin;  // the picture's lower-left corner after clamping
    } cases[] = {
        // Larger both ways, moved past the left and bottom edges: held there.
        {{800, 600}, {1.0, 0, 0}, {0, 0}},
        // Past the right and top edges.
        {{800, 600}, {1.0, 10000, 10000}, {400 - 800, 300 - 600}},
        // Inside the limits: left alone.
        {{800, 600}, {1.0, 300, 250}, {200 - 300, 150 - 250}},
        // Wide: held in x, centred in y.
        {{800, 100}, {2.0, 50, 0}, {0, (300 - 200) / 2.0}},
        // Smaller both ways: centred whatever the centre asked.
        {{100, 50}, {2.0, 0, 9}, {100, 100}},
    };
    for (const auto& c : cases) {
        const ViewOrigin origin = OriginOf(ClampView(c.view, client, c.picture), client);
        EXPECT_DOUBLE_EQ(origin.x, c.origin.x) << c.picture.width << "x" << c.picture.height;
        EXPECT_DOUBLE_EQ(origin.y, c.origin.y) << c.picture.width << "x" << c.picture.height;
    }
}

TEST(ViewZoom, PanningFollowsThePointerUntilAnEdgeMeetsTheClients)
{
    const PictureSize picture{800, 600};
    const ViewClient client{400, 300};
    const ZoomView start = ClampView({1.0, 400, 300}, client, picture);
    const ViewOrigin before = OriginOf(start, client);
    const ZoomView moved = PanBy(start, 30, -20, client, picture);
    EXPECT_DOUBLE_EQ(OriginOf(moved, client).x, before.x + 30);
    EXPECT_DOUBLE_EQ(OriginOf(moved, client).y, before.y - 20);
    // Far to the right and down: the left edge stops at the client's left, the top at its top.
    const ZoomView far = PanBy(start, 5000, -5000, client, picture);
    EXPECT_DOUBLE_EQ(OriginOf(far, client).x, 0);
    EXPECT_DOUBLE_EQ(OriginOf(far, client).y + 600, 300);
}

TEST(ViewZoom, ThePlacedPictureBecomesTheSameView)
{
    // 100 × 50 fitted into 400 × 200 with its proportions: 2×, centred.
    const ZoomView view = ViewOfPlacement({100, 50, 300, 150}, {400, 200}, {100, 50});
    EXPECT_DOUBLE_EQ(view.scale, 2.0);
    EXPECT_DOUBLE_EQ(view.centreX, 50);
    EXPECT_DOUBLE_EQ(view.centreY, 25);
    // Stretched unevenly: the smaller scale, the whole picture still in view.
    const ZoomView stretched = ViewOfPlacement({0, 0, 400, 200}, {400, 200}, {100, 50});
    EXPECT_DOUBLE_EQ(stretched.scale, 4.0);
}

TEST(ViewZoom, OnlyThePartOnTheClientIsDrawn)
{
    const PictureSize picture{40000, 30000};
    const ViewClient client{800, 600};
    const struct {
        double scale;
    } cases[] = {{64.0}, {8.0}, {1.0}, {1.7}};
    for (const auto& c : cases) {
        const ZoomView view = ClampView({c.scale, 12345.3, 20000.8}, client, picture);
        const VisiblePart part = VisiblePartOf(view, client, picture);
        ASSERT_FALSE(part.empty);
        const int width = part.source.right - part.source.left;
        const int height = part.source.top - part.source.bottom;
        EXPECT_LE(width, std::ceil(800 / c.scale) + 1) << c.scale;
        EXPECT_LE(height, std::ceil(600 / c.scale) + 1) << c.scale;
        // The part covers the client, and its corner lies on a whole device pixel.
        EXPECT_LE(part.to.left, 0);
        EXPECT_LE(part.to.bottom, 0);
        EXPECT_GE(part.to.right, 800);
        EXPECT_GE(part.to.top, 600);
        EXPECT_NEAR(part.to.right - part.to.left, width * c.scale, 1e-9);
        const double cornerX = part.to.left - part.source.left * c.scale;
        EXPECT_DOUBLE_EQ(cornerX, std::round(cornerX));
    }
    // At 100 % a pixel is a device pixel, exactly.
    const VisiblePart actual = VisiblePartOf(ClampView({1.0, 333.5, 222.5}, client, {1000, 700}), client, {1000, 700});
    EXPECT_DOUBLE_EQ(actual.to.right - actual.to.left, actual.source.right - actual.source.left);
    EXPECT_DOUBLE_EQ(actual.to.left, std::round(actual.to.left));
    EXPECT_DOUBLE_EQ(actual.to.bottom, std::round(actual.to.bottom));
    // A picture smaller than the client is drawn whole.
    const VisiblePart small = VisiblePartOf(ClampView({2.0, 0, 0}, client, {100, 50}), client, {100, 50});
    EXPECT_EQ(small.source.right, 100);
    EXPECT_EQ(small.source.top, 50);
    EXPECT_DOUBLE_EQ(small.to.left, 300);
    EXPECT_DOUBLE_EQ(small.to.bottom, 250);
}

}  // namespace
