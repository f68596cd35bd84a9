#include "app/load_ahead.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/browse_command.h"
#include "app/browse_list.h"
#include "app/edit_history.h"
#include "app/file_open.h"
#include "app/image_record.h"
#include "app/pointer.h"
#include "app/window_display.h"
#include "formats/detect_format.h"
#include "formats/load_picture.h"
#include "import/file_bytes.h"
#include "import/jpeg_scaled.h"

namespace {

// What tells a file changed on disk.
struct FileStamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified{};
    bool operator==(const FileStamp&) const = default;
};

bool StampOf(const std::string& path, FileStamp* stamp)
{
    std::error_code error;
    stamp->size = std::filesystem::file_size(path, error);
    if (error)
        return false;
    stamp->modified = std::filesystem::last_write_time(path, error);
    return !error;
}

// One file's decode. The worker writes the results under `mutex`; the
// window's thread takes them from there.
struct Decoding {
    std::string path;
    FileStamp stamp;
    // A reduced picture first, for a display box this large (0: none).
    std::uint32_t boxWidth = 0;
    std::uint32_t boxHeight = 0;
    std::atomic<bool> cancel{false};

    std::mutex mutex;
    std::condition_variable changed;
    bool reducedReady = false;
    Picture reduced;
    JpegShownSize fullSize;
    bool done = false;
    DecodeResult full;
    int waitsEntered = 0;
};
using DecodingPtr = std::shared_ptr<Decoding>;

// The whole picture: a JPEG decoded with the cancel looked at between row
// bands, any other format as every open reads it.
DecodeResult DecodeWhole(Decoding* decoding)
{
    FileHead head;
    if (head.Read(decoding->path) && DetectFormatFromBytes(head.bytes()) == FORMAT_JPEG) {
        FileBytes file;
        if (!file.Open(decoding->path)) {
            DecodeResult refused = Refuse(file.error());
            refused.formatName = "JPEG";
            return refused;
        }
        JpegScaling scaling;
        scaling.cancel = &decoding->cancel;
        DecodeResult result = DecodeJpegScaled(file.bytes(), scaling, nullptr);
        if (!result.ok())
            result.formatName = "JPEG";
        return result;
    }
    return LoadPicturePage(decoding->path, 0);
}

void DecodeFull(const DecodingPtr& decoding)
{
    DecodeResult full = decoding->cancel ? Refuse("cancelled") : DecodeWhole(decoding.get());
    std::lock_guard lock(decoding->mutex);
    decoding->full = std::move(full);
    decoding->done = true;
    decoding->changed.notify_all();
}

// A thread of the default worker, and whether its job has ended.
struct WorkerThread {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> ended;
};

struct LoaderState {
    LoadWorker* worker = nullptr;
    DecodingPtr target;  // the open in progress
    bool reducedShown = false;
    bool tellFailure = false;
    bool timerRunning = false;
    std::vector<DecodingPtr> ahead;  // neighbours, done or decoding
    // The file of the record's picture when it was shown, and its stamp then.
    std::string shownPath;
    FileStamp shownStamp;
    std::vector<WorkerThread> threads;  // of the default worker

    // The program ends: no thread may outlive what it decodes with.
    ~LoaderState()
    {
        if (target)
            target->cancel = true;
        for (const std::shared_ptr<Decoding>& decoding : ahead)
            decoding->cancel = true;
        for (WorkerThread& worker : threads)
            if (worker.thread.joinable())
                worker.thread.join();
    }
};
LoaderState loader;

void Run(std::function<void()> job)
{
    if (loader.worker) {
        loader.worker->Run(std::move(job));
        return;
    }
    auto ended = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([job = std::move(job), ended] {
        job();
        *ended = true;
    });
    loader.threads.push_back(WorkerThread{std::move(thread), std::move(ended)});
}

// The reduced picture, then the full one as a job of its own (a worker the
// test holds shows the step between).
void DecodeReducedThenFull(const DecodingPtr& decoding)
{
    if (!decoding->cancel) {
        FileBytes file;
        if (file.Open(decoding->path)) {
            ReducedJpeg reduced =
                DecodeJpegReduced(file.bytes(), decoding->boxWidth, decoding->boxHeight, &decoding->cancel);
            if (reduced.decoded.ok()) {
                std::lock_guard lock(decoding->mutex);
                decoding->reduced = std::move(reduced.decoded.picture);
                decoding->fullSize = reduced.fullSize;
                decoding->reducedReady = true;
                decoding->changed.notify_all();
            }
        }
    }
    if (loader.worker)
        loader.worker->Run([decoding] { DecodeFull(decoding); });
    else
        DecodeFull(decoding);
}

void Start(const DecodingPtr& decoding)
{
    if (decoding->boxWidth > 0)
        Run([decoding] { DecodeReducedThenFull(decoding); });
    else
        Run([decoding] { DecodeFull(decoding); });
}

void Cancel(const DecodingPtr& decoding)
{
    if (decoding)
        decoding->cancel = true;
}

