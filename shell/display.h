// The window's display: painting the picture, its palette, and (declared in
// app/window_display.h for the program's logic) its bitmap and the window
// sized to the picture.
#pragma once

#include <cstdint>

#include "app/window_display.h"
#include "platform/platform.h"

// The palette last made by RealizeImagePalette; 0 while none exists.
extern pf::Palette imagePalette;

// Gives the display a palette made from the picture's colours where the
// display has a palette manager; called before every display bitmap is made
// and on every paint of a picture.
void RealizeImagePalette(pf::Window client, pf::PresentationSpace ps);

// The two colours of a paint, 0x00RRGGBB.
inline constexpr std::uint32_t NO_IMAGE_BACKGROUND = 0xCCCCCC;  // light grey
inline constexpr std::uint32_t NO_IMAGE_NEUTRAL = 0x000000;
inline constexpr std::uint32_t IMAGE_BACKGROUND = 0x000000;  // black around the picture
inline constexpr std::uint32_t IMAGE_NEUTRAL = 0xFFFFFF;

// Where a cx × cy picture goes in a W × H client.
struct ImagePlacement {
    bool stretched;  // false: drawn unscaled with its lower-left corner at (rect.left, rect.bottom)
    pf::Rect rect;
};
ImagePlacement PlaceImage(int clientWidth, int clientHeight, std::uint32_t cx, std::uint32_t cy, bool originalSize,
                          bool keepAspectRatio);

// The progress bar painted over the picture while a dithering job runs: a
// frame, the track inside it, and the part done (empty at 0 per cent, the
// whole track at 100), low in the middle of a W × H client.
struct ProgressBar {
    pf::Rect frame;
    pf::Rect track;
    pf::Rect done;
};
inline constexpr std::uint32_t PROGRESS_FRAME = 0x000000;
inline constexpr std::uint32_t PROGRESS_TRACK = 0xFFFFFF;
inline constexpr std::uint32_t PROGRESS_DONE = 0x3070D0;  // blue
ProgressBar PlaceProgressBar(int clientWidth, int clientHeight, int percent);

// WM_PAINT of the main window.
void PaintClient(pf::Window client);

// Forgets the small picture SizeWindowToImage centred in a client widened
// to the menu bar (the window is going, or tests start again).
void ForgetSmallPicture();
