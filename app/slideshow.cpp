#include "app/slideshow.h"

#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/browse_command.h"
#include "app/browse_list.h"
#include "app/file_open.h"
#include "app/image_record.h"
#include "app/options.h"
#include "app/window_display.h"
#include "formats/load_picture.h"

namespace {

// The next picture, decoded on a thread while the shown one is on the
// screen, so the change comes on time. One picture ahead at most.
struct Preload {
    std::thread worker;
    std::string path;
    DecodeResult loaded;
};

struct SlideshowState {
    bool running = false;
    std::string startFile;
    std::size_t startPage = 0;
    std::unique_ptr<Preload> preload;
};
SlideshowState slideshow;

// Decodes the first of the files after the shown one that loads.
void StartPreload()
{
    auto preload = std::make_unique<Preload>();
    Preload* target = preload.get();
    std::vector<std::string> candidates = BrowseStepPaths(Record().fileName(), BrowseStep::Next);
    target->worker = std::thread([target, candidates = std::move(candidates)] {
        for (const std::string& path : candidates) {
            DecodeResult loaded = LoadPicturePage(path, 0);
            if (loaded.ok()) {
                target->path = path;
                target->loaded = std::move(loaded);
                return;
            }
        }
    });
    slideshow.preload = std::move(preload);
}

// Waits for the preload thread; the preloaded picture, if any, stays.
void FinishPreload()
{
    if (slideshow.preload && slideshow.preload->worker.joinable())
        slideshow.preload->worker.join();
}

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
    slideshow.startFile = Record().fileName();
    slideshow.startPage = browseState.page;
    pf::WatchUserInput(client, true);
    StartPreload();
}

void SlideshowTick(pf::Window client)
{
    if (!slideshow.running)
        return;
    FinishPreload();
    std::unique_ptr<Preload> preload = std::move(slideshow.preload);
    // The preloaded picture; without one (nothing else loaded, or memory ran
    // short installing it) a step as the keys take it.
    if (preload && preload->loaded.ok() && OpenLoadedQuietly(client, preload->path, std::move(preload->loaded))) {
        if (viewerOptions.adjustWindowSize)
            SizeWindowToImage(client, 1.0f);
    } else {
        BrowseFolder(client, BrowseStep::Next);
    }
    StartPreload();
}

void StopSlideshow(pf::Window client)
{
    if (!slideshow.running)
        return;
    pf::StopTimer(client, kSlideshowTimer);
    pf::WatchUserInput(client, false);
    FinishPreload();
    const std::string startFile = slideshow.startFile;
    const std::size_t startPage = slideshow.startPage;
    slideshow = SlideshowState{};
    if (Record().fileName() == startFile && browseState.page == startPage)
        return;  // it never moved on, or came round to it again
    if (!OpenFileQuietly(client, startFile, true))
        return;
    if (startPage > 0)
        OpenCurrentFilePage(client, startPage);
    if (viewerOptions.adjustWindowSize)
        SizeWindowToImage(client, 1.0f);
}

void SlideshowWaitAhead()
{
    FinishPreload();
}

void ResetSlideshow()
{
    FinishPreload();
    slideshow = SlideshowState{};
}
