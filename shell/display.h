// Display helpers: the image palette.
#pragma once

#include "shell/platform.h"

// Gives the display a palette made from the image's colours where the
// display has a palette manager; called before every display bitmap is made.
void RealizeImagePalette(pf::Window client, pf::PresentationSpace ps);
