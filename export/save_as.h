// The Save As flow of the File menu's seven formats.
#pragma once

#include <cstdint>

// The text of the one message every failed save ends in; its title is the path.
inline constexpr const char* SAVE_FAILED_TEXT = "Error. The file could not be saved correctly.";

// Message-table entry asking before an existing file is replaced.
inline constexpr std::uint16_t MSG_FILE_EXISTS = 16;
