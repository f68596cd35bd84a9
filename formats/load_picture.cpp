/*
 * Routes loading and saving through the format table: detection picks a row, and that row's
 * decoder or encoder does the work. DecodePageAs sends the formats that hold several pictures to
 * their own page decoders.
 */
#include "formats/load_picture.h"

#include <algorithm>

#include "formats/detect_format.h"
#include "import/decoders.h"
#include "import/file_bytes.h"

DecodeResult DecodeAs(FormatCode format, ByteSpan bytes)
{
    const FormatRow* row = FindFormat(format);
    if (!row || !row->decode)
        return Refuse("unknown format");
    return row->decode(bytes);
}

DecodeResult DecodePageAs(FormatCode format, ByteSpan bytes, std::size_t index)
{
    switch (format) {
    case FORMAT_TIFF:
        return DecodeTiffPage(bytes, index);
    case FORMAT_GIF:
        return DecodeGifFrame(bytes, index);
    case FORMAT_WEBP:
        return DecodeWebPFrame(bytes, index);
    case FORMAT_JXL:
        return DecodeJxlFrame(bytes, index);
    case FORMAT_AVIF:
        return DecodeAvifFrame(bytes, index);
    default:
        break;
    }
    // A one-picture format is still decoded in full for index 1 or more. A broken file therefore
    // keeps its decoder's reason, and a good one is refused as past its single picture.
    if (index > 0) {
        DecodeResult result = DecodeAs(format, bytes);
        if (result.ok())
            return Refuse(PagePastTheEnd(index, 1));
        return result;
    }
    return DecodeAs(format, bytes);
}

DecodeResult LoadPicture(const std::string& path)
{
    return LoadPicturePage(path, 0);
}

DecodeResult LoadPictureFromBytes(ByteSpan bytes)
{
    // Detection is given at most the first kFileHeadBytes of the buffer, and a shorter buffer
    // whole.
    const FormatCode format = DetectFormatFromBytes(bytes.first(std::min(bytes.size(), kFileHeadBytes)));
    if (!IsReadable(format))
        return Refuse("unknown format");
    return DecodeAs(format, bytes);
}

DecodeResult LoadPicturePage(const std::string& path, std::size_t index)
{
    FileHead head;
    if (!head.Read(path))
        return Refuse(head.error());
    const FormatCode format = DetectFormatFromBytes(head.bytes());
    if (!IsReadable(format))
        return Refuse("unknown format");
    FileBytes file;
    if (!file.Open(path))
        return Refuse(file.error());
    // The index goes through DecodePageAs, so index 0 of a multi-picture format uses the same page
    // decoder as its later pages.
    return DecodePageAs(format, file.bytes(), index);
}

int WritePicture(const PictureView& picture, const std::string& path, FormatCode format, const SaveSettings& settings)
{
    const FormatRow* row = FindFormat(format);
    // A row may exist without an encoder: a format that is recognised or read but not written.
    if (!row || !row->encode)
        return kSaveNoWriter;
    return row->encode(picture, path, settings);
}
