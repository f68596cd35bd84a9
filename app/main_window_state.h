// The main frame and its client as the program's logic knows them, and the
// states of their menu items.
#pragma once

#include <cstdint>

#include "platform/platform.h"

extern pf::Window hwndFrame;
extern pf::Window hwndClient;

// Menu item attributes of the frame that holds `window` (the client or the frame).
void SetMenuEnable(pf::Window window, std::uint16_t itemId, bool enable);
void SetMenuCheck(pf::Window window, std::uint16_t itemId, bool check);
