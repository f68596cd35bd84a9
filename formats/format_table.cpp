/*
 * Keeps the format table and the lookups on it. Each row ties a format code to its signature tests
 * and decoder, and a savable row adds an encoder, the lumy-convert name, the Save As command, its
 * menu position and the file pattern. The Encode adapters give all writers one signature so any
 * row can hold one; quality and lossless from SaveSettings reach only the writers that take them.
 * Lookups by convert name, extension and save command return only rows with an encoder, while
 * FindFormat and IsReadable see every row.
 */
#include "formats/format_table.h"

#include <algorithm>
#include <cctype>

#include "export/writers.h"
#include "import/decoders.h"
#include "import/signatures.h"
#include "resources/ids.h"

namespace {

using namespace signatures;

// Settings are ignored by this adapter and the five after it: those writers have no quality or
// lossless choice.
int EncodeWindowsBmp(const PictureView& picture, const std::string& path, const SaveSettings&)
{
    return WriteWindowsBmp(picture, path);
}
int EncodeOs2Bmp(const PictureView& picture, const std::string& path, const SaveSettings&)
{
    return WriteOs2Bmp(picture, path);
}
int EncodeSunPm(const PictureView& picture, const std::string& path, const SaveSettings&)
{
    return WriteSunPm(picture, path);
}
int EncodeGif(const PictureView& picture, const std::string& path, const SaveSettings&)
{
    return WriteGif(picture, path);
}
int EncodePcx(const PictureView& picture, const std::string& path, const SaveSettings&)
{
    return WritePcx(picture, path);
}
int EncodePng(const PictureView& picture, const std::string& path, const SaveSettings&)
{
    return WritePng(picture, path);
}
// JPEG uses only the quality; this adapter passes no lossless flag, and the writer clamps the
// quality to 1 to 100.
int EncodeJpeg(const PictureView& picture, const std::string& path, const SaveSettings& settings)
{
    return WriteJpeg(picture, path, settings.quality);
}
// JPEG XL, WebP and AVIF take both settings. With lossless set, the WebP writer replaces the
// quality by its own lossless effort of 75.
int EncodeJxl(const PictureView& picture, const std::string& path, const SaveSettings& settings)
{
    return WriteJxl(picture, path, settings.quality, settings.lossless);
}
int EncodeWebP(const PictureView& picture, const std::string& path, const SaveSettings& settings)
{
    return WriteWebP(picture, path, settings.quality, settings.lossless);
}
int EncodeAvif(const PictureView& picture, const std::string& path, const SaveSettings& settings)
{
    return WriteAvif(picture, path, settings.quality, settings.lossless);
}

// Rows in detection order. The bitmap rows depend on it: the Windows
// headers (40, 52, 56, 108 and 124 bytes) are taken before the OS/2 2.0
// family and the bitmap array, and those before the other OS/2 sizes (16 to
// 64 bytes). Targa's test is weak (a bitmap or a PCX file can pass it), so it
// comes after every stronger one; it does not take the signatures of the
// newer formats, which no Targa file starts with, so those rows can follow.
// lumy-convert lists its -f names in this order too.
constexpr FormatRow kFormats[] = {
    {.code = FORMAT_TIFF,
     .name = "TIFF",
     .signatures = {IsTiff, nullptr},
     .decode = DecodeTiff,
     .extensions = "tif tiff",
     .mimeTypes = "image/tiff",
     .fuzzTarget = "fuzz_read_tiff",
     .readNote = "bilevel, gray, palette and RGB pictures, the first page"},
    {.code = FORMAT_MSP, .name = "Microsoft Paint", .signatures = {IsMsp, nullptr}, .extensions = "msp"},
    {.code = FORMAT_WIN3_BMP,
     .name = "Windows 3.x BMP",
     .signatures = {IsWindowsBmp, IsLaterWindowsBmp},
     .decode = DecodeWindowsBmp,
     .encode = EncodeWindowsBmp,
     .extensions = "bmp",
     .mimeTypes = "image/bmp",
     .convertName = "win-bmp",
     .saveCommand = IDM_SAVE_WIN_BMP,
     .saveMenuPosition = 6,
     .saveMenuText = "Windows 3.x BMP",
     .savePattern = "*.BMP",
     .fuzzTarget = "fuzz_read_windows_bmp",
     .fuzzRoundTrip = true,
     .readNote = "1, 4, 8 and 24 bits per pixel, also run-length compressed (4 and 8 bits)",
     .writeNote = "keeps the picture exactly: 1, 4, 8 or 24 bits per pixel with its colour table"},
    {.code = FORMAT_OS2_BMP2, .name = "OS/2 2.0 bitmap", .signatures = {IsOs2Bmp2, nullptr}, .extensions = "bmp"},
    {.code = FORMAT_OS2_BITMAP_ARRAY,
     .name = "OS/2 bitmap array",
     .signatures = {IsOs2BitmapArray, nullptr},
     .extensions = "bmp"},
    {.code = FORMAT_OS2_BMP,
     .name = "OS/2 1.x BMP",
     .signatures = {IsOs2Bmp, IsLaterOs2Bmp},
     .decode = DecodeOs2Bmp,
     .encode = EncodeOs2Bmp,
     .extensions = "bmp",
     .mimeTypes = "image/bmp",
     .convertName = "os2-bmp",
     .saveCommand = IDM_SAVE_OS2_BMP,
     .saveMenuPosition = 3,
     .saveMenuText = "OS/2 1.x BMP",
     .savePattern = "*.BMP",
     .fuzzTarget = "fuzz_read_os2_bmp",
     .fuzzRoundTrip = true,
     .readNote = "1, 4, 8 and 24 bits per pixel",
     .writeNote = "keeps the picture exactly: 1, 4, 8 or 24 bits per pixel with its colour table"},
    {.code = FORMAT_SUN_PM,
     .name = "Sun Release 4.0 PM",
     .signatures = {IsSunPm, nullptr},
     .decode = DecodeSunPm,
     .encode = EncodeSunPm,
     .extensions = "pm",
     .convertName = "sun-pm",
     .saveCommand = IDM_SAVE_SUN_PM,
     .saveMenuPosition = 5,
     .saveMenuText = "Sun Release 4.0 PM",
     .savePattern = "*.PM",
     .savesGrayOnly = true,
     .fuzzTarget = "fuzz_read_sun_pm",
     .fuzzRoundTrip = true,
     .readNote = "gray pictures",
     .writeNote = "keeps gray levels only: the picture is turned gray first"},
    {.code = FORMAT_GIF,
     .name = "CompuServe GIF",
     .signatures = {IsGif, nullptr},
     .decode = DecodeGif,
     .encode = EncodeGif,
     .extensions = "gif",
     .mimeTypes = "image/gif",
     .convertName = "gif",
     .saveCommand = IDM_SAVE_GIF,
     .saveMenuPosition = 1,
     .saveMenuText = "CompuServe GIF",
     .savePattern = "*.GIF",
     .fuzzTarget = "fuzz_read_gif",
     .fuzzRoundTrip = true,
     .readNote = "87a and 89a: the first picture of the file, interlaced or not",
     .writeNote = "keeps pictures of up to 256 colours exactly, with the smallest colour table that holds them; "
                  "a picture of more colours cannot be saved as GIF"},
    {.code = FORMAT_PCX,
     .name = "ZSoft PCX",
     .signatures = {IsPcx, nullptr},
     .decode = DecodePcx,
     .encode = EncodePcx,
     .extensions = "pcx",
     .mimeTypes = "image/x-pcx",
     .convertName = "pcx",
     .saveCommand = IDM_SAVE_PCX,
     .saveMenuPosition = 7,
     .saveMenuText = "ZSoft PCX",
     .savePattern = "*.PCX",
     .fuzzTarget = "fuzz_read_pcx",
     .fuzzRoundTrip = true,
     .readNote = "1 to 4 bit planes, 8-bit with a 256-colour palette, 24-bit colour",
     .writeNote = "keeps up to 16 colours as bit planes and up to 256 colours with a palette; more colours cannot "
                  "be saved as PCX"},
    {.code = FORMAT_TARGA,
     .name = "Targa",
     .signatures = {IsTarga, nullptr},
     .decode = DecodeTarga,
     .extensions = "tga",
     .mimeTypes = "image/x-tga image/x-targa",
     .fuzzTarget = "fuzz_read_targa",
     .readNote = "colour-mapped, gray and true colour, plain or run-length compressed"},
    {.code = FORMAT_PNG,
     .name = "PNG",
     .signatures = {IsPng, nullptr},
     .decode = DecodePng,
     .encode = EncodePng,
     .extensions = "png",
     .mimeTypes = "image/png",
     .convertName = "png",
     .saveCommand = IDM_SAVE_PNG,
     .saveMenuPosition = 4,
     .saveMenuText = "PNG",
     .savePattern = "*.png",
     .fuzzTarget = "fuzz_read_png",
     .readNote = "every colour type and depth; transparent parts are shown over white",
     .writeNote = "keeps the picture exactly: palette, gray or RGB"},
    {.code = FORMAT_JPEG,
     .name = "JPEG",
     .signatures = {IsJpeg, nullptr},
     .decode = DecodeJpeg,
     .encode = EncodeJpeg,
     .extensions = "jpg jpeg",
     .mimeTypes = "image/jpeg",
     .convertName = "jpeg",
     .saveCommand = IDM_SAVE_JPEG,
     .saveMenuPosition = 2,
     .saveMenuText = "JPEG",
     .savePattern = "*.jpg *.jpeg",
     .fuzzTarget = "fuzz_read_jpeg",
     .readNote = "gray and colour, turned upright as the camera recorded",
     .writeNote = "keeps gray and colour pictures (quality 90 in the viewer); it loses some detail, as JPEG always "
                  "does"},
    {.code = FORMAT_WEBP,
     .name = "WebP",
     .signatures = {IsWebP, nullptr},
     .decode = DecodeWebP,
     .encode = EncodeWebP,
     .hasLossless = true,
     .extensions = "webp",
     .mimeTypes = "image/webp",
     .convertName = "webp",
     .saveCommand = IDM_SAVE_WEBP,
     .saveMenuPosition = 8,
     .saveMenuText = "WebP",
     .savePattern = "*.webp",
     .fuzzTarget = "fuzz_read_webp",
     .readNote = "lossy and lossless, transparent parts shown over white; the first frame of an animation",
     .writeNote = "lossy at the chosen quality (90 in the viewer), or lossless with exact pixels; gray and "
                  "palette pictures are saved as colour"},
    {.code = FORMAT_AVIF,
     .name = "AVIF",
     .signatures = {IsAvif, nullptr},
     .decode = DecodeAvif,
     .encode = EncodeAvif,
     .hasLossless = true,
     .extensions = "avif",
     .mimeTypes = "image/avif",
     .convertName = "avif",
     .saveCommand = IDM_SAVE_AVIF,
     .saveMenuPosition = 9,
     .saveMenuText = "AVIF",
     .savePattern = "*.avif",
     .fuzzTarget = "fuzz_read_avif",
     .readNote = "8, 10 and 12 bits, colour and gray, turned and mirrored as the file says; transparent parts are "
                 "shown over white; of a sequence, the first frame",
     .writeNote = "gray pictures as gray, others as colour, at quality 90 in the viewer (some detail is lost), or "
                  "exactly with lumy-convert --lossless"},
    {.code = FORMAT_HEIF,
     .name = "HEIF",
     .signatures = {IsHeif, nullptr},
     .decode = DecodeHeif,
     .extensions = "heic heif",
     .mimeTypes = "image/heic image/heif",
     .fuzzTarget = "fuzz_read_heif",
     .readNote = "HEVC pictures of 8 and 10 bits, colour and gray, grids assembled and turned as the file says; "
                 "transparent parts are shown over white; of a collection, the primary picture"},
    {.code = FORMAT_JXL,
     .name = "JPEG XL",
     .signatures = {IsJxlCodestream, IsJxlContainer},
     .decode = DecodeJxl,
     .encode = EncodeJxl,
     .hasLossless = true,
     .extensions = "jxl",
     .mimeTypes = "image/jxl",
     .convertName = "jxl",
     .saveCommand = IDM_SAVE_JXL,
     .saveMenuPosition = 10,
     .saveMenuText = "JPEG XL",
     .savePattern = "*.jxl",
     .fuzzTarget = "fuzz_read_jxl",
     .readNote = "lossy and lossless, gray and colour, up to 16 bits, turned upright as recorded; transparent "
                 "parts shown over white; the first frame of an animation",
     .writeNote = "lossy at the chosen quality (90 in the viewer), or lossless with exact pixels; gray pictures "
                  "stay gray, palette pictures are saved as colour"},
};

std::string LowerCase(std::string_view text)
{
    std::string lower(text);
    // Each byte goes through unsigned char because std::tolower on a negative char value is
    // undefined; bytes above ASCII are lowered as the current C locale says.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// True when the space-separated list holds the word.
bool ListHolds(std::string_view list, std::string_view word)
{
    while (!list.empty()) {
        // find gives npos on the last word, and the min turns that into the list's length, so the
        // last word runs to the end.
        const std::size_t end = std::min(list.find(' '), list.size());
        // Whole words only: "jp" does not match "jpg", though it is a prefix of it.
        if (list.substr(0, end) == word)
            return true;
        // Drops the word and the space after it; on the last word end + 1 passes the size, the min
        // empties the list and the loop ends. Example: "tif tiff" searched for "tiff" fails at end
        // 3, leaves "tiff", then matches.
        list.remove_prefix(std::min(end + 1, list.size()));
    }
    return false;
}

}  // namespace

std::span<const FormatRow> Formats()
{
    // A span over the table, which has static storage, so the span stays valid for the whole run;
    // its order is the detection order.
    return kFormats;
}

const FormatRow* FindFormat(FormatCode code)
{
    // Codes are unique in the table, so the first match is the only one; FORMAT_UNKNOWN and
    // FORMAT_CANNOT_OPEN have no row and give null.
    for (const FormatRow& row : kFormats)
        if (row.code == code)
            return &row;
    return nullptr;
}

const FormatRow* FindFormatByConvertName(std::string_view name)
{
    // The name must match exactly, case included, and only rows with an encoder take part: "png"
    // finds PNG, while "PNG" and "tiff" find nothing.
    for (const FormatRow& row : kFormats)
        if (row.encode && row.convertName && name == row.convertName)
            return &row;
    return nullptr;
}

const FormatRow* FindFormatByExtension(std::string_view extension)
{
    // The dot is required, with at least one character after it: "." or "bmp" give null.
    if (extension.size() < 2 || extension.front() != '.')
        return nullptr;
    // Table lists are lower case, so the word is lowered first: ".JPG" becomes "jpg" and finds
    // JPEG through its list "jpg jpeg".
    const std::string word = LowerCase(extension.substr(1));
    // Of the rows listing "bmp", the first with an encoder is Windows 3.x BMP, so ".bmp" never
    // selects OS/2 1.x BMP; ".tif" and ".heic" give null, as TIFF and HEIF have no encoder.
    for (const FormatRow& row : kFormats)
        if (row.encode && ListHolds(row.extensions, word))
            return &row;
    return nullptr;
}

const FormatRow* FindFormatBySaveCommand(std::uint16_t commandId)
{
    // Only rows with an encoder are searched, so a menu id that no savable row carries gives null.
    for (const FormatRow& row : kFormats)
        if (row.encode && row.saveCommand == commandId)
            return &row;
    return nullptr;
}

std::string OutputExtension(const FormatRow& row)
{
    const std::string_view list = row.extensions;
    // The first word of the list with a dot before it: "jpg jpeg" gives ".jpg"; for a one-word
    // list find gives npos and substr keeps the whole, so "pcx" gives ".pcx".
    return "." + std::string(list.substr(0, list.find(' ')));
}

bool IsReadable(FormatCode code)
{
    const FormatRow* row = FindFormat(code);
    // A row without a decoder is detected but not read: MSP, the OS/2 2.0 bitmap and the OS/2
    // bitmap array give false, as do codes with no row.
    return row && row->decode;
}
