// Event semaphores and threads: real ones, counted so tests can see waits and starts.
#include "shell/headless/headless.h"
#include "shell/std_sync.h"

namespace headless {

int SemWaits()
{
    // Read under the mutex because WaitEventSem counts from whichever thread waits.
    std::lock_guard lock(Mutex());
    return Current().semWaits;
}

}  // namespace headless

namespace pf {

EventSem CreateEventSem(bool posted)
{
    return stdsync::CreateEventSem(posted);
}

void WaitEventSem(EventSem sem)
{
    // A null semaphore returns at once: it is not counted and never blocks.
    if (!sem)
        return;
    {
        // Counted before blocking, so a test sees the wait while the thread is still stopped in
        // it.
        std::lock_guard lock(headless::Mutex());
        ++headless::Current().semWaits;
    }
    stdsync::WaitEventSem(sem);
}

void ResetEventSem(EventSem sem)
{
    stdsync::ResetEventSem(sem);
}

void PostEventSem(EventSem sem)
{
    stdsync::PostEventSem(sem);
}

void CloseEventSem(EventSem sem)
{
    stdsync::CloseEventSem(sem);
}

bool StartThread(void (*proc)(void*), void* arg, std::size_t)
{
    {
        std::lock_guard lock(headless::Mutex());
        // A refused start returns false before it is counted; the stack size argument is ignored.
        if (headless::Current().failThreadStart)
            return false;
        ++headless::Current().threadsStarted;
    }
    return stdsync::StartThread(proc, arg);
}

}  // namespace pf
