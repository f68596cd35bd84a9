// Format detection by content: the head of a file, never its name.
#pragma once

#include <string>

#include "formats/format_code.h"
#include "import/byte_source.h"

// Reads at most the file's first kFileHeadBytes (regular files only: a FIFO,
// device or directory is refused unread) and detects its format;
// FORMAT_CANNOT_OPEN when it cannot be read.
FormatCode DetectFormat(const std::string& path);

// The format whose row first recognises the bytes (a file's head, or the
// whole file); FORMAT_UNKNOWN when none does.
FormatCode DetectFormatFromBytes(ByteSpan bytes);
