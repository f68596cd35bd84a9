// The event semaphore and the job thread of the standard library: a thread
// posts what another waits on; a posted semaphore lets every wait through
// until it is reset.
#include <gtest/gtest.h>

#include <atomic>

#include "app/idle_sem.h"

namespace {

struct Handoff {
    EventSem done{false};
    std::atomic<bool> ran{false};
};

TEST(EventSem, AThreadPostsWhatTheCallerWaitsOn)
{
    Handoff handoff;
    ASSERT_TRUE(StartThread(
        [](void* arg) {
            auto* h = static_cast<Handoff*>(arg);
            h->ran = true;
            h->done.Post();
        },
        &handoff));
    handoff.done.Wait();
    EXPECT_TRUE(handoff.ran);
    EXPECT_EQ(handoff.done.waitsEntered(), 1);
}

TEST(EventSem, PostedLetsEveryWaitThroughUntilReset)
{
    EventSem sem{true};
    sem.Wait();
    sem.Wait();
    sem.Reset();
    sem.Post();
    sem.Wait();
    EXPECT_EQ(sem.waitsEntered(), 3);
}

}  // namespace
