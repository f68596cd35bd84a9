// The steps of an AVIF decode that every frame of a sequence shares: a
// libavif decoder held to our limits, and one decoded image made into the
// displayed picture (oriented, 8 bits, over white, in sRGB).
#pragma once

#include <avif/avif.h>

#include <memory>
#include <string>

#include "import/decode_result.h"

struct AvifDecoderDeleter {
    void operator()(avifDecoder* decoder) const { avifDecoderDestroy(decoder); }
};
using AvifDecoderPtr = std::unique_ptr<avifDecoder, AvifDecoderDeleter>;

// A decoder whose size and frame-count limits are ours; withMetadata asks
// for the Exif and XMP items too. Null when memory is short.
avifDecoder* CreateLimitedAvifDecoder(bool withMetadata);

// The library's reason, with its detail when it gave one.
std::string AvifReason(const avifDecoder& decoder, avifResult result);

// The image libavif has just decoded as the picture it shows.
DecodeResult AvifImageToResult(const avifImage& image);
