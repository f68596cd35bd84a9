// The Dither command's background job: what the command hands its thread,
// how far the job is, and the thread procedure and dialog of the command.
#pragma once

#include <atomic>
#include <cstdint>

#include "ops/dither.h"
#include "platform/platform.h"

// What the Dither command hands its thread.
struct DitherParams {
    pf::Window window = 0;        // the client
    std::uint16_t algorithm = 0;  // the low 16 bits of ditherAlgorithm
    float threshold = 0.0f;       // ditherThreshold
    float randomFactor = 0.0f;    // ditherRandomFactor
    // Taken with the others before the thread starts: the Dither dialog may
    // change the options block while the job runs.
    DitherDestination destination = DitherDestination::Printer;  // from ditherDestination
    std::int32_t whiteLightGrey = 1;                             // ditherWhiteLightGrey
};
extern DitherParams ditherParams;
// How far the running dithering job is, and its cancel flag (Esc). The
// Dither command clears it and sets ditherRunning before the job starts; the
// job clears ditherRunning before it posts idleSem. The window paints a
// progress bar while ditherRunning is set.
extern DitherProgress ditherProgress;
extern std::atomic<bool> ditherRunning;

// Thread procedure; its argument is the DitherParams block. Posts idleSem when it ends.
void DitherThread(void* params);

// The Dither dialog (DLG_DITHER).
pf::Param DitherDialogProc(pf::Window dialog, pf::Message msg, pf::Param mp1, pf::Param mp2);