bool IsDone(const DecodingPtr& decoding)
{
    std::lock_guard lock(decoding->mutex);
    return decoding->done;
}

// A JPEG larger than the display gets a reduced decode first: the box is
// what the display asks the reduced picture to cover.
bool WantsReducedFirst(pf::Window client, const std::string& path, std::uint32_t* boxWidth, std::uint32_t* boxHeight)
{
    FileHead head;
    if (!head.Read(path) || DetectFormatFromBytes(head.bytes()) != FORMAT_JPEG)
        return false;
    JpegShownSize size;
    if (!ReadJpegShownSize(head.bytes(), &size))
        return false;
    ReducedDisplayBox(client, boxWidth, boxHeight);
    return ReducedJpegDenominator(size.width, size.height, *boxWidth, *boxHeight) > 1;
}

void StartTimer(pf::Window client)
{
    if (!loader.timerRunning)
        loader.timerRunning = pf::StartTimer(client, kLoadAheadTimer, kLoadAheadPollMilliseconds);
}

void StopTimer(pf::Window client)
{
    if (loader.timerRunning)
        pf::StopTimer(client, kLoadAheadTimer);
    loader.timerRunning = false;
}

// Joins the default worker's threads whose jobs have ended, or all of them
// (a cancelled decode ends within a row band).
void JoinThreads(bool all)
{
    std::erase_if(loader.threads, [all](WorkerThread& worker) {
        if (!all && !*worker.ended)
            return false;
        if (worker.thread.joinable())
            worker.thread.join();
        return true;
    });
}

// Keeps of `ahead` only the decodes of `keep` (cancelling the others).
void KeepOnly(const std::vector<std::string>& keep)
{
    std::vector<DecodingPtr> kept;
    for (DecodingPtr& decoding : loader.ahead) {
        const bool wanted =
            std::find(keep.begin(), keep.end(), decoding->path) != keep.end() &&
            std::none_of(kept.begin(), kept.end(), [&](const DecodingPtr& k) { return k->path == decoding->path; });
        if (wanted)
            kept.push_back(std::move(decoding));
        else
            Cancel(decoding);
    }
    loader.ahead = std::move(kept);
}

// The first candidate each way from `path`.
std::vector<std::string> NeighboursOf(const std::string& path)
{
    std::vector<std::string> neighbours;
    for (BrowseStep step : {BrowseStep::Next, BrowseStep::Previous}) {
        const std::vector<std::string> candidates = BrowseStepPaths(path, step);
        if (!candidates.empty() && candidates.front() != path)
            neighbours.push_back(candidates.front());
    }
    return neighbours;
}

void ShowReducedWhenReady(pf::Window client)
{
    if (!loader.target || loader.reducedShown)
        return;
    Picture reduced;
    JpegShownSize fullSize;
    {
        std::lock_guard lock(loader.target->mutex);
        if (!loader.target->reducedReady)
            return;
        // The display makes its own bitmap: the reduced rows are not needed after.
        reduced = std::move(loader.target->reduced);
        fullSize = loader.target->fullSize;
    }
    loader.reducedShown = true;
    ShowReducedPicture(client, reduced, fullSize.width, fullSize.height);
}

// The pending open's full picture is decoded: it goes to the record.
void CompleteTarget(pf::Window client)
{
    DecodingPtr target = std::move(loader.target);
    loader.reducedShown = false;
    StopTimer(client);
    DecodeResult full;
    {
        std::lock_guard lock(target->mutex);
        full = std::move(target->full);
        target->reduced = Picture();
    }
    loader.shownStamp = target->stamp;
    CompletePendingOpen(client, target->path, std::move(full), loader.tellFailure);
}

}  // namespace

void SetLoadWorker(LoadWorker* worker)
{
    loader.worker = worker;
}

AheadTake TakeDecodedAhead(pf::Window client, const std::string& path, bool tellFailure, DecodeResult* complete)
{
    FileStamp stamp;
    const bool stamped = StampOf(path, &stamp);
    // The open already in progress for this very file goes on.
    if (loader.target && loader.target->path == path && stamped && loader.target->stamp == stamp) {
        loader.tellFailure = tellFailure;
        return AheadTake::Pending;
    }
    AbandonPendingOpen(client);
    JoinThreads(false);

    DecodingPtr found;
    for (auto it = loader.ahead.begin(); it != loader.ahead.end(); ++it)
        if ((*it)->path == path) {
            found = std::move(*it);
            loader.ahead.erase(it);
            break;
        }
    // Work on other files gives way to the picture asked for.
    for (const DecodingPtr& decoding : loader.ahead)
        if (!IsDone(decoding))
            Cancel(decoding);
    std::erase_if(loader.ahead, [](const DecodingPtr& decoding) { return decoding->cancel.load(); });

    if (found && (!stamped || !(found->stamp == stamp))) {
        Cancel(found);  // the file changed since: decoded again
        found.reset();
    }
    if (found) {
        std::unique_lock lock(found->mutex);
        // Without a reduced picture to show meanwhile, the open is whole or
        // nothing, as a file read here would be: the decode well under way
        // is waited for rather than begun again.
        if (found->boxWidth == 0)
            found->changed.wait(lock, [&] { return found->done; });
        if (found->done) {
            if (!found->full.ok())
                return AheadTake::None;  // told as the file's own load tells it
            *complete = std::move(found->full);
            loader.shownStamp = stamp;
            return AheadTake::Complete;
        }
    } else {
        std::uint32_t boxWidth = 0;
        std::uint32_t boxHeight = 0;
        if (!stamped || !WantsReducedFirst(client, path, &boxWidth, &boxHeight))
            return AheadTake::None;
        found = std::make_shared<Decoding>();
        found->path = path;
        found->stamp = stamp;
        found->boxWidth = boxWidth;
        found->boxHeight = boxHeight;
        Start(found);
    }
    loader.target = std::move(found);
    loader.reducedShown = false;
    loader.tellFailure = tellFailure;
    StartTimer(client);
    ShowReducedWhenReady(client);
    return AheadTake::Pending;
}

