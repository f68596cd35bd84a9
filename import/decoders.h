// One decoder per format, each over the bytes of a whole file. A decoder
// returns the picture with its format name, or a refusal with a short reason;
// it allocates through MakePicture only and touches nothing else.
#pragma once

#include <string>

#include "import/byte_source.h"
#include "import/decode_result.h"
#include "import/format_code.h"

DecodeResult DecodeOs2Bmp(ByteSpan bytes);
DecodeResult DecodeWindowsBmp(ByteSpan bytes);
DecodeResult DecodeGif(ByteSpan bytes);
DecodeResult DecodePcx(ByteSpan bytes);
DecodeResult DecodeTarga(ByteSpan bytes);
DecodeResult DecodeTiff(ByteSpan bytes);
DecodeResult DecodeSunPm(ByteSpan bytes);
DecodeResult DecodePng(ByteSpan bytes);
DecodeResult DecodeJpeg(ByteSpan bytes);

// The decoder for a detected format; "unknown format" for a code no decoder takes.
DecodeResult DecodeAs(FormatCode format, ByteSpan bytes);

// The one load sequence: reads the file (regular files only), detects its
// format by content and decodes it. The reason of a refusal is the system's
// words, "not a regular file", "unknown format" or the decoder's own.
DecodeResult LoadPicture(const std::string& path);
