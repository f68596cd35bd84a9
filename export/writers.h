// One writer per format. Each writes the image side of the record
// (imageHeader, imageInfo, imageBits) to the path and returns 0, or a
// negative value when the file could not be written completely.
#pragma once

#include <string>

#include "import/format_code.h"

// Runs the writer for the format code (FORMAT_WIN3_BMP, FORMAT_OS2_BMP,
// FORMAT_SUN_PM, FORMAT_GIF, FORMAT_PCX); -1 for any other code.
int SaveImageFile(const std::string& path, FormatCode format);
