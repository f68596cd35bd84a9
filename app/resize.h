// The Resize commands and their dialog (DLG_RESIZE).
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Resizes the picture by the New size choice (a button id of the dialog) and
// the factor, then sizes the window to it when "Adjust window size" is on.
void ResizeImage(pf::Window client, std::int16_t choice, float factor);

pf::Param ResizeDialogProc(pf::Window dialog, pf::Message msg, pf::Param mp1, pf::Param mp2);
