// Loading and saving through the format table.
#pragma once

#include <string>

#include "formats/format_table.h"

// The decoder of a format; "unknown format" for a code no decoder takes.
DecodeResult DecodeAs(FormatCode format, ByteSpan bytes);

// The one load sequence: detects the format from the file's head (regular
// files only) and, when a decoder takes it, reads the whole file and decodes
// it. A file whose head no format recognises is refused without being read
// further. The reason of a refusal is the system's words, "not a regular
// file", "unknown format" or the decoder's own.
DecodeResult LoadPicture(const std::string& path);

// Runs the encoder of the format; kSaveNoWriter for a format without one,
// without touching the file system.
int WritePicture(const PictureView& picture, const std::string& path, FormatCode format,
                 const SaveSettings& settings = {});
