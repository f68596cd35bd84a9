#include "app/animation_player.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "app/edit_history.h"
#include "formats/detect_format.h"
#include "image/picture.h"
#include "import/animation_schedule.h"
#include "import/avif_animation.h"
#include "import/file_bytes.h"
#include "import/gif_animation.h"
#include "import/jxl_animation.h"
#include "import/webp_animation.h"

namespace {

// The frames of one file in order, each rendered whole; after the last the
// first again. Only the worker uses it.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    virtual bool Next(std::size_t frame, Picture* out) = 0;
};

// The window's colour where a GIF's canvas is clear: the image background of the display.
constexpr RGB2 kNeutral{0xC0, 0xC0, 0xC0, 0};

class GifFrameSource final : public FrameSource {
public:
    GifFrameSource(ByteSpan bytes, const GifAnimationInfo& info) : bytes_(bytes), info_(info) {}
    bool Next(std::size_t frame, Picture* out) override
    {
        if (!started_ && !canvas_.Start(info_))
            return false;
        started_ = true;
        return canvas_.Draw(bytes_, info_, frame) && canvas_.Render(kNeutral, out);
    }

private:
    ByteSpan bytes_;
    const GifAnimationInfo& info_;
    GifCanvas canvas_;
    bool started_ = false;
};

// A WebP's frames are composited over white, as its first frame was when loaded.
class WebPFrameSource final : public FrameSource {
public:
    explicit WebPFrameSource(ByteSpan bytes) : bytes_(bytes) {}
    bool Next(std::size_t, Picture* out) override
    {
        if (!opened_ && !frames_.Open(bytes_))
            return false;
        opened_ = true;
        return frames_.Next(RGB2{255, 255, 255, 0}, out);
    }

private:
    ByteSpan bytes_;
    WebPFrames frames_;
    bool opened_ = false;
};

// JPEG XL and AVIF frames come as they load: composited over white.
template <typename Frames>
class LoadedFrameSource final : public FrameSource {
public:
    explicit LoadedFrameSource(ByteSpan bytes) { frames_.Open(bytes); }
    bool Next(std::size_t, Picture* out) override { return frames_.Next(out); }

private:
    Frames frames_;
};

// What the worker and the window share: the file, its frames, and one slot
// for the next rendered frame.
struct Shared {
    FileBytes file;
    GifAnimationInfo gif;
    std::unique_ptr<FrameSource> source;
    std::size_t frameCount = 0;
    std::optional<std::uint64_t> plays;  // none: for ever

    std::mutex mutex;
    std::condition_variable changed;
    bool stop = false;
    bool ended = false;           // the worker drew its last frame or failed
    std::optional<Picture> next;  // the frame after the one shown
    std::uint64_t nextSequence = 0;
};

void Work(std::shared_ptr<Shared> shared)
{
    const std::size_t count = shared->frameCount;
    for (std::uint64_t sequence = 0;; ++sequence) {
        if (shared->plays && sequence >= *shared->plays * count)
            break;
        const std::size_t frame = static_cast<std::size_t>(sequence % count);
        Picture rendered;
        if (!shared->source->Next(frame, &rendered))
            break;
        if (sequence == 0)
            continue;  // the record shows the first frame of the first play
        std::unique_lock lock(shared->mutex);
        shared->changed.wait(lock, [&] { return shared->stop || !shared->next; });
        if (shared->stop)
            return;
        shared->next = std::move(rendered);
        shared->nextSequence = sequence;
        shared->changed.notify_all();
    }
    std::lock_guard lock(shared->mutex);
    shared->ended = true;
    shared->changed.notify_all();
}

std::uint64_t SteadyMilliseconds()
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

