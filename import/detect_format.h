// Format detection by content: the first 60 bytes of a file, never its name.
#pragma once

#include <cstdint>
#include <string>

#include "import/format_code.h"

inline constexpr std::size_t kDetectionHeadBytes = 60;

FormatCode DetectFormat(const std::string& path);

// The tests on a head of exactly kDetectionHeadBytes bytes.
FormatCode DetectFormatFromHead(const std::uint8_t* head);
