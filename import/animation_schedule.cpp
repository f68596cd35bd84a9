#include "import/animation_schedule.h"

#include <algorithm>
#include <cstdint>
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

std::uint32_t TicksToMilliseconds(std::uint64_t ticks, std::uint32_t ticksPerSecondNumerator,
                                  std::uint32_t ticksPerSecondDenominator)
{
    if (ticksPerSecondNumerator == 0)
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(ticks, UINT32_MAX));
    // In double: the product of three 32-bit numbers overflows 64 bits, and
    // a delay needs no more than a millisecond's precision.
    const double ms = static_cast<double>(ticks) * 1000.0 * ticksPerSecondDenominator / ticksPerSecondNumerator;
    return ms >= static_cast<double>(UINT32_MAX) ? UINT32_MAX : static_cast<std::uint32_t>(ms + 0.5);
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
