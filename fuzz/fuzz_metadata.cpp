// The metadata path on any bytes: each format's walker over them as a whole
// file, the Exif rebuild over them as an Exif block (from its TIFF header,
// or past an "Exif\0\0" prefix), and what a writer would make of the result.
#include <cstring>

#include "export/jpeg_segments.h"
#include "export/output_metadata.h"
#include "fuzz/fuzz_input.h"
#include "image/exif_block.h"
#include "import/file_metadata.h"
#include "import/jpeg_metadata.h"

namespace {

void Write(const SharedMetadata& metadata)
{
    if (!metadata)
        return;
    for (bool edited : {false, true}) {
        const OutputMetadata output = MetadataToWrite(metadata.get(), 70000, 3, edited);
        if (!output.exif.empty() && RewriteExif(output.exif, ExifRewrite{}).empty())
            __builtin_trap();  // a rebuilt block reads back
        MetadataSegments(metadata.get(), 3, 70000, edited);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ByteSpan bytes = fuzz::Bytes(data, size);
    Write(ReadJpegMetadata(bytes));
    JpegIccSegments(bytes);
    Write(ReadPngMetadata(bytes));
    Write(ReadWebPMetadata(bytes));
    Write(ReadJxlMetadata(bytes));
    Write(ReadTiffMetadata(bytes));
    const bool prefixed = size >= 6 && std::memcmp(data, "Exif\0\0", 6) == 0;
    Write(MetadataFromBlocks(prefixed ? bytes.subspan(6) : bytes, bytes));
    return 0;
}
