/*
 * Decodes a file into a DecodeResult: LoadPicture reads the whole file, detects the format from
 * its bytes, and DecodeAs sends those bytes to that format's decoder.
 */
#include "import/decoders.h"
#include "import/detect_format.h"
#include "import/file_bytes.h"

DecodeResult DecodeAs(FormatCode format, ByteSpan bytes)
{
    switch (format) {
    case FORMAT_WIN3_BMP:
        return DecodeWindowsBmp(bytes);
    case FORMAT_OS2_BMP:
        return DecodeOs2Bmp(bytes);
    case FORMAT_SUN_PM:
        return DecodeSunPm(bytes);
    case FORMAT_GIF:
        return DecodeGif(bytes);
    case FORMAT_PCX:
        return DecodePcx(bytes);
    case FORMAT_TARGA:
        return DecodeTarga(bytes);
    case FORMAT_TIFF:
        return DecodeTiff(bytes);
    case FORMAT_PNG:
        return DecodePng(bytes);
    case FORMAT_JPEG:
        return DecodeJpeg(bytes);
    default:
        // A format code without a case is refused with a reason rather than tried on another
        // decoder.
        return Refuse("unknown format");
    }
}

DecodeResult LoadPicture(const std::string& path)
{
    FileBytes file;
    // A file that cannot be opened is refused with the reason FileBytes gives.
    if (!file.Open(path))
        return Refuse(file.error());
    return DecodeAs(DetectFormatFromBytes(file.bytes()), file.bytes());
}
