// One decoder per format, each over the bytes of a whole file. A decoder
// returns the picture with its format name, or a refusal with a short reason;
// it allocates through MakePicture only and touches nothing else.
#pragma once

#include <cstddef>
#include <string>

#include "import/byte_source.h"
#include "import/decode_result.h"

DecodeResult DecodeOs2Bmp(ByteSpan bytes);
DecodeResult DecodeWindowsBmp(ByteSpan bytes);
DecodeResult DecodeGif(ByteSpan bytes);
DecodeResult DecodePcx(ByteSpan bytes);
DecodeResult DecodeTarga(ByteSpan bytes);
DecodeResult DecodeTiff(ByteSpan bytes);
DecodeResult DecodeSunPm(ByteSpan bytes);
DecodeResult DecodePng(ByteSpan bytes);
DecodeResult DecodeJpeg(ByteSpan bytes);
DecodeResult DecodeWebP(ByteSpan bytes);
DecodeResult DecodeJxl(ByteSpan bytes);
DecodeResult DecodeAvif(ByteSpan bytes);
DecodeResult DecodeHeif(ByteSpan bytes);

// One picture of a file that holds several, counting from 0: a TIFF's page
// (directory), a GIF's image (decoded as the first one is), and an animated
// WebP's, JPEG XL's or AVIF sequence's frame as it is shown. Index 0 is what
// the format's decoder gives; an index past the last picture is refused with
// a reason that says how many there are.
DecodeResult DecodeTiffPage(ByteSpan bytes, std::size_t index);
DecodeResult DecodeGifFrame(ByteSpan bytes, std::size_t index);
DecodeResult DecodeWebPFrame(ByteSpan bytes, std::size_t index);
DecodeResult DecodeJxlFrame(ByteSpan bytes, std::size_t index);
DecodeResult DecodeAvifFrame(ByteSpan bytes, std::size_t index);

// "page N past the end: the file has M" (N counting from 1).
std::string PagePastTheEnd(std::size_t index, std::size_t count);
