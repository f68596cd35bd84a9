// The orientation tag of an Exif block (a JPEG APP1 segment's contents).
#pragma once

#include "import/byte_source.h"

// 1 to 8 as the tag says; 1 (as stored) when the block is not Exif, the tag
// is absent, or anything about it is out of bounds or out of range.
int ExifOrientation(ByteSpan app1);

// The same for an Exif block without its "Exif\0\0" prefix (a TIFF structure).
int ExifBlockOrientation(ByteSpan tiffBlock);
