// What the program's logic asks of the window's display, which shell/
// provides: its lock, its palette and the window sized to the picture.
#pragma once

#include <mutex>

#include "platform/platform.h"

// Held by painting while it reads the display side (dispHeader, dispInfo,
// imageBits, dispBitmap), and by any thread other than the window's that
// replaces those blocks (the dithering thread), so a paint never sees them
// half replaced.
extern std::mutex displayMutex;

// Sizes the frame so its client is the image's size times `factor`, centred
// on the screen. Does nothing without an image.
void SizeWindowToImage(pf::Window client, float factor);

// Gives the display a palette made from the image's colours where the
// display has a palette manager; called before every display bitmap is made
// and on every paint of an image.
void RealizeImagePalette(pf::Window client, pf::PresentationSpace ps);
