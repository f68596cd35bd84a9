// Event semaphores and threads on the standard library. Both platform layers
// hand their pf:: calls to these; the headless layer also counts them.
#pragma once

#include <cstddef>

#include "shell/platform.h"

namespace stdsync {

pf::EventSem CreateEventSem(bool posted);
void WaitEventSem(pf::EventSem sem);
void ResetEventSem(pf::EventSem sem);
void PostEventSem(pf::EventSem sem);
void CloseEventSem(pf::EventSem sem);
// Runs proc(arg) on a detached thread; false when none can be started.
bool StartThread(void (*proc)(void*), void* arg);

}  // namespace stdsync
