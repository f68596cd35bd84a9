#include "app/slideshow.h"

#include <cstddef>
#include <string>

#include "app/browse_command.h"
#include "app/browse_list.h"
#include "app/file_open.h"
#include "app/image_record.h"
#include "app/options.h"
#include "app/window_display.h"

namespace {

struct SlideshowState {
    bool running = false;
    std::string startFile;
    std::size_t startPage = 0;
};
SlideshowState slideshow;

}  // namespace

bool SlideshowRunning()
{
    return slideshow.running;
}

void StartSlideshow(pf::Window client)
{
    if (slideshow.running || !ShownPictureHasFile())
        return;
    if (!pf::StartTimer(client, kSlideshowTimer, kSlideshowMilliseconds))
        return;
    slideshow.running = true;
    slideshow.startFile = image.imageFileName;
    slideshow.startPage = browseState.page;
    pf::WatchUserInput(client, true);
}

void SlideshowTick(pf::Window client)
{
    if (slideshow.running)
        BrowseFolder(client, BrowseStep::Next);
}

void StopSlideshow(pf::Window client)
{
    if (!slideshow.running)
        return;
    pf::StopTimer(client, kSlideshowTimer);
    pf::WatchUserInput(client, false);
    const SlideshowState was = slideshow;
    slideshow = SlideshowState{};
    if (image.imageFileName == was.startFile && browseState.page == was.startPage)
        return;  // it never moved on, or came round to it again
    if (!OpenFileQuietly(client, was.startFile, true))
        return;
    if (was.startPage > 0)
        OpenCurrentFilePage(client, was.startPage);
    if (viewerOptions.adjustWindowSize)
        SizeWindowToImage(client, 1.0f);
}

void ResetSlideshow()
{
    slideshow = SlideshowState{};
}
