// The slideshow on the screen: F5 starts it fullscreen, and its end gives
// the window back as it was (windowed if it was windowed). The slideshow's
// own steps live in app/slideshow; fullscreen is the shell's.
#pragma once

#include "platform/platform.h"

// F5: starts the slideshow, and goes fullscreen when it started and the
// window was not fullscreen already.
void StartSlideshowFullScreen(pf::Window client);

// A key, a click or a command: stops the slideshow, and leaves the
// fullscreen it went into.
void StopSlideshowFullScreen(pf::Window client);

// Forgets the fullscreen a slideshow went into (the window is going, or
// tests start again).
void ForgetSlideshowView();
