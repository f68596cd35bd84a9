/*
 * Computes the free zoom's geometry in device pixels. A ZoomView (a scale and the picture point at
 * the client's centre) gives the picture's origin; zooming about an anchor, panning and 100 % each
 * derive a new view, and every one passes through ClampView, so the scale stays between
 * MinimumZoom and MAXIMUM_ZOOM and the picture either covers the client or sits centred in it.
 * VisiblePartOf turns a view into the picture pixels to draw and their device rectangle.
 */
#include "shell/view_zoom.h"

#include <algorithm>
#include <cmath>

double MinimumZoom(PictureSize picture)
{
    // The 1 keeps an empty picture from dividing by zero. A 4000 × 3000 picture gives 16 / 4000 =
    // 0.004; a 10 × 8 picture gives 1.6, held to 1.0.
    const double longest = std::max({picture.width, picture.height, std::uint32_t{1}});
    return std::min(1.0, SMALLEST_ZOOMED_SIDE / longest);
}

double ClampZoom(double scale, PictureSize picture)
{
    // A zero, negative or NaN scale is replaced by 1.0 before clamping.
    if (!(scale > 0))  // also NaN
        scale = 1.0;
    return std::clamp(scale, MinimumZoom(picture), MAXIMUM_ZOOM);
}

ViewOrigin OriginOf(const ZoomView& view, ViewClient client)
{
    // A client 1000 wide, centreX 200 and scale 2 put the picture's left edge at 500 − 400 = 100.
    return {client.width / 2 - view.centreX * view.scale, client.height / 2 - view.centreY * view.scale};
}

namespace {

// The centre along one direction: held so the picture's edges stay beyond
// the client's, or the picture's middle when it is smaller.
double ClampCentre(double centre, double clientSize, double pictureSize, double scale)
{
    // Half the client measured in picture pixels. Client 1000, picture 800, scale 2: 1600 exceeds
    // 1000, half is 250, and the centre is held within [250, 550].
    const double half = clientSize / (2 * scale);
    if (pictureSize * scale <= clientSize)
        return pictureSize / 2;
    // Reached only when pictureSize × scale exceeds clientSize, so half is below pictureSize −
    // half and the clamp's bounds are in order.
    return std::clamp(centre, half, pictureSize - half);
}

}  // namespace

ZoomView ClampView(ZoomView view, ViewClient client, PictureSize picture)
{
    view.scale = ClampZoom(view.scale, picture);
    view.centreX = ClampCentre(view.centreX, client.width, picture.width, view.scale);
    view.centreY = ClampCentre(view.centreY, client.height, picture.height, view.scale);
    return view;
}

ZoomView ViewOfPlacement(pf::DeviceRect placed, ViewClient client, PictureSize picture)
{
    const double width = std::max<double>(picture.width, 1);
    const double height = std::max<double>(picture.height, 1);
    // Each axis keeps its own scale for its centre; the view takes the smaller. A 400 × 300
    // picture placed from (300, 150) to (700, 450) in a 1000 × 600 client gives scale 1 and centre
    // (200, 150).
    const double scaleX = (placed.right - placed.left) / width;
    const double scaleY = (placed.top - placed.bottom) / height;
    ZoomView view;
    view.scale = std::min(scaleX, scaleY);
    // An empty placement falls back to the picture's middle rather than dividing by zero.
    view.centreX = scaleX > 0 ? (client.width / 2 - placed.left) / scaleX : width / 2;
    view.centreY = scaleY > 0 ? (client.height / 2 - placed.bottom) / scaleY : height / 2;
    return ClampView(view, client, picture);
}

ZoomView ZoomAbout(const ZoomView& view, double factor, ViewOrigin anchor, ViewClient client, PictureSize picture)
{
    const ViewOrigin origin = OriginOf(view, client);
    // The picture point under the anchor, which is to stay there.
    const double pointX = (anchor.x - origin.x) / view.scale;
    const double pointY = (anchor.y - origin.y) / view.scale;
    ZoomView zoomed;
    zoomed.scale = ClampZoom(view.scale * factor, picture);
    // The new centre puts the same picture point back under the anchor at the new scale; zooming
    // about the client's centre leaves the centre as it was.
    zoomed.centreX = pointX + (client.width / 2 - anchor.x) / zoomed.scale;
    zoomed.centreY = pointY + (client.height / 2 - anchor.y) / zoomed.scale;
    return ClampView(zoomed, client, picture);
}

ZoomView ActualPixels(const ZoomView& view, ViewClient client, PictureSize picture)
{
    ZoomView actual = view;
    // Only the scale changes; the clamp may then move the centre or, when the picture now fits,
    // centre it.
    actual.scale = 1.0;
    return ClampView(actual, client, picture);
}

ZoomView PanBy(const ZoomView& view, double dx, double dy, ViewClient client, PictureSize picture)
{
    ZoomView moved = view;
    // Dividing by the scale makes a drag of n device pixels move the picture by n device pixels.
    moved.centreX -= dx / view.scale;
    moved.centreY -= dy / view.scale;
    return ClampView(moved, client, picture);
}

double WheelZoomFactor(int delta)
{
    // A delta of 120 gives 1.25, −240 gives 1.25⁻² = 0.64, and 60 gives about 1.118.
    return std::pow(ZOOM_STEP, static_cast<double>(delta) / WHEEL_NOTCH);
}

VisiblePart VisiblePartOf(const ZoomView& view, ViewClient client, PictureSize picture)
{
    VisiblePart part;
    if (picture.width == 0 || picture.height == 0 || !(view.scale > 0))
        return part;
    const ViewOrigin exact = OriginOf(view, client);
    // Rounding the origin puts the picture's corner on a whole device pixel.
    const double originX = std::round(exact.x);
    const double originY = std::round(exact.y);
    const double s = view.scale;
    // The picture pixels that reach into the client, whole.
    const double left = std::clamp(std::floor(-originX / s), 0.0, double(picture.width));
    const double right = std::clamp(std::ceil((client.width - originX) / s), 0.0, double(picture.width));
    const double bottom = std::clamp(std::floor(-originY / s), 0.0, double(picture.height));
    const double top = std::clamp(std::ceil((client.height - originY) / s), 0.0, double(picture.height));
    if (right <= left || top <= bottom)
        return part;
    part.empty = false;
    part.source = {int(left), int(bottom), int(right), int(top)};
    // Taken from the rounded origin, so the rectangle can reach past the client by part of a
    // picture pixel.
    part.to = {originX + left * s, originY + bottom * s, originX + right * s, originY + top * s};
    return part;
}
