#include "shell/slideshow_view.h"

#include "app/slideshow.h"
#include "shell/view_control.h"

namespace {

// Whether the running slideshow made the window fullscreen.
bool wentFullScreen = false;

}  // namespace

void StartSlideshowFullScreen(pf::Window client)
{
    const bool wasFullScreen = CurrentView().fullScreen;
    StartSlideshow(client);
    if (!SlideshowRunning() || wasFullScreen)
        return;
    SetFullScreenView(client, true);
    wentFullScreen = true;
}

void StopSlideshowFullScreen(pf::Window client)
{
    // The start picture comes back first: the frame then returns to the
    // size it had for it when fullscreen ends.
    StopSlideshow(client);
    if (!wentFullScreen)
        return;
    wentFullScreen = false;
    SetFullScreenView(client, false);
}

void ForgetSlideshowView()
{
    wentFullScreen = false;
}
