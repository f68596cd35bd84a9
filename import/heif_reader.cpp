// HEIF (HEIC) through libheif, read from memory without a copy. The primary
// image is decoded as libheif composes it: grids and overlays assembled,
// clean aperture, rotation and mirror applied. Its size is checked against
// our limit before anything is decoded, and libheif's own size limit is set
// to ours. A file coded in monochrome becomes the 8-bit grey ramp, anything
// else 24-bit colour; alpha is composited over white.
#include <libheif/heif.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "import/colour_profile.h"
#include "import/file_metadata.h"
#include "import/decoders.h"
#include "import/heif_canvas.h"
#include "import/iso_bmff_head.h"
#include "import/pixel_rows.h"

namespace {

// libheif's own default side limit; ours may be lower (the fuzzers lower it).
constexpr std::uint64_t kLibraryMaxSide = 32768;

struct ContextDeleter {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleDeleter {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageDeleter {
    void operator()(heif_image* image) const { heif_image_release(image); }
};
struct OptionsDeleter {
    void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};

std::string Reason(const heif_error& error)
{
    return error.message && error.message[0] ? error.message : "HEIF error";
}

// A sample of bits bits to 8, rounded: round(v × 255 / (2^n − 1)).
std::uint8_t To8Bits(std::uint32_t value, int bits)
{
    if (bits == 8)
        return static_cast<std::uint8_t>(value);
    const std::uint32_t top = (1u << bits) - 1;
    return static_cast<std::uint8_t>((std::min(value, top) * 255u + top / 2) / top);
}

// One plane of libheif's decoded image: 8-bit samples, or samples of up to
// 16 bits in native 16-bit words.
struct Plane {
    const std::uint8_t* data = nullptr;
    std::size_t stride = 0;
    int bits = 8;

    const std::uint8_t* Row(std::uint32_t y) const { return data + y * stride; }

