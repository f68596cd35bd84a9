// Wait and arrow pointers around long work.
#pragma once

#include "platform/platform.h"

void SetWaitPointer(pf::Window window);
void RestorePointer();
