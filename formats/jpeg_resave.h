// A picture loaded from a JPEG file and saved as JPEG again: when its pixels
// are the file's turned (mirrors and quarter turns, or none), the file's DCT
// coefficients are turned instead of encoding the pixels again, so nothing
// more is lost.
#pragma once

#include <string>

#include "formats/format_code.h"
#include "image/picture.h"

// Writes picture to path losslessly when it is to be saved as JPEG, was
// loaded from a JPEG (sourceFormat "JPEG"), is a turn of the file at
// sourcePath as that file decodes now, and the turn moves no partial edge
// block. True when it wrote or tried to write the file (*result: kSaveOk or
// a writer's failure); false when the caller should encode the pixels.
bool SaveTurnedJpeg(const PictureView& picture, FormatCode format, const std::string& sourceFormat,
                    const std::string& sourcePath, const std::string& path, int* result);