struct Player {
    std::shared_ptr<Shared> shared;
    std::thread worker;
    std::string path;
    std::optional<AnimationSchedule> schedule;
    std::uint64_t start = 0;  // the clock when the first frame showed
    std::uint64_t shown = 0;  // frames shown since, the first counting 0
    pf::Bitmap bitmap = 0;
    std::uint32_t bitmapWidth = 0;  // the frame's size: a GIF's canvas may be larger than its first image
    std::uint32_t bitmapHeight = 0;
    bool paused = false;
    std::uint64_t pausedAt = 0;
    bool editing = false;  // an edit stopped the playback
};

Player player;
AnimationClock clockNow = nullptr;

std::uint64_t Now()
{
    return clockNow ? clockNow() : SteadyMilliseconds();
}

void EndWorker()
{
    if (!player.shared)
        return;
    {
        std::lock_guard lock(player.shared->mutex);
        player.shared->stop = true;
        player.shared->changed.notify_all();
    }
    if (player.worker.joinable())
        player.worker.join();
    player.shared.reset();
}

void Arm(pf::Window client, std::uint64_t milliseconds)
{
    pf::StartTimer(client, kAnimationTimer, static_cast<std::uint32_t>(std::max<std::uint64_t>(milliseconds, 1)));
}

// Shows the rendered frame in place of the display side.
bool Show(pf::Window client, const Picture& frame)
{
    BITMAPINFO2 info;
    info.header = frame.header;
    const pf::PresentationSpace ps = pf::GetPresentationSpace(client);
    const pf::Bitmap bitmap = pf::CreateBitmap(ps, frame.header, frame.bits.data(), info);
    pf::ReleasePresentationSpace(ps);
    if (!bitmap)
        return false;
    pf::DeleteBitmap(player.bitmap);
    player.bitmap = bitmap;
    player.bitmapWidth = frame.width();
    player.bitmapHeight = frame.height();
    pf::InvalidateWindow(client);
    return true;
}

// The times of a JPEG XL or AVIF animation just read, and the source of its frames.
template <typename Frames>
bool TakeTimes(AnimationTimes* times, Shared* shared, std::vector<std::uint32_t>* delays)
{
    *delays = std::move(times->delaysMs);
    shared->plays = times->plays;
    shared->source = std::make_unique<LoadedFrameSource<Frames>>(shared->file.bytes());
    return true;
}

// The frames of a GIF, or an animated WebP, JPEG XL or AVIF: their source, delays and plays.
bool ReadFrames(Shared* shared, std::vector<std::uint32_t>* delays)
{
    const ByteSpan bytes = shared->file.bytes();
    std::string reason;
    const FormatCode format = DetectFormatFromBytes(bytes.first(std::min(bytes.size(), kFileHeadBytes)));
    AnimationTimes times;
    if (format == FORMAT_JXL)
        return ReadJxlFrameTimes(bytes, &times, &reason) && TakeTimes<JxlFrames>(&times, shared, delays);
    if (format == FORMAT_AVIF)
        return ReadAvifFrameTimes(bytes, &times, &reason) && TakeTimes<AvifFrames>(&times, shared, delays);
    if (format == FORMAT_WEBP) {
        WebPAnimationInfo info;
        if (!ReadWebPAnimation(bytes, &info, &reason))
            return false;
        *delays = info.delaysMs;
        for (std::uint32_t& delay : *delays)
            delay = std::max<std::uint32_t>(delay, 1);
        shared->plays = info.loopCount == 0 ? std::nullopt : std::optional<std::uint64_t>(info.loopCount);
        shared->source = std::make_unique<WebPFrameSource>(bytes);
        return true;
    }
    if (format != FORMAT_GIF || !ReadGifAnimation(bytes, &shared->gif, &reason))
        return false;
    // The record's first frame is the first image alone, shown as loaded;
    // the frames after it are the canvas of the logical screen, whatever
    // part of it the first image covers.
    for (const GifFrameInfo& frame : shared->gif.frames)
        delays->push_back(frame.delayMs);
    shared->plays = PlaysForLoopCount(shared->gif.loopCount);
    shared->source = std::make_unique<GifFrameSource>(bytes, shared->gif);
    return true;
}

}  // namespace

void SetAnimationClock(AnimationClock clock)
{
    clockNow = clock;
}

