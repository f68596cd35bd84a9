// Saving the record's image in a format of the File menu.
#pragma once

#include <string>

#include "export/writers.h"
#include "formats/format_code.h"

// Brings the image side in line with the display side (when there is one) and
// writes the image side with the writer of the format code (WritePicture's
// results; -3 when the image side cannot be brought in line).
int SaveImageFile(const std::string& path, FormatCode format);
