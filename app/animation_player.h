// Plays an animated GIF, WebP or JPEG XL, or an AVIF sequence, in the
// window. The record keeps the first frame (edits, Copy, Save As, Print and
// Image information act on it); the frames
// after it are drawn ahead on a worker thread, one at a time (the canvas and
// the next frame are all it holds), and shown in place of the display side
// at the times the frames' delays give. An edit stops the playback and the
// edited first frame shows; undoing back to the unedited picture plays it
// again. Space pauses and resumes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"

// The timer the playback runs on.
inline constexpr std::uint16_t kAnimationTimer = 2;

// Milliseconds from any fixed point; the playback reads the time only
// through this, so a test can set it.
using AnimationClock = std::uint64_t (*)();
void SetAnimationClock(AnimationClock clock);  // nullptr: the steady clock

// Starts playing the file just loaded when it is a GIF of several frames,
// or an animated WebP or JPEG XL or an AVIF sequence of several frames
// (their loop counts are the plays in all, 0 for ever; an AVIF sequence
// plays for ever unless libavif gives its repetitions). Anything playing
// before stops first.
void StartAnimation(pf::Window client, const std::string& path);

// Stops at once (a browse, an open, a paste): the worker is told to stop and
// waited for, the frame bitmap goes and the record's picture shows.
void StopAnimation(pf::Window client);

// The timer ran out: the frame that is due, when the worker has it ready.
void AnimationTick(pf::Window client);

// Space: pauses, or resumes where it paused.
void ToggleAnimationPause(pf::Window client);

bool AnimationActive();
bool AnimationPaused();
// How many frames have been shown since the start, the first counting 0
// (a second play's first frame is frameCount).
std::uint64_t AnimationFramesShown();

// The bitmap to draw instead of the display side, or 0 for the display side.
pf::Bitmap AnimationFrameBitmap();

// That bitmap with its size, which is the animation's canvas: a GIF's
// logical screen may be larger than its first image.
struct AnimationFrame {
    pf::Bitmap bitmap = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
AnimationFrame ShownAnimationFrame();

// Waits until the worker has the next frame ready or has ended (tests).
void AnimationWaitAhead();
