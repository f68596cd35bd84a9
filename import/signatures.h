// The tests that recognise a format by the first bytes of its file. Each
// looks at most at the first kSignatureBytes bytes of the head it is given;
// a test that needs a byte past the end of a short head does not match, so a
// short file is judged on the bytes it has. The format table tries them in
// its own order (formats/format_table.cpp), which decides between formats
// whose signatures overlap.
#pragma once

#include <cstddef>

#include "import/byte_source.h"

namespace signatures {

inline constexpr std::size_t kSignatureBytes = 60;

bool IsTiff(ByteSpan head);
bool IsMsp(ByteSpan head);
bool IsWindowsBmp(ByteSpan head);       // 40-byte info header
bool IsLaterWindowsBmp(ByteSpan head);  // Windows V2 to V5 info headers
bool IsOs2Bmp(ByteSpan head);           // 12-byte info header
bool IsLaterOs2Bmp(ByteSpan head);      // OS/2 2.x info headers of 16 to 64 bytes
bool IsOs2Bmp2(ByteSpan head);          // the OS/2 2.0 bitmap family
bool IsOs2BitmapArray(ByteSpan head);
bool IsGif(ByteSpan head);
bool IsPcx(ByteSpan head);
bool IsSunPm(ByteSpan head);
bool IsTarga(ByteSpan head);
bool IsPng(ByteSpan head);
bool IsJpeg(ByteSpan head);
bool IsWebP(ByteSpan head);           // "RIFF", the RIFF size, "WEBP"
bool IsJxlCodestream(ByteSpan head);  // FF 0A
bool IsJxlContainer(ByteSpan head);   // the 12-byte signature box "JXL "
// ISO base media files, judged on the whole head (import/iso_bmff_head.h).
bool IsAvif(ByteSpan head);  // an avif or avis brand
bool IsHeif(ByteSpan head);  // an HEVC brand, or a mif1/msf1 file whose primary item is HEVC

}  // namespace signatures
