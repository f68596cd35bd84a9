// The readers by their old names: each reads the file, decodes its bytes and
// installs the picture in the record with its format name.
// 0 on success; -1 leaves the record's picture as it was (a refusal after
// the format was recognised still names the format).
#include <utility>

#include "app/image_record.h"
#include "import/decoders.h"
#include "import/file_bytes.h"
#include "app/readers.h"
#include "formats/load_picture.h"

namespace {

int InstallDecoded(DecodeResult result)
{
    if (!result.ok()) {
        if (!result.formatName.empty())
            NoteFormatName(result.formatName);
        return -1;
    }
    return InstallPicture(std::move(result.picture), result.formatName) ? 0 : -1;
}

int ReadWith(const std::string& path, DecodeResult (*decode)(ByteSpan))
{
    FileBytes file;
    if (!file.Open(path))
        return -1;
    return InstallDecoded(decode(file.bytes()));
}

}  // namespace

int ReadOs2Bmp(const std::string& path)
{
    return ReadWith(path, DecodeOs2Bmp);
}

int ReadWindowsBmp(const std::string& path)
{
    return ReadWith(path, DecodeWindowsBmp);
}

int ReadGif(const std::string& path)
{
    return ReadWith(path, DecodeGif);
}

int ReadPcx(const std::string& path)
{
    return ReadWith(path, DecodePcx);
}

int ReadTarga(const std::string& path)
{
    return ReadWith(path, DecodeTarga);
}

int ReadTiff(const std::string& path)
{
    return ReadWith(path, DecodeTiff);
}

int ReadSunPm(const std::string& path)
{
    return ReadWith(path, DecodeSunPm);
}

int LoadImageFile(const std::string& path)
{
    return InstallDecoded(LoadPicture(path));
}
