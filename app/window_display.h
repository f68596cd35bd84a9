// What the program's logic asks of the window's display, which shell/
// provides: its bitmap of the picture, its palette and the window sized to
// the picture.
#pragma once

#include "platform/platform.h"

// The record's picture changed (loaded, edited, undone or redone): the
// display makes its bitmap anew from it, or drops it when nothing is loaded,
// and repaints. Runs on the dithering thread too.
void ShowRecordPicture(pf::Window client);

// Sizes the frame so its client is the image's size times `factor`, centred
// on the screen. Does nothing without an image.
void SizeWindowToImage(pf::Window client, float factor);
