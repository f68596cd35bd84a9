// The slideshow (F5): the next picture of the folder or command-line list
// every few seconds, from the shown one, until a key or a click stops it and
// the picture it started from is shown again. Each next picture is decoded
// on a thread while the one before is on the screen.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// The timer the slideshow runs on, and its period.
inline constexpr std::uint16_t kSlideshowTimer = 1;
inline constexpr std::uint32_t kSlideshowMilliseconds = 4000;

bool SlideshowRunning();

// Starts from the shown picture; does nothing without a file shown (a paste,
// standard input, nothing) or when one runs already.
void StartSlideshow(pf::Window client);

// The timer ran out: the next picture.
void SlideshowTick(pf::Window client);

// Stops and shows again the picture (and page) the slideshow started from.
void StopSlideshow(pf::Window client);

// Waits until the next picture has been decoded ahead, or none could be (tests).
void SlideshowWaitAhead();

// Forgets a running slideshow without touching the window (tests, start-up).
void ResetSlideshow();
