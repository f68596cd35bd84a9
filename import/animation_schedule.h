// When each frame of an animation is shown: the frames' delays, repeated as
// the loop count says, against a clock the caller reads (so tests give the
// times themselves). Nothing here waits or reads a clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// A GIF delay in hundredths of a second as shown: 0 and 1 hundredth are
// taken as 100 ms, as browsers do.
std::uint32_t GifDelayMilliseconds(std::uint32_t hundredths);

// Plays in all for a NETSCAPE2.0 loop count: 0 loops forever (no limit),
// N plays N + 1 times; a file without the extension (nullopt) plays once.
std::optional<std::uint64_t> PlaysForLoopCount(std::optional<std::uint32_t> loopCount);

// What a reader tells of an animation's timing: the delays of its frames in
// milliseconds, one per frame, and its plays in all (none: for ever).
struct AnimationTimes {
    std::vector<std::uint32_t> delaysMs;
    std::optional<std::uint64_t> plays;
};

// A duration in ticks of `ticksPerSecondNumerator / ticksPerSecondDenominator`
// a second, in whole milliseconds (rounded; a tick rate of 0 counts as 1000).
std::uint32_t TicksToMilliseconds(std::uint64_t ticks, std::uint32_t ticksPerSecondNumerator,
                                  std::uint32_t ticksPerSecondDenominator);

class AnimationSchedule {
public:
    // `delays` in milliseconds, one per frame; `plays` in all, or nullopt for ever.
    AnimationSchedule(std::vector<std::uint32_t> delays, std::optional<std::uint64_t> plays);

    struct Position {
        std::size_t frame = 0;                    // the frame shown at that time
        std::uint64_t play = 0;                   // which play it belongs to, from 0
        std::optional<std::uint64_t> nextChange;  // when the next frame is due; none after the last
    };
    // Where the animation stands `elapsed` ms after it started. After the
    // last play it rests on the last frame.
    Position At(std::uint64_t elapsed) const;

    std::size_t frameCount() const { return delays_.size(); }

private:
    std::vector<std::uint32_t> delays_;
    std::optional<std::uint64_t> plays_;
    std::uint64_t playLength_ = 0;
};
