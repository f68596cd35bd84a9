// The edit commands of the main window: each runs its kernel on the display
// side and commits the result (CommitDisplayPicture), which rebuilds the
// display bitmap and invalidates the window. The command handler sizes the
// window to the image afterwards when "Adjust window size" is on.
#pragma once

#include "image/picture.h"
#include "ops/dither.h"
#include "ops/resize.h"
#include "platform/platform.h"

// A view of the display side when the record holds one the edits can work
// on: loaded, both display blocks present and imageBits as large as the
// header says. False otherwise.
bool DisplayPictureView(PictureView* view);

// The image made 8 bits per pixel with the 256-step gray table. False (the
// image unchanged) when no image is loaded or memory is short.
bool ConvertToGray(pf::Window window);

// The image made its negative. False when no image is loaded or memory is short.
bool InvertImage(pf::Window window);

// horizontal 1: the picture upside down; horizontal 0: every row reversed.
// False (the image unchanged) when no image is loaded or memory is short.
bool MirrorImage(pf::Window window, int horizontal);

// right 1: a quarter turn clockwise; right 0: counter-clockwise.
// False (the image unchanged) when no image is loaded or memory is short.
bool RotateImage(pf::Window window, int right);

// The image scaled as the request asks. False (the image unchanged) when no
// image is loaded, the choice is unknown, the new image would exceed the size
// limit or memory is short.
bool ResizeDisplayImage(pf::Window window, const ResizeRequest& request);

// The image converted to gray, dithered and committed once as the 1-bit
// image. Runs on the dithering thread (DitherThread) as well as in line.
// False (the image unchanged) when no image is loaded, memory is short or
// progress (may be null) asked to cancel.
bool DitherImage(pf::Window window, const DitherSettings& settings, DitherProgress* progress = nullptr);
