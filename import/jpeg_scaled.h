// JPEG decoded at a reduced size for the screen: libjpeg-turbo scales while
// it decodes (1/2, 1/4 or 1/8 of each side), far quicker than decoding every
// pixel and shrinking afterwards. The same reader as DecodeJpeg: orientation,
// CMYK and the colour profile are handled alike.
#pragma once

#include <atomic>
#include <cstdint>

#include "import/byte_source.h"
#include "import/decode_result.h"

struct JpegScaling {
    // The box the picture is shown in, in its shown orientation; 0 × 0 for the full size.
    std::uint32_t maxWidth = 0;
    std::uint32_t maxHeight = 0;
    // Looked at between bands of rows and between the library's passes: when
    // set, the decode ends with the reason "cancelled". May be null.
    const std::atomic<bool>* cancel = nullptr;
};

// The picture's size at full scale as shown (turned by its Exif orientation).
struct JpegShownSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The largest of 1, 2, 4 and 8 whose reduced picture (each side divided and
// rounded up, as the library does) still covers the picture fitted into the
// maxWidth × maxHeight box, keeping its shape. 1 when the picture fits the
// box as it is, or for an empty box.
unsigned ReducedJpegDenominator(std::uint32_t width, std::uint32_t height, std::uint32_t maxWidth,
                                std::uint32_t maxHeight);

// Decodes at the scale `scaling` asks for (full size without a box); the
// full-scale shown size goes to *fullSize when it is not null.
DecodeResult DecodeJpegScaled(ByteSpan bytes, const JpegScaling& scaling, JpegShownSize* fullSize);

// The reduced decode for a maxWidth × maxHeight display.
struct ReducedJpeg {
    DecodeResult decoded;  // the reduced picture, or the reason
    JpegShownSize fullSize;
};
ReducedJpeg DecodeJpegReduced(ByteSpan bytes, std::uint32_t maxWidth, std::uint32_t maxHeight,
                              const std::atomic<bool>* cancel = nullptr);

// The shown size from the frame header alone (the first SOF marker and the
// Exif orientation, read from the bytes given, which may be the file's
// head). False when no frame header is found in them.
bool ReadJpegShownSize(ByteSpan bytes, JpegShownSize* size);
