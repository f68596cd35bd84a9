// HEIF (HEIC) through libheif, read from memory without a copy. The primary
// image is decoded as libheif composes it: grids and overlays assembled,
// clean aperture, rotation and mirror applied. Its size is checked against
// our limit before anything is decoded, and libheif's own size limit is set
// to ours. A file coded in monochrome becomes the 8-bit grey ramp, anything
// else 24-bit colour; alpha is composited over white.
#include <libheif/heif.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

// One plane of libheif's decoded image with its stride and sample size.
struct Plane {
    const std::uint8_t* data = nullptr;
    std::size_t stride = 0;
    int bits = 8;

    // Interleaved samples above 8 bits are big-endian 16-bit words.
    std::uint32_t Interleaved(std::size_t index, std::uint32_t y) const
    {
        const std::uint8_t* row = data + y * stride;
        return bits <= 8 ? row[index] : GetU16Be(row + 2 * index);
    }
};

bool GetPlane(const heif_image* image, heif_channel channel, Plane* plane)
{
    int stride = 0;
    plane->data = heif_image_get_plane_readonly(image, channel, &stride);
    plane->bits = heif_image_get_bits_per_pixel_range(image, channel);
    plane->stride = stride > 0 ? static_cast<std::size_t>(stride) : 0;
    return plane->data && plane->stride > 0 && plane->bits >= 1 && plane->bits <= 16;
}

// Interleaved red, green, blue (and alpha) into the picture: 24-bit, or
// the 8-bit grey ramp for a monochrome file (libheif gives it equal red,
// green and blue, also where a grid of it comes out as 4:4:4).
bool MakePictureFrom(const heif_image* image, std::uint32_t w, std::uint32_t h, bool alpha, bool grey,
                     Picture* picture)
{
    Plane rgb;
    if (!GetPlane(image, heif_channel_interleaved, &rgb))
        return false;
    const std::size_t channels = alpha ? 4 : 3;
    if (rgb.stride < std::size_t{w} * channels * (rgb.bits > 8 ? 2 : 1))
        return false;
    if (!MakePicture(w, h, grey ? 8 : 24, grey ? 256 : 0, picture))
        return false;
    if (grey)
        FillGreyRamp(picture);
    for (std::uint32_t y = 0; y < h; ++y) {
        std::uint8_t* out = picture->TopRow(y);
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::size_t at = std::size_t{x} * channels;
            const unsigned a = alpha ? To8Bits(rgb.Interleaved(at + 3, y), rgb.bits) : 255u;
            if (grey) {
                out[x] = OverWhite(To8Bits(rgb.Interleaved(at + 1, y), rgb.bits), a);
                continue;
            }
            for (std::size_t c = 0; c < 3; ++c)  // red, green, blue in; blue, green, red out
                out[3 * x + 2 - c] = OverWhite(To8Bits(rgb.Interleaved(at + c, y), rgb.bits), a);
        }
    }
    return true;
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
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
    const int width = heif_image_handle_get_width(handle.get());
    const int height = heif_image_handle_get_height(handle.get());
    if (width <= 0 || height <= 0 ||
        !CheckImageSize(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), grey ? 8 : 24, &size))
        return Refuse("image too large");
    const bool deep = heif_image_handle_get_luma_bits_per_pixel(handle.get()) > 8;

    std::unique_ptr<heif_decoding_options, OptionsDeleter> options(heif_decoding_options_alloc());
    if (!options)
        return Refuse("out of memory");
    options->ignore_transformations = 0;
    heif_image* rawImage = nullptr;
    const heif_chroma chroma = alpha ? (deep ? heif_chroma_interleaved_RRGGBBAA_BE : heif_chroma_interleaved_RGBA)
                                     : (deep ? heif_chroma_interleaved_RRGGBB_BE : heif_chroma_interleaved_RGB);
    error = heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, chroma, options.get());
    std::unique_ptr<heif_image, ImageDeleter> image(rawImage);
    if (error.code != heif_error_Ok || !image)
        return Refuse(Reason(error));

    // The decoded size, which the transformations may have changed.
    const int decodedWidth = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int decodedHeight = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (decodedWidth <= 0 || decodedHeight <= 0)
        return Refuse("no picture decoded");
    const auto w = static_cast<std::uint32_t>(decodedWidth);
    const auto h = static_cast<std::uint32_t>(decodedHeight);
    Picture picture;
    if (!MakePictureFrom(image.get(), w, h, alpha, grey, &picture))
        return Refuse(CheckImageSize(w, h, grey ? 8 : 24, &size) ? "unexpected decoded image" : "image too large");
    return Decoded(std::move(picture), "HEIF");
}
