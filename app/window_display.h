// What the program's logic asks of the window's display, which shell/
// provides: its bitmap of the picture, its palette and the window sized to
// the picture.
#pragma once

#include <cstdint>

#include "image/picture.h"
#include "platform/platform.h"

// The record's picture changed (loaded, edited, undone or redone): the
// display makes its bitmap anew from it, or drops it when nothing is loaded,
// and repaints. Runs on the dithering thread too.
void ShowRecordPicture(pf::Window client);

// Shows `reduced` in the place a fullWidth × fullHeight picture takes,
// until the record's picture is shown (ShowRecordPicture). Painting treats
// it as the full picture: the full one replaces it without a move.
void ShowReducedPicture(pf::Window client, const Picture& reduced, std::uint32_t fullWidth, std::uint32_t fullHeight);

// The box, in device pixels, a reduced picture must cover to look as the
// full one would: the client or the screen, whichever is larger each way
// (the window may grow to the picture).
void ReducedDisplayBox(pf::Window client, std::uint32_t* width, std::uint32_t* height);

// Sizes the frame so its client is the image's size times `factor`, centred
// on the screen. Does nothing without an image.
void SizeWindowToImage(pf::Window client, float factor);
