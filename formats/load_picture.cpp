#include "formats/load_picture.h"

#include "formats/detect_format.h"
#include "import/file_bytes.h"

DecodeResult DecodeAs(FormatCode format, ByteSpan bytes)
{
    const FormatRow* row = FindFormat(format);
    if (!row || !row->decode)
        return Refuse("unknown format");
    return row->decode(bytes);
}

DecodeResult LoadPicture(const std::string& path)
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
    return DecodeAs(format, file.bytes());
}

int WritePicture(const PictureView& picture, const std::string& path, FormatCode format,
                 const SaveSettings& settings)
{
    const FormatRow* row = FindFormat(format);
    if (!row || !row->encode)
        return kSaveNoWriter;
    return row->encode(picture, path, settings);
}
