/*
 * Holds one view state for the client: the fitted display or a free zoom tied to a picture size,
 * the drag in progress, and fullscreen. Each zoom or pan action reads the shown bitmap's size
 * under the display bitmap's mutex, turns what is on screen (the stored zoom or the fitted
 * placement) into a ZoomView, applies the view_zoom geometry and stores the result before
 * invalidating the window. Pointer places come in window coordinates and are scaled by the
 * window's device pixel ratio. SnapshotPicture before a command and FitIfPictureChanged after it
 * drop a zoom that no longer fits the picture.
 */
#include "shell/view_control.h"

#include <cmath>
#include <mutex>

#include "app/image_record.h"
#include "app/main_window_state.h"
#include "app/window_display.h"
#include "resources/ids.h"
#include "shell/display.h"
#include "shell/display_bitmap.h"

namespace {

// Read and written by every function here; only the display bitmap is read under a lock, this
// state is not.
ViewState view;

bool SamePicture(PictureSize a, PictureSize b)
{
    return a.width == b.width && a.height == b.height;
}

// The shown picture's size; false without one.
bool ShownPicture(PictureSize* picture)
{
    std::lock_guard lock(DisplayBitmapMutex());
    const DisplayBitmap& shown = CurrentDisplayBitmap();
    // A zero width or height also gives false, so callers never zoom a picture without area.
    if (!Record().loaded() || !shown.bitmap)
        return false;
    *picture = {shown.cx, shown.cy};
    return picture->width > 0 && picture->height > 0;
}

// A pointer place (a pixel of the window's coordinates) in device pixels: its middle.
ViewOrigin DevicePoint(pf::Window client, pf::Point at)
{
    const double ratio = pf::DevicePixelRatio(client);
    // At (10, 20) with a ratio of 2 this gives (21, 41), the middle of that window pixel's 2 × 2
    // device pixels.
    return {(at.x + 0.5) * ratio, (at.y + 0.5) * ratio};
}

// The view shown now, as a zoom: the free zoom, or the fitted display's equivalent.
ZoomView ShownView(pf::Window client, PictureSize picture)
{
    // A zoom stored for another picture size is ignored, and the fitted placement is converted
    // instead, so a zoom starts from what is actually shown.
    const ViewClient area = DeviceClientOf(client);
    if (ZoomedOn(picture))
        return ClampView(view.zoom, area, picture);
    const pf::Rect placed = FittedPlacement(client, picture.width, picture.height).rect;
    return ViewOfPlacement({double(placed.left), double(placed.bottom), double(placed.right), double(placed.top)}, area,
                           picture);
}

void Show(pf::Window client, const ZoomView& zoom, PictureSize picture)
{
    // The picture size is stored with the zoom so ZoomedOn drops it once a picture of another size
    // shows.
    view.zoomed = true;
    view.zoom = zoom;
    view.picture = picture;
    pf::InvalidateWindow(client);
}

}  // namespace

const ViewState& CurrentView()
{
    return view;
}

bool ZoomedOn(PictureSize picture)
{
    return view.zoomed && SamePicture(view.picture, picture);
}

ViewClient DeviceClientOf(pf::Window client)
{
    const pf::Rect rect = pf::QueryWindowRect(client);
    const double ratio = pf::DevicePixelRatio(client);
    // The rect's right and top serve as width and height, rounded: 801 × 1.25 = 1001.25 gives
    // 1001.
    return {std::round(rect.right * ratio), std::round(rect.top * ratio)};
}

void FitView(pf::Window client)
{
    // The drag ends even when the view was already fitted; only a change from zoomed repaints.
    view.dragging = false;
    if (!view.zoomed)
        return;
    view.zoomed = false;
    pf::InvalidateWindow(client);
}

void ZoomViewAbout(pf::Window client, double factor, pf::Point at)
{
    PictureSize picture;
    if (!ShownPicture(&picture))
        return;
    const ZoomView from = ShownView(client, picture);
    Show(client, ZoomAbout(from, factor, DevicePoint(client, at), DeviceClientOf(client), picture), picture);
}

