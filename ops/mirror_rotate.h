// Mirror and quarter-turn rotation of the display image. Both end by remaking
// the display bitmap and invalidating the window; the command handler sizes
// the window to the image afterwards when "Adjust window size" is on.
#pragma once

#include "shell/platform.h"

// horizontal 1: the picture upside down (rows in reverse order);
// horizontal 0: every row reversed left to right.
// False (the image unchanged) when no image is loaded or memory is short.
bool MirrorImage(pf::Window window, int horizontal);

// right 1: a quarter turn clockwise; right 0: counter-clockwise.
// False (the image unchanged) when no image is loaded or memory is short.
bool RotateImage(pf::Window window, int right);
