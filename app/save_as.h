// The Save As flow of the File menu's seven formats.
#pragma once

#include "platform/platform.h"
#include "resources/message_texts.h"  // SAVE_FAILED_TEXT: every failed save ends in it, titled with the path

// File > Save As > FORMAT: asks for the file (the format's pattern first),
// the replace question when it exists, then writes the picture.
void SaveImageAs(pf::Window owner, int commandId);
