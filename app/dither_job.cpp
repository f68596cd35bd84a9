// The Dither command's job: the picture converted to gray and dithered
// on a picture of its own, committed once; in the viewer off the window's
// thread (DitherThread).
#include "app/dither_job.h"

#include "app/edit_commands.h"
#include "app/idle_sem.h"
#include "app/image_record.h"
#include "app/pointer.h"

DitherParams ditherParams;
DitherProgress ditherProgress;
std::atomic<bool> ditherRunning{false};

bool DitherImage(pf::Window window, const DitherSettings& settings, DitherProgress* progress)
{
    // The job only reads the picture until it commits: the commands that
    // change it wait for idleSem, and painting only reads it too.
    PictureView view;
    if (!DisplayPictureView(&view))
        return false;
    SetWaitPointer(window);
    Picture dithered;
    // A cancelled run commits nothing; its picture goes with this frame.
    return DitherPicture(view, settings, &dithered, progress) && CommitDisplayPicture(window, std::move(dithered));
}

namespace {

// Each new percentage repaints the window, which draws the progress bar.
void RepaintProgress(void* window)
{
    pf::InvalidateWindow(static_cast<pf::Window>(reinterpret_cast<std::uintptr_t>(window)));
}

}  // namespace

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

    // Painting goes on while the job runs; the commit takes the record's and
    // the display's locks so a paint never sees either half replaced. A failed run
    // leaves the image as it was.
    ditherProgress.changed = RepaintProgress;
    ditherProgress.context = reinterpret_cast<void*>(static_cast<std::uintptr_t>(window));
    DitherImage(window, settings, &ditherProgress);
    // The job showed the wait pointer; it is not the window's wait once the job ends.
    RestorePointer();
    // The progress bar goes, whether the job finished or was cancelled.
    ditherRunning = false;
    pf::InvalidateWindow(window);

    // The job is over, whatever its outcome: waiting commands and exit go on.
    idleSem.Post();
}
