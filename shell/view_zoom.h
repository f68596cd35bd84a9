// The free zoom of the picture inside the client: its scale and which point
// of the picture is at the client's centre. Pure geometry in device pixels,
// origin bottom left; the picture's own pixels count from its lower-left
// corner.
#pragma once

#include <cstdint>

#include "platform/platform.h"

inline constexpr double ZOOM_STEP = 1.25;             // one key press or wheel notch
inline constexpr double MAXIMUM_ZOOM = 64.0;          // 6400 %
inline constexpr double SMALLEST_ZOOMED_SIDE = 16.0;  // the whole picture fits in 16 × 16 at the least zoom
inline constexpr int WHEEL_NOTCH = 120;

struct ZoomView {
    double scale = 1.0;    // device pixels per picture pixel
    double centreX = 0.0;  // the picture point at the client's centre
    double centreY = 0.0;
};

struct ViewClient {
    double width = 0;  // the client in device pixels
    double height = 0;
};

struct PictureSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The least zoom: the whole picture fits in 16 × 16, or 100 % for a picture
// smaller than that.
double MinimumZoom(PictureSize picture);
double ClampZoom(double scale, PictureSize picture);

// Where the picture's lower-left corner lies in the client.
struct ViewOrigin {
    double x = 0;
    double y = 0;
};
ViewOrigin OriginOf(const ZoomView& view, ViewClient client);

// The view kept inside its limits: in a direction where the zoomed picture
// is larger than the client its edges stay at or beyond the client's; where
// it is smaller it is centred.
ZoomView ClampView(ZoomView view, ViewClient client, PictureSize picture);

// The view the fitted display shows: the picture placed in `placed` (device
// pixels) becomes a view of the same scale (the smaller of width and height
// when stretched unevenly) about the same centre.
ZoomView ViewOfPlacement(pf::DeviceRect placed, ViewClient client, PictureSize picture);

// Zoomed by `factor` with the picture point under `anchor` kept there (as far
// as the limits allow).
ZoomView ZoomAbout(const ZoomView& view, double factor, ViewOrigin anchor, ViewClient client, PictureSize picture);

// 100 %: one picture pixel on one device pixel, about the point at the client's centre.
ZoomView ActualPixels(const ZoomView& view, ViewClient client, PictureSize picture);

// Moved by (dx, dy) device pixels, as the pointer moves when dragging.
ZoomView PanBy(const ZoomView& view, double dx, double dy, ViewClient client, PictureSize picture);

// The zoom factor of a wheel turn in 1/120 of a notch (positive: in).
double WheelZoomFactor(int delta);

// The part of the picture a view shows: the picture pixels to draw and
// where they go. The picture's corner is put on a whole device pixel, so
// 100 % maps pixels one to one. Empty when nothing of it is in the client.
struct VisiblePart {
    bool empty = true;
    pf::Rect source;
    pf::DeviceRect to;
};
VisiblePart VisiblePartOf(const ZoomView& view, ViewClient client, PictureSize picture);
