// The Save As flow of the File menu's seven formats.
#pragma once

#include <cstdint>

#include "resources/message_texts.h"  // SAVE_FAILED_TEXT: every failed save ends in it, titled with the path

// Message-table entry asking before an existing file is replaced.
inline constexpr std::uint16_t MSG_FILE_EXISTS = 16;
