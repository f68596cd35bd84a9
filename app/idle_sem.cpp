#include "app/idle_sem.h"

#include <system_error>
#include <thread>

EventSem idleSem{true};

void EventSem::Wait()
{
    std::unique_lock lock(mutex_);
    ++waitsEntered_;
    postedChanged_.wait(lock, [this] { return posted_; });
}

void EventSem::Post()
{
    // Notified under the lock: a waiter that wakes cannot see the semaphore
    // reset again before every waiter was told.
    std::lock_guard lock(mutex_);
    posted_ = true;
    postedChanged_.notify_all();
}

void EventSem::Reset()
{
    std::lock_guard lock(mutex_);
    posted_ = false;
}

int EventSem::waitsEntered() const
{
    std::lock_guard lock(mutex_);
    return waitsEntered_;
}

bool StartThread(void (*proc)(void*), void* arg)
{
    // std::thread takes the system's default stack, larger than any job needs.
    try {
        std::thread(proc, arg).detach();
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}