    std::uint8_t Sample(const std::uint8_t* row, std::uint32_t x) const
    {
        if (bits <= 8)
            return row[x];
        std::uint16_t word = 0;
        std::memcpy(&word, row + 2 * std::size_t{x}, 2);
        return To8Bits(word, bits);
    }
};

// The plane of the channel, when it holds at least w × h samples.
bool GetPlane(const heif_image* image, heif_channel channel, std::uint32_t w, std::uint32_t h, Plane* plane)
{
    int stride = 0;
    plane->data = heif_image_get_plane_readonly(image, channel, &stride);
    plane->bits = heif_image_get_bits_per_pixel_range(image, channel);
    plane->stride = stride > 0 ? static_cast<std::size_t>(stride) : 0;
    const int planeWidth = heif_image_get_width(image, channel);
    const int planeHeight = heif_image_get_height(image, channel);
    return plane->data && plane->bits >= 1 && plane->bits <= 16 && planeWidth >= 0 && planeHeight >= 0 &&
           static_cast<std::uint32_t>(planeWidth) >= w && static_cast<std::uint32_t>(planeHeight) >= h &&
           plane->stride >= std::size_t{w} * (plane->bits > 8 ? 2 : 1);
}

// The image as libheif composes it before any interleaving: planar red,
// green and blue, or one grey plane; either may carry an alpha plane.
struct DecodedPlanes {
    Plane red, green, blue;
    Plane alpha;
    bool hasAlpha = false;
};

bool GetPlanes(const heif_image* image, std::uint32_t w, std::uint32_t h, DecodedPlanes* planes)
{
    const heif_colorspace colorspace = heif_image_get_colorspace(image);
    if (colorspace == heif_colorspace_RGB && heif_image_get_chroma_format(image) == heif_chroma_444) {
        if (!GetPlane(image, heif_channel_R, w, h, &planes->red) ||
            !GetPlane(image, heif_channel_G, w, h, &planes->green) ||
            !GetPlane(image, heif_channel_B, w, h, &planes->blue))
            return false;
    } else if (colorspace == heif_colorspace_monochrome) {
        if (!GetPlane(image, heif_channel_Y, w, h, &planes->green))
            return false;
        planes->red = planes->blue = planes->green;
    } else {
        return false;
    }
    planes->hasAlpha = heif_image_has_channel(image, heif_channel_Alpha) != 0;
    return !planes->hasAlpha || GetPlane(image, heif_channel_Alpha, w, h, &planes->alpha);
}

// The planes into the picture: 24-bit, or the 8-bit grey ramp for a file
// coded in monochrome (libheif gives a grid of it as equal red, green and
// blue planes).
bool MakePictureFrom(const DecodedPlanes& planes, std::uint32_t w, std::uint32_t h, bool grey, Picture* picture)
{
    if (!MakePicture(w, h, grey ? 8 : 24, grey ? 256 : 0, picture))
        return false;
    if (grey)
        FillGreyRamp(picture);
    const bool plain = !planes.hasAlpha && planes.red.bits == 8 && planes.green.bits == 8 && planes.blue.bits == 8;
    for (std::uint32_t y = 0; y < h; ++y) {
        std::uint8_t* out = picture->TopRow(y);
        const std::uint8_t* red = planes.red.Row(y);
        const std::uint8_t* green = planes.green.Row(y);
        const std::uint8_t* blue = planes.blue.Row(y);
        if (plain && grey) {
            std::memcpy(out, green, w);
            continue;
        }
        if (plain) {  // the common photo: a straight copy into blue, green, red
            for (std::uint32_t x = 0; x < w; ++x) {
                out[3 * x] = blue[x];
                out[3 * x + 1] = green[x];
                out[3 * x + 2] = red[x];
            }
            continue;
        }
        const std::uint8_t* alpha = planes.hasAlpha ? planes.alpha.Row(y) : nullptr;
        for (std::uint32_t x = 0; x < w; ++x) {
            const unsigned a = alpha ? planes.alpha.Sample(alpha, x) : 255u;
            if (grey) {
                out[x] = OverWhite(planes.green.Sample(green, x), a);
                continue;
            }
            out[3 * x] = OverWhite(planes.blue.Sample(blue, x), a);
            out[3 * x + 1] = OverWhite(planes.green.Sample(green, x), a);
            out[3 * x + 2] = OverWhite(planes.red.Sample(red, x), a);
        }
    }
    return true;
}

// The primary image's colour box: an ICC profile (libheif holds it, read
// from within the file) or the primaries and transfer of an nclx one,
// converted to sRGB.
void ApplyColourBox(const heif_image_handle* handle, bool grey, DecodeResult* result)
{
    const PixelColours colours = grey ? PixelColours::Grey : PixelColours::Colour;
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type == heif_color_profile_type_rICC || type == heif_color_profile_type_prof) {
        const std::size_t size = heif_image_handle_get_raw_color_profile_size(handle);
        if (size == 0 || !ProfileSizeAllowed(size, &result->warnings))
            return;
        std::vector<std::uint8_t> profile(size);
        if (heif_image_handle_get_raw_color_profile(handle, profile.data()).code != heif_error_Ok)
            return;
        ConvertToSrgb(profile, colours, &result->picture, &result->warnings);
        return;
    }
    heif_color_profile_nclx* nclx = nullptr;
    if (type != heif_color_profile_type_nclx ||
        heif_image_handle_get_nclx_color_profile(handle, &nclx).code != heif_error_Ok || !nclx)
        return;
    Chromaticities chromaticities;
    if (nclx->color_primaries != heif_color_primaries_unspecified && nclx->color_primary_white_y > 0)
        chromaticities = {nclx->color_primary_red_x,   nclx->color_primary_red_y,  nclx->color_primary_green_x,
                          nclx->color_primary_green_y, nclx->color_primary_blue_x, nclx->color_primary_blue_y,
                          nclx->color_primary_white_x, nclx->color_primary_white_y};
    const unsigned transfer = nclx->transfer_characteristics;
    heif_nclx_color_profile_free(nclx);
    ConvertDescribedToSrgb(chromaticities, transfer, colours, &result->picture, &result->warnings);
}

// The bytes of the first metadata block of a type ("Exif", or "mime" with
// the content type given); empty when there is none or it is too large.
std::vector<std::uint8_t> MetadataBlock(const heif_image_handle* handle, const char* type, const char* contentType)
{
    heif_item_id ids[8] = {};
    const int count = heif_image_handle_get_list_of_metadata_block_IDs(handle, type, ids, 8);
    for (int i = 0; i < count && i < 8; ++i) {
        const char* content = heif_image_handle_get_metadata_content_type(handle, ids[i]);
        if (contentType && (!content || std::strcmp(content, contentType) != 0))
            continue;
        const std::size_t size = heif_image_handle_get_metadata_size(handle, ids[i]);
        if (size == 0 || size > kMostMetadataBytes)
            continue;
        std::vector<std::uint8_t> block(size);
        if (heif_image_handle_get_metadata(handle, ids[i], block.data()).code == heif_error_Ok)
            return block;
    }
    return {};
}

SharedMetadata ReadMetadataBlocks(const heif_image_handle* handle)
{
    const std::vector<std::uint8_t> exif = MetadataBlock(handle, "Exif", nullptr);
    const std::vector<std::uint8_t> xmp = MetadataBlock(handle, "mime", "application/rdf+xml");
    return MetadataFromBlocks(exif, xmp);
}

}  // namespace

DecodeResult DecodeHeif(ByteSpan bytes)
{
    std::vector<isobmff::CanvasSize> canvases;
    if (!isobmff::DerivedCanvasSizes(bytes, &canvases))
        return Refuse("unreadable grid or overlay");
    ImageSize size;
    for (const isobmff::CanvasSize& canvas : canvases)
        if (!CheckImageSize(canvas.width, canvas.height, 24, &size))
            return Refuse("image too large");

    std::unique_ptr<heif_context, ContextDeleter> context(heif_context_alloc());
    if (!context)
        return Refuse("out of memory");
    // libheif checks every image's declared size against this side before
    // it allocates for it; our limit on the whole picture comes below.
    const std::uint64_t side = std::min(kLibraryMaxSide, std::max<std::uint64_t>(ImageByteLimit() / 3, 1));
    heif_context_set_maximum_image_size_limit(context.get(), static_cast<int>(side));
    heif_error error = heif_context_read_from_memory_without_copy(context.get(), bytes.data(), bytes.size(), nullptr);
    if (error.code != heif_error_Ok)
        return Refuse(Reason(error));
    heif_image_handle* rawHandle = nullptr;
    error = heif_context_get_primary_image_handle(context.get(), &rawHandle);
    std::unique_ptr<heif_image_handle, HandleDeleter> handle(rawHandle);
    if (error.code != heif_error_Ok || !handle)
        return Refuse(Reason(error));

    const bool grey = isobmff::CodedInMonochrome(bytes);
    const int width = heif_image_handle_get_width(handle.get());
    const int height = heif_image_handle_get_height(handle.get());
    if (width <= 0 || height <= 0 ||
        !CheckImageSize(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), grey ? 8 : 24, &size))
        return Refuse("image too large");
    std::unique_ptr<heif_decoding_options, OptionsDeleter> options(heif_decoding_options_alloc());
    if (!options)
        return Refuse("out of memory");
    options->ignore_transformations = 0;
    // No colourspace or chroma asked for: libheif hands over the planes it
    // composed (turned, cropped, grids assembled) without an interleaving pass.
    heif_image* rawImage = nullptr;
    error = heif_decode_image(handle.get(), &rawImage, heif_colorspace_undefined, heif_chroma_undefined, options.get());
    std::unique_ptr<heif_image, ImageDeleter> image(rawImage);
    if (error.code != heif_error_Ok || !image)
        return Refuse(Reason(error));

    // The decoded size, which the transformations may have changed.
    const int decodedWidth = heif_image_get_primary_width(image.get());
    const int decodedHeight = heif_image_get_primary_height(image.get());
    if (decodedWidth <= 0 || decodedHeight <= 0)
        return Refuse("no picture decoded");
    const auto w = static_cast<std::uint32_t>(decodedWidth);
    const auto h = static_cast<std::uint32_t>(decodedHeight);
    if (!CheckImageSize(w, h, grey ? 8 : 24, &size))
        return Refuse("image too large");
    DecodedPlanes planes;
    Picture picture;
    if (!GetPlanes(image.get(), w, h, &planes) || !MakePictureFrom(planes, w, h, grey, &picture))
        return Refuse("unexpected decoded image");
    image.reset();
    DecodeResult decoded = Decoded(std::move(picture), "HEIF");
    ApplyColourBox(handle.get(), grey, &decoded);
    decoded.picture.metadata = ReadMetadataBlocks(handle.get());
    return decoded;
}
