// Event semaphores and threads: real ones, from the standard library.
#include <condition_variable>
#include <thread>

#include "shell/headless/headless.h"

namespace {

struct EventSemaphore {
    std::mutex mutex;
    std::condition_variable posted;
    bool isPosted = false;
};

EventSemaphore* From(pf::EventSem sem)
{
    return reinterpret_cast<EventSemaphore*>(sem);
}

}  // namespace

namespace headless {

int SemWaits()
{
    std::lock_guard lock(Mutex());
    return Current().semWaits;
}

}  // namespace headless

namespace pf {

EventSem CreateEventSem(bool posted)
{
    auto* sem = new EventSemaphore;
    sem->isPosted = posted;
    return reinterpret_cast<EventSem>(sem);
}

void WaitEventSem(EventSem sem)
{
    if (!sem)
        return;
    {
        std::lock_guard lock(headless::Mutex());
        ++headless::Current().semWaits;
    }
    EventSemaphore* s = From(sem);
    std::unique_lock lock(s->mutex);
    s->posted.wait(lock, [s] { return s->isPosted; });
}

void ResetEventSem(EventSem sem)
{
    if (!sem)
        return;
    std::lock_guard lock(From(sem)->mutex);
    From(sem)->isPosted = false;
}

void PostEventSem(EventSem sem)
{
    if (!sem)
        return;
    // Notified under the lock: a waiter that wakes and closes the semaphore
    // cannot free it under this call.
    EventSemaphore* s = From(sem);
    std::lock_guard lock(s->mutex);
    s->isPosted = true;
    s->posted.notify_all();
}

void CloseEventSem(EventSem sem)
{
    delete From(sem);
}

bool StartThread(void (*proc)(void*), void* arg, std::size_t)
{
    {
        std::lock_guard lock(headless::Mutex());
        if (headless::Current().failThreadStart)
            return false;
        ++headless::Current().threadsStarted;
    }
    // std::thread takes the system's default stack, which is larger than any
    // stack the program asks for.
    try {
        std::thread(proc, arg).detach();
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

}  // namespace pf
