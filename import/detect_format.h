// Format detection by content: the first 60 bytes of a file, never its name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "import/byte_source.h"
#include "import/format_code.h"

inline constexpr std::size_t kDetectionHeadBytes = 60;

// Reads the file (regular files only: a FIFO, device or directory is refused
// unread) and detects its format; FORMAT_CANNOT_OPEN when it cannot be read.
FormatCode DetectFormat(const std::string& path);

// The tests on the first 60 bytes of bytes, or on all of them when the file
// is shorter: a test that needs a byte past the end does not match.
FormatCode DetectFormatFromBytes(ByteSpan bytes);

// The tests on a head of exactly kDetectionHeadBytes bytes.
FormatCode DetectFormatFromHead(const std::uint8_t* head);
