// ReadPng and ReadJpeg: the whole file read once, decoded, and the picture
// made the record's image side.
#include "image/image_record.h"
#include "import/decoders.h"
#include "import/file_bytes.h"
#include "import/readers.h"

namespace {

int ReadWith(DecodeResult (*decode)(ByteSpan), const std::string& path)
{
    FileBytes file;
    if (!file.Open(path))
        return -1;
    DecodeResult result = decode(file.bytes());
    if (!result.ok())
        return -1;
    return InstallPicture(std::move(result.picture), result.formatName) ? 0 : -1;
}

}  // namespace

int ReadPng(const std::string& path)
{
    return ReadWith(DecodePng, path);
}

int ReadJpeg(const std::string& path)
{
    return ReadWith(DecodeJpeg, path);
}
