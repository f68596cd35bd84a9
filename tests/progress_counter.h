// Follows a dither's progress hook: how often it was called, whether the
// percentage only ever rose, and a cancel once it reaches a given value.
#pragma once

#include "ops/dither.h"

namespace test {

struct ProgressCounter {
    DitherProgress* progress = nullptr;
    int calls = 0;
    int last = -1;
    bool rising = true;
    int cancelAt = 101;  // sets cancel once percent reaches it
};

// The hook itself: DitherProgress::changed, with the counter as its context.
inline void CountProgress(void* context)
{
    auto* counter = static_cast<ProgressCounter*>(context);
    const int percent = counter->progress->percent.load();
    counter->rising = counter->rising && percent > counter->last;
    counter->last = percent;
    ++counter->calls;
    if (percent >= counter->cancelAt)
        counter->progress->cancel = true;
}

}  // namespace test
