// Saving the record's image in a format of the File menu.
#pragma once

#include <string>

#include "export/writers.h"
#include "formats/format_code.h"

// Writes the record's picture with the writer of the format code
// (WritePicture's results). sourcePath names the file the picture was loaded
// from when the record already goes by the new name (Save As renames it
// first); empty means the record's own name.
int SaveImageFile(const std::string& path, FormatCode format, const std::string& sourcePath = "");