void ZoomViewAtCentre(pf::Window client, double factor)
{
    PictureSize picture;
    if (!ShownPicture(&picture))
        return;
    const ViewClient area = DeviceClientOf(client);
    const ZoomView from = ShownView(client, picture);
    // A 1000 × 600 client zooms about (500, 300).
    Show(client, ZoomAbout(from, factor, {area.width / 2, area.height / 2}, area, picture), picture);
}

void ShowActualPixels(pf::Window client)
{
    PictureSize picture;
    if (!ShownPicture(&picture))
        return;
    Show(client, ActualPixels(ShownView(client, picture), DeviceClientOf(client), picture), picture);
}

void ViewButtonDown(pf::Window, pf::Point at)
{
    view.dragging = true;
    view.dragFrom = at;
}

void ViewPointerMoved(pf::Window client, pf::Point at)
{
    if (!view.dragging)
        return;
    const int dx = at.x - view.dragFrom.x;
    const int dy = at.y - view.dragFrom.y;
    // The last place moves on before any early return, so a move with no picture adds nothing to
    // the next step.
    view.dragFrom = at;
    PictureSize picture;
    if ((dx == 0 && dy == 0) || !ShownPicture(&picture))
        return;
    // A fitted picture moves only when it is larger than the client (at its
    // original size); it then stays where it was dragged, as a zoom.
    const double ratio = pf::DevicePixelRatio(client);
    const ViewClient area = DeviceClientOf(client);
    const ZoomView from = ShownView(client, picture);
    const ZoomView moved = PanBy(from, dx * ratio, dy * ratio, area, picture);
    // A fitted picture that cannot move comes back from ClampView unchanged; it then stays fitted
    // and nothing repaints.
    if (moved.centreX != from.centreX || moved.centreY != from.centreY)
        Show(client, moved, picture);
}

void ViewButtonUp(pf::Window)
{
    view.dragging = false;
}

void SetFullScreenView(pf::Window client, bool fullScreen)
{
    // Setting the same state again touches neither the frame nor the menu check.
    if (view.fullScreen == fullScreen)
        return;
    // Either way the picture starts fitted to its new room.
    view.fullScreen = fullScreen;
    view.zoomed = false;
    view.dragging = false;
    pf::SetFullScreen(pf::FrameOf(client), fullScreen);
    SetMenuCheck(client, IDM_FULLSCREEN, fullScreen);
    pf::InvalidateWindow(client);
}

void ToggleFullScreenView(pf::Window client)
{
    SetFullScreenView(client, !view.fullScreen);
}

void ForgetView()
{
    // Back to the defaults, fullscreen off too, without changing the frame or the menu.
    view = ViewState{};
}

PictureSnapshot SnapshotPicture()
{
    std::lock_guard lock(DisplayBitmapMutex());
    PictureSnapshot snapshot;
    const DisplayBitmap& shown = CurrentDisplayBitmap();
    // Unlike ShownPicture, a reduced bitmap counts without a loaded record; otherwise the snapshot
    // keeps a bitmap of 0 and a size of 0 × 0.
    if ((!Record().loaded() && !shown.reduced) || !shown.bitmap)
        return snapshot;
    snapshot.bitmap = shown.bitmap;
    snapshot.size = {shown.cx, shown.cy};
    return snapshot;
}

void FitIfPictureChanged(pf::Window client, const PictureSnapshot& before, bool newPictureFits)
{
    const PictureSnapshot after = SnapshotPicture();
    const bool otherSize = !SamePicture(before.size, after.size);
    const bool newPicture = before.bitmap != after.bitmap;
    // Another size always fits; the same size on another bitmap fits only when newPictureFits asks
    // it, so an 800 × 600 replaced by an 800 × 600 keeps its zoom when it is false.
    if (otherSize || (newPictureFits && newPicture))
        FitView(client);
}
