// What the client shows of the picture, and the pointer, wheel, key and menu
// actions that change it: the fitted display (as the Window options place
// the picture) or a free zoom with its position, and fullscreen.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "shell/view_zoom.h"

struct ViewState {
    bool zoomed = false;  // false: the fitted display
    ZoomView zoom;        // while zoomed
    PictureSize picture;  // the picture size the zoom was made for
    bool fullScreen = false;
    bool dragging = false;
    pf::Point dragFrom;  // the pointer's last place while dragging
};
const ViewState& CurrentView();

// Whether a free zoom is shown for a picture of this size (a zoom made for
// another size no longer applies).
bool ZoomedOn(PictureSize picture);

// The client in device pixels.
ViewClient DeviceClientOf(pf::Window client);

// Back to the fitted display.
void FitView(pf::Window client);
// Zoomed by `factor` about a point of the client (window coordinates).
void ZoomViewAbout(pf::Window client, double factor, pf::Point at);
// Zoomed by `factor` about the client's centre.
void ZoomViewAtCentre(pf::Window client, double factor);
// 100 %: one picture pixel per device pixel, about the client's centre.
void ShowActualPixels(pf::Window client);

// The left button and the pointer: dragging moves a zoomed picture.
void ViewButtonDown(pf::Window client, pf::Point at);
void ViewPointerMoved(pf::Window client, pf::Point at);
void ViewButtonUp(pf::Window client);

void SetFullScreenView(pf::Window client, bool fullScreen);
void ToggleFullScreenView(pf::Window client);

// Forgets the zoom and fullscreen (the window is going, or tests start again).
void ForgetView();

// What a command may change of the picture: which display bitmap is shown,
// and its size.
struct PictureSnapshot {
    pf::Bitmap bitmap = 0;
    PictureSize size;
};
PictureSnapshot SnapshotPicture();
// After a command or a dropped file: a new picture, or one of another
// size, is shown fitted.
void FitIfPictureChanged(pf::Window client, const PictureSnapshot& before, bool newPictureFits);
