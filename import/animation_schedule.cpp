#include "import/animation_schedule.h"

#include <algorithm>
#include <utility>

std::uint32_t GifDelayMilliseconds(std::uint32_t hundredths)
{
    return hundredths <= 1 ? 100 : hundredths * 10;
}

std::optional<std::uint64_t> PlaysForLoopCount(std::optional<std::uint32_t> loopCount)
{
    if (!loopCount)
        return 1;
    if (*loopCount == 0)
        return std::nullopt;
    return std::uint64_t{*loopCount} + 1;
}

AnimationSchedule::AnimationSchedule(std::vector<std::uint32_t> delays, std::optional<std::uint64_t> plays)
    : delays_(std::move(delays)), plays_(plays)
{
    // A frame is shown for at least a millisecond, so time always moves the animation on.
    for (std::uint32_t& delay : delays_)
        delay = std::max<std::uint32_t>(delay, 1);
    for (std::uint32_t delay : delays_)
        playLength_ += delay;
}

AnimationSchedule::Position AnimationSchedule::At(std::uint64_t elapsed) const
{
    Position position;
    if (delays_.empty())
        return position;
    const std::size_t last = delays_.size() - 1;
    std::uint64_t play = elapsed / playLength_;
    if (plays_ && play >= *plays_) {
        // Every play is over: the last frame stays.
        position.frame = last;
        position.play = *plays_ - 1;
        return position;
    }
    std::uint64_t into = elapsed % playLength_;
    std::uint64_t frameStart = play * playLength_;
    std::size_t frame = 0;
    while (into >= delays_[frame]) {
        into -= delays_[frame];
        frameStart += delays_[frame];
        ++frame;
    }
    position.frame = frame;
    position.play = play;
    const bool lastOfLastPlay = frame == last && plays_ && play + 1 == *plays_;
    if (!lastOfLastPlay)
        position.nextChange = frameStart + delays_[frame];
    return position;
}
