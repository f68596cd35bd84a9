// The Save As flow of the File menu's seven formats.
#pragma once

#include "resources/message_texts.h"  // SAVE_FAILED_TEXT: every failed save ends in it, titled with the path
