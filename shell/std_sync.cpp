#include "shell/std_sync.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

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

namespace stdsync {

pf::EventSem CreateEventSem(bool posted)
{
    auto* sem = new EventSemaphore;
    sem->isPosted = posted;
    return reinterpret_cast<pf::EventSem>(sem);
}

void WaitEventSem(pf::EventSem sem)
{
    if (!sem)
        return;
    EventSemaphore* s = From(sem);
    std::unique_lock lock(s->mutex);
    s->posted.wait(lock, [s] { return s->isPosted; });
}

void ResetEventSem(pf::EventSem sem)
{
    if (!sem)
        return;
    std::lock_guard lock(From(sem)->mutex);
    From(sem)->isPosted = false;
}

void PostEventSem(pf::EventSem sem)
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

void CloseEventSem(pf::EventSem sem)
{
    delete From(sem);
}

bool StartThread(void (*proc)(void*), void* arg)
{
    // std::thread takes the system's default stack, larger than any stack
    // the program asks for.
    try {
        std::thread(proc, arg).detach();
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

}  // namespace stdsync