void StartAnimation(pf::Window client, const std::string& path)
{
    StopAnimation(client);
    auto shared = std::make_shared<Shared>();
    if (!shared->file.Open(path))
        return;
    std::vector<std::uint32_t> delays;
    if (!ReadFrames(shared.get(), &delays) || delays.size() < 2)
        return;
    shared->frameCount = delays.size();
    player.schedule.emplace(std::move(delays), shared->plays);
    player.shared = shared;
    player.path = path;
    player.start = Now();
    player.shown = 0;
    const std::uint32_t firstDelay = player.schedule->At(0).nextChange.value_or(1);
    player.worker = std::thread(Work, shared);
    Arm(client, firstDelay);
}

void StopAnimation(pf::Window client)
{
    if (!player.shared && !player.bitmap && !player.editing)
        return;
    pf::StopTimer(client, kAnimationTimer);
    EndWorker();
    if (player.bitmap) {
        pf::DeleteBitmap(player.bitmap);
        pf::InvalidateWindow(client);
    }
    player = Player{};
}

void AnimationTick(pf::Window client)
{
    if (!player.shared || player.paused)
        return;
    if (ProgramEditHistory().undoSteps() > 0) {
        // Edited: the record's picture shows, and the timer looks again for
        // an undo back to the unedited picture.
        if (!player.editing) {
            player.editing = true;
            pf::DeleteBitmap(player.bitmap);
            player.bitmap = 0;
            pf::InvalidateWindow(client);
        }
        Arm(client, 250);
        return;
    }
    if (player.editing) {
        // Undone: it plays again from the start.
        const std::string path = player.path;
        StartAnimation(client, path);
        return;
    }
    const std::size_t count = player.schedule->frameCount();
    const AnimationSchedule::Position due = player.schedule->At(Now() - player.start);
    const std::uint64_t target = due.play * count + due.frame;
    if (player.shown < target) {
        std::optional<Picture> frame;
        {
            std::lock_guard lock(player.shared->mutex);
            if (player.shared->next && player.shared->nextSequence == player.shown + 1) {
                frame = std::move(player.shared->next);
                player.shared->next.reset();
                player.shared->changed.notify_all();
            }
        }
        if (!frame) {
            Arm(client, 5);  // the worker is behind: look again soon
            return;
        }
        Show(client, *frame);
        ++player.shown;
    }
    if (player.shown < target)
        Arm(client, 1);  // late: the frames follow one another until they catch up
    else if (due.nextChange)
        Arm(client, *due.nextChange - (Now() - player.start));
    else
        pf::StopTimer(client, kAnimationTimer);  // the last frame stays
}

void ToggleAnimationPause(pf::Window client)
{
    if (!player.shared || player.editing)
        return;
    if (!player.paused) {
        player.paused = true;
        player.pausedAt = Now();
        pf::StopTimer(client, kAnimationTimer);
        return;
    }
    // The time spent paused does not count.
    player.paused = false;
    player.start += Now() - player.pausedAt;
    Arm(client, 1);
}

bool AnimationActive()
{
    return player.shared != nullptr;
}

bool AnimationPaused()
{
    return player.paused;
}

std::uint64_t AnimationFramesShown()
{
    return player.shown;
}

pf::Bitmap AnimationFrameBitmap()
{
    // An edit shows at once, before the next tick notices it.
    return player.editing || ProgramEditHistory().undoSteps() > 0 ? 0 : player.bitmap;
}

AnimationFrame ShownAnimationFrame()
{
    const pf::Bitmap bitmap = AnimationFrameBitmap();
    if (!bitmap)
        return AnimationFrame{};
    return AnimationFrame{bitmap, player.bitmapWidth, player.bitmapHeight};
}

void AnimationWaitAhead()
{
    if (!player.shared)
        return;
    std::unique_lock lock(player.shared->mutex);
    player.shared->changed.wait(lock, [] { return player.shared->next.has_value() || player.shared->ended; });
}
