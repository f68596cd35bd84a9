// The metadata segments of a JPEG file, found by walking its markers up to
// the first scan.
#pragma once

#include <vector>

#include "image/metadata.h"
#include "import/byte_source.h"

// The first Exif APP1, the first XMP APP1 and the first IPTC APP13 of a
// JPEG file; nullptr when it has none. Never fails: a damaged marker ends
// the walk and what was found before it is kept.
SharedMetadata ReadJpegMetadata(ByteSpan file);

// The contents of the APP2 "ICC_PROFILE" segments, in file order, for a
// copy that keeps the source's colours as they were.
std::vector<ByteSpan> JpegIccSegments(ByteSpan file);

// Signatures that start the segments' contents.
inline constexpr char kXmpSignature[] = "http://ns.adobe.com/xap/1.0/";  // and a zero
inline constexpr char kIptcSignature[] = "Photoshop 3.0";                // and a zero
