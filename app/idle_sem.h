// The semaphore every command that reads or changes the picture waits on
// while a background job runs, and the thread such a job runs on. Both are
// the standard library's.
#pragma once

#include <condition_variable>
#include <mutex>

// Posted: waiters pass at once. Reset: they block until it is posted.
class EventSem {
public:
    explicit EventSem(bool posted) : posted_(posted) {}
    EventSem(const EventSem&) = delete;
    EventSem& operator=(const EventSem&) = delete;

    void Wait();
    void Post();
    void Reset();

    // How many waits were entered so far: a test knows by it that another
    // thread has reached its wait.
    int waitsEntered() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable postedChanged_;
    bool posted_;
    int waitsEntered_ = 0;
};

// Posted while no background job runs. The dithering job holds it reset.
extern EventSem idleSem;

// Runs proc(arg) on a detached thread; false when none can be started.
bool StartThread(void (*proc)(void*), void* arg);
