// Saving the record's image in a format of the File menu.
#pragma once

#include <string>

#include "export/writers.h"
#include "formats/format_code.h"

// Writes the record's picture with the writer of the format code
// (WritePicture's results).
int SaveImageFile(const std::string& path, FormatCode format);
