// AVIF through libavif, read from memory. The container is parsed first and
// its declared size checked against our limit before any AV1 data is
// decoded; libavif's own size limits are set to ours so the AV1 decoder
// refuses a larger frame too. A sequence gives its first frame here; its
// others are read through the same steps (avif_animation.cpp).
//
// libavif reports the container's rotation (irot) and mirror (imir) but
// leaves the pixels as coded; they are applied here, rotation first, as the
// format orders them.
#include <avif/avif.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "import/avif_frames.h"
#include "import/colour_profile.h"
#include "import/file_metadata.h"
#include "import/decoders.h"
#include "import/pixel_rows.h"

namespace {

// The frames a sequence may declare; they are decoded one at a time, but libavif
// walks the sample table, so an absurd count is refused at the parse.
constexpr std::uint32_t kMaxFrameCount = 1u << 20;

bool IsGrey(const avifImage& image)
{
    return image.yuvFormat == AVIF_PIXEL_FORMAT_YUV400;
}

// True when the picture the image becomes (8-bit grey or 24-bit colour)
// stays within our limit; checked before the AV1 data is decoded and again
// on what was decoded, since the two may disagree.
bool FitsLimit(const avifImage& image)
{
    ImageSize size;
    return CheckImageSize(image.width, image.height, IsGrey(image) ? 8 : 24, &size);
}

// The container's rotation (quarter turns anticlockwise) and mirror, as
// libavif reports them.
struct Orientation {
    unsigned quarterTurns = 0;
    int mirror = -1;  // -1 none, 0 top and bottom exchanged, 1 left and right exchanged
};

Orientation OrientationOf(const avifImage& image)
{
    Orientation orientation;
    if (image.transformFlags & AVIF_TRANSFORM_IROT)
        orientation.quarterTurns = image.irot.angle & 3u;
    if (image.transformFlags & AVIF_TRANSFORM_IMIR)
        orientation.mirror = image.imir.mode ? 1 : 0;
    return orientation;
}

// The pixel of the coded image (w × h) that shows at (x, y) of the
// displayed one: the mirror is undone first, then the rotation.
void SourcePixel(const Orientation& orientation, std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h,
                 std::uint32_t* sx, std::uint32_t* sy)
{
    const bool turned = orientation.quarterTurns % 2 == 1;
    const std::uint32_t rw = turned ? h : w;  // the rotated image's size
    const std::uint32_t rh = turned ? w : h;
    if (orientation.mirror == 0)
        y = rh - 1 - y;
    else if (orientation.mirror == 1)
        x = rw - 1 - x;
    switch (orientation.quarterTurns) {
    // clang-format off
    case 1: *sx = w - 1 - y; *sy = x; break;          // a quarter turn anticlockwise
    case 2: *sx = w - 1 - x; *sy = h - 1 - y; break;  // half a turn
    case 3: *sx = y; *sy = h - 1 - x; break;          // three quarters anticlockwise
    default: *sx = x; *sy = y; break;
        // clang-format on
    }
}

// libavif's RGB rows, top row first: blue, green, red (and alpha) at the
// image's depth, 8 bits or 16-bit words.
struct RgbRows {
    Picture bytes;  // a picture of bytes, one byte row per image row
    std::uint32_t channels = 3;
    std::uint32_t depth = 8;

    std::uint32_t Sample(std::uint32_t x, std::uint32_t y, std::uint32_t channel) const
    {
        const std::uint8_t* row = bytes.Row(y);
        const std::size_t at = std::size_t{x} * channels + channel;
        if (depth == 8)
            return row[at];
        std::uint16_t word = 0;
        __builtin_memcpy(&word, row + 2 * at, 2);
        return word;
    }
};

// A sample of the image's depth to 8 bits, rounded: round(v × 255 / (2^n − 1)).
std::uint8_t To8Bits(std::uint32_t value, std::uint32_t depth)
{
    if (depth == 8)
        return static_cast<std::uint8_t>(value);
    const std::uint32_t top = (1u << depth) - 1;
    return static_cast<std::uint8_t>((std::min(value, top) * 255u + top / 2) / top);
}

// Converts the decoded frame to RGB at its own depth; false with a reason.
bool ConvertToRgb(const avifImage& image, RgbRows* rows, std::string* reason)
{
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, &image);
    const bool alpha = image.alphaPlane != nullptr;
    rgb.format = alpha ? AVIF_RGB_FORMAT_BGRA : AVIF_RGB_FORMAT_BGR;
    rgb.depth = image.depth > 8 ? image.depth : 8;
    rows->channels = alpha ? 4 : 3;
    rows->depth = rgb.depth;
    const std::uint64_t rowBytes = std::uint64_t{image.width} * rows->channels * (rgb.depth > 8 ? 2 : 1);
    if (rowBytes > UINT32_MAX || !MakePicture(static_cast<std::uint32_t>(rowBytes), image.height, 8, 0, &rows->bytes)) {
        *reason = "image too large";
        return false;
    }
    rgb.pixels = rows->bytes.Row(0);
    rgb.rowBytes = static_cast<std::uint32_t>(rows->bytes.rowSize());
    const avifResult result = avifImageYUVToRGB(&image, &rgb);
    if (result != AVIF_RESULT_OK) {
        *reason = avifResultToString(result);
        return false;
    }
    return true;
}

