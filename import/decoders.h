// One decoder per format, each over the bytes of a whole file. A decoder
// returns the picture with its format name, or a refusal with a short reason;
// it allocates through MakePicture only and touches nothing else.
#pragma once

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