void KeepShownPictureAhead()
{
    const ImageRecord& record = Record();
    if (!record.loaded() || !ShownPictureHasFile() || record.fileName() != loader.shownPath ||
        browseState.pageCount != 1 || ProgramEditHistory().undoSteps() > 0 || record.picture().pixelsEdited)
        return;
    FileStamp stamp;
    if (!StampOf(loader.shownPath, &stamp) || !(stamp == loader.shownStamp))
        return;
    for (const DecodingPtr& decoding : loader.ahead)
        if (decoding->path == loader.shownPath)
            return;
    auto kept = std::make_shared<Decoding>();
    kept->path = loader.shownPath;
    kept->stamp = stamp;
    const std::string formatName = record.formatName();
    Picture picture;
    ReleaseImageInto(&picture);
    kept->full = Decoded(std::move(picture), formatName);
    kept->done = true;
    loader.ahead.push_back(std::move(kept));
}

void NoteShownPicture(pf::Window client, const std::string& path)
{
    loader.shownPath = path;
    if (!StampOf(path, &loader.shownStamp))
        loader.shownPath.clear();
    const std::vector<std::string> neighbours = NeighboursOf(path);
    KeepOnly(neighbours);
    JoinThreads(false);
    for (const std::string& neighbour : neighbours) {
        if (std::any_of(loader.ahead.begin(), loader.ahead.end(),
                        [&](const DecodingPtr& decoding) { return decoding->path == neighbour; }))
            continue;
        auto decoding = std::make_shared<Decoding>();
        decoding->path = neighbour;
        if (!StampOf(neighbour, &decoding->stamp))
            continue;
        // At display scale first, so a step there shows something at once
        // even before the whole picture is decoded.
        if (!WantsReducedFirst(client, neighbour, &decoding->boxWidth, &decoding->boxHeight))
            decoding->boxWidth = decoding->boxHeight = 0;
        loader.ahead.push_back(decoding);
        Start(decoding);
    }
}

void AbandonPendingOpen(pf::Window client)
{
    if (!loader.target)
        return;
    Cancel(loader.target);
    loader.target.reset();
    loader.reducedShown = false;
    StopTimer(client);
}

bool PendingOpen()
{
    return loader.target != nullptr;
}

bool PendingPictureSize(std::uint32_t* width, std::uint32_t* height)
{
    if (!loader.target)
        return false;
    FileHead head;
    JpegShownSize size;
    if (!head.Read(loader.target->path) || !ReadJpegShownSize(head.bytes(), &size))
        return false;
    *width = size.width;
    *height = size.height;
    return true;
}

void LoadAheadTick(pf::Window client)
{
    if (!loader.target) {
        StopTimer(client);
        return;
    }
    ShowReducedWhenReady(client);
    if (IsDone(loader.target))
        CompleteTarget(client);
}

void WaitForPendingPicture(pf::Window client)
{
    if (!loader.target)
        return;
    SetWaitPointer(client);
    {
        Decoding& target = *loader.target;
        std::unique_lock lock(target.mutex);
        ++target.waitsEntered;
        target.changed.notify_all();
        target.changed.wait(lock, [&] { return target.done; });
    }
    CompleteTarget(client);
}

int PendingWaitsEntered()
{
    if (!loader.target)
        return 0;
    std::lock_guard lock(loader.target->mutex);
    return loader.target->waitsEntered;
}

std::vector<std::string> PathsHeldAhead()
{
    std::vector<std::string> paths;
    for (const DecodingPtr& decoding : loader.ahead)
        paths.push_back(decoding->path);
    return paths;
}

void ResetLoadAhead(pf::Window client)
{
    AbandonPendingOpen(client);
    for (const DecodingPtr& decoding : loader.ahead)
        Cancel(decoding);
    loader.ahead.clear();
    JoinThreads(true);
    loader.shownPath.clear();
    loader.shownStamp = FileStamp{};
    loader.timerRunning = false;
}
