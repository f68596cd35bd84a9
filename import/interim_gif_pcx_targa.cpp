// Interim: the GIF, PCX and Targa readers still take a path and fill the
// record. Until their decoders over bytes land, DecodeGif, DecodePcx and
// DecodeTarga run those readers on a private copy of the bytes and hand the
// result back as a picture, the record as it was. Delete this file when the
// real decoders are defined (the link then reports them twice).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "app/image_record.h"
#include "import/decoders.h"
#include "import/readers.h"

namespace {

// The image side and format name, set aside while a reader fills the record.
struct SavedImageSide {
    std::unique_ptr<BITMAPINFOHEADER2> header;
    std::unique_ptr<BITMAPINFO2> info;
    PixelBuffer bits;
    std::string formatName;

    void TakeFromRecord()
    {
        header = std::move(image.imageHeader);
        info = std::move(image.imageInfo);
        bits.Swap(image.imageBits);
        formatName = std::move(image.formatName);
        image.formatName.clear();
    }
    void PutBack()
    {
        image.imageHeader = std::move(header);
        image.imageInfo = std::move(info);
        image.imageBits.Reset();
        image.imageBits.Swap(bits);
        image.formatName = std::move(formatName);
    }
};

DecodeResult PictureFromRecord(int readerResult)
{
    DecodeResult result;
    const std::string formatName = image.formatName;
    if (readerResult != 0 || !image.imageHeader || !image.imageInfo || !image.imageBits) {
        result = Refuse("unreadable file");
        result.formatName = formatName;
        return result;
    }
    const BITMAPINFOHEADER2& header = *image.imageHeader;
    Picture picture;
    if (!MakePicture(header.cx, header.cy, header.cBitCount, image.imageInfo->colors.size(), &picture) ||
        picture.bits.size() > image.imageBits.size()) {
        result = Refuse("out of memory");
        result.formatName = formatName;
        return result;
    }
    picture.header = header;
    picture.colors = image.imageInfo->colors;
    std::memcpy(picture.bits.data(), image.imageBits.data(), picture.bits.size());
    return Decoded(std::move(picture), formatName);
}

DecodeResult ThroughPathReader(ByteSpan bytes, int (*reader)(const std::string&))
{
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir ? dir : "/tmp") + "/lumy-interim-XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0)
        return Refuse("cannot make a temporary file");
    bool written = true;
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            written = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (!written) {
        std::remove(path.c_str());
        return Refuse("cannot make a temporary file");
    }
    SavedImageSide saved;
    saved.TakeFromRecord();
    DecodeResult result = PictureFromRecord(reader(path));
    ReleaseImage();
    saved.PutBack();
    std::remove(path.c_str());
    return result;
}

}  // namespace

DecodeResult DecodeGif(ByteSpan bytes)
{
    return ThroughPathReader(bytes, ReadGif);
}

DecodeResult DecodePcx(ByteSpan bytes)
{
    return ThroughPathReader(bytes, ReadPcx);
}

DecodeResult DecodeTarga(ByteSpan bytes)
{
    return ThroughPathReader(bytes, ReadTarga);
}
