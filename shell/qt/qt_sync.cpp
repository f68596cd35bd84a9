// Event semaphores and threads: the standard library's, as on every layer.
#include "shell/std_sync.h"

namespace pf {

EventSem CreateEventSem(bool posted)
{
    return stdsync::CreateEventSem(posted);
}

void WaitEventSem(EventSem sem)
{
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
    return stdsync::StartThread(proc, arg);
}

}  // namespace pf