// The displayed picture: oriented, reduced to 8 bits, alpha over white,
// grey as the 8-bit grey ramp.
bool MakeDisplayed(const RgbRows& rows, std::uint32_t w, std::uint32_t h, bool grey, const Orientation& orientation,
                   Picture* picture)
{
    const bool turned = orientation.quarterTurns % 2 == 1;
    if (!MakePicture(turned ? h : w, turned ? w : h, grey ? 8 : 24, grey ? 256 : 0, picture))
        return false;
    if (grey)
        FillGreyRamp(picture);
    const bool alpha = rows.channels == 4;
    for (std::uint32_t y = 0; y < picture->height(); ++y) {
        std::uint8_t* out = picture->TopRow(y);
        for (std::uint32_t x = 0; x < picture->width(); ++x) {
            std::uint32_t sx = x;
            std::uint32_t sy = y;
            SourcePixel(orientation, x, y, w, h, &sx, &sy);
            const unsigned a = alpha ? To8Bits(rows.Sample(sx, sy, 3), rows.depth) : 255u;
            if (grey) {
                // libavif gives a grey frame equal blue, green and red.
                out[x] = OverWhite(To8Bits(rows.Sample(sx, sy, 2), rows.depth), a);
                continue;
            }
            for (std::uint32_t c = 0; c < 3; ++c)
                out[3 * x + c] = OverWhite(To8Bits(rows.Sample(sx, sy, c), rows.depth), a);
        }
    }
    return true;
}

// The largest image we take, in pixels: a 24-bit picture within our byte
// limit, and never more than libavif's own default.
std::uint32_t PixelLimit()
{
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(ImageByteLimit() / 3, AVIF_DEFAULT_IMAGE_SIZE_LIMIT));
}

// The colour box's ICC profile, or the primaries and transfer of its nclx
// form, converted to sRGB.
void ApplyColourBox(const avifImage& image, DecodeResult* result)
{
    const PixelColours colours = IsGrey(image) ? PixelColours::Grey : PixelColours::Colour;
    if (image.icc.size > 0 && image.icc.data) {
        if (ProfileSizeAllowed(image.icc.size, &result->warnings))
            ConvertToSrgb(ByteSpan(image.icc.data, image.icc.size), colours, &result->picture, &result->warnings);
        return;
    }
    Chromaticities chromaticities;
    if (image.colorPrimaries != AVIF_COLOR_PRIMARIES_UNKNOWN &&
        image.colorPrimaries != AVIF_COLOR_PRIMARIES_UNSPECIFIED) {
        float values[8] = {};
        avifColorPrimariesGetValues(image.colorPrimaries, values);
        chromaticities = {values[0], values[1], values[2], values[3], values[4], values[5], values[6], values[7]};
    }
    ConvertDescribedToSrgb(chromaticities, image.transferCharacteristics, colours, &result->picture, &result->warnings);
}

// One decode; withMetadata asks libavif for the Exif and XMP items too.
DecodeResult DecodeAvifOnce(ByteSpan bytes, bool withMetadata)
{
    AvifDecoderPtr decoder(CreateLimitedAvifDecoder(withMetadata));
    if (!decoder)
        return Refuse("out of memory");
    avifResult result = avifDecoderSetIOMemory(decoder.get(), bytes.data(), bytes.size());
    if (result == AVIF_RESULT_OK)
        result = avifDecoderParse(decoder.get());
    if (result != AVIF_RESULT_OK)
        return Refuse(AvifReason(*decoder, result));
    if (!FitsLimit(*decoder->image))
        return Refuse("image too large");
    result = avifDecoderNextImage(decoder.get());
    if (result != AVIF_RESULT_OK)
        return Refuse(AvifReason(*decoder, result));
    return AvifImageToResult(*decoder->image);
}

}  // namespace

DecodeResult DecodeAvif(ByteSpan bytes)
{
    // libavif refuses the whole file for a damaged Exif item: the pixels
    // alone are read then, without it.
    DecodeResult decoded = DecodeAvifOnce(bytes, true);
    if (!decoded.ok())
        decoded = DecodeAvifOnce(bytes, false);
    return decoded;
}

std::string AvifReason(const avifDecoder& decoder, avifResult result)
{
    std::string reason = avifResultToString(result);
    if (decoder.diag.error[0] != '\0')
        reason += std::string(": ") + decoder.diag.error;
    return reason;
}

avifDecoder* CreateLimitedAvifDecoder(bool withMetadata)
{
    avifDecoder* decoder = avifDecoderCreate();
    if (!decoder)
        return nullptr;
    decoder->maxThreads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    decoder->imageSizeLimit = std::max<std::uint32_t>(PixelLimit(), 1);
    decoder->imageDimensionLimit = AVIF_DEFAULT_IMAGE_DIMENSION_LIMIT;
    decoder->imageCountLimit = kMaxFrameCount;
    decoder->ignoreExif = withMetadata ? AVIF_FALSE : AVIF_TRUE;
    decoder->ignoreXMP = withMetadata ? AVIF_FALSE : AVIF_TRUE;
    return decoder;
}

DecodeResult AvifImageToResult(const avifImage& image)
{
    if (!FitsLimit(image) || image.depth < 8 || image.depth > 16)
        return Refuse(FitsLimit(image) ? "unsupported sample depth" : "image too large");
    RgbRows rows;
    std::string reason;
    if (!ConvertToRgb(image, &rows, &reason))
        return Refuse(reason);
    Picture picture;
    if (!MakeDisplayed(rows, image.width, image.height, IsGrey(image), OrientationOf(image), &picture))
        return Refuse("image too large");
    rows = RgbRows();
    DecodeResult decoded = Decoded(std::move(picture), "AVIF");
    ApplyColourBox(image, &decoded);
    decoded.picture.metadata =
        MetadataFromBlocks(ByteSpan(image.exif.data, image.exif.size), ByteSpan(image.xmp.data, image.xmp.size));
    return decoded;
}
