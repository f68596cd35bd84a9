// The Dither command's thread: one dithering run off the window's thread.
#include "ops/dither.h"
#include "shell/commands.h"
#include "shell/display.h"
#include "shell/pointer.h"
#include "shell/shell.h"

void DitherThread(void* block)
{
    // Everything is taken out of the block first: once idleSem is posted the
    // window thread may fill it again for the next run.
    const auto* params = static_cast<const DitherParams*>(block);
    const pf::Window window = params->window;
    DitherSettings settings;
    settings.algorithm = params->algorithm;
    settings.threshold = params->threshold;
    settings.randomFactor = params->randomFactor;
    settings.destination = params->destination;
    settings.whiteLightGrey = params->whiteLightGrey;

    // Painting goes on while the job runs; the lock keeps it from seeing the
    // display side half replaced. A failed run leaves the image as it was.
    DitherImage(window, settings, &displayMutex);
    // The gray conversion showed the wait pointer; the job is not the window's wait.
    RestorePointer();

    // The job is over, whatever its outcome: waiting commands and exit go on.
    pf::PostEventSem(idleSem);
}
