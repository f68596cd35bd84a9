// The texts of the two messages every failed load or save ends in, shared by
// the viewer's message boxes and lumy-convert's error lines.
#pragma once

inline constexpr const char* UNSUPPORTED_FORMAT_TEXT = "Error: The format of the file you indicated is not supported.";
inline constexpr const char* SAVE_FAILED_TEXT = "Error. The file could not be saved correctly.";
