// Path readers over the byte decoders for GIF, PCX and Targa: read the file,
// decode it, install the picture. Stand-ins until the load adapters of the
// application side take these names over; then this file goes.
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

int ReadGif(const std::string& path)
{
    return ReadWith(DecodeGif, path);
}

int ReadPcx(const std::string& path)
{
    return ReadWith(DecodePcx, path);
}

int ReadTarga(const std::string& path)
{
    return ReadWith(DecodeTarga, path);
}
