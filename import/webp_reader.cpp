// WebP through libwebp, read from memory. A still picture without alpha is
// decoded straight into the picture's rows (blue, green, red, bottom row
// first, as the picture holds them); one with alpha goes through a 32-bit
// buffer and is composited over white. An animation gives its first frame
// as libwebp's animation decoder draws it on the canvas.
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstdint>

#include "import/colour_profile.h"
#include "import/file_metadata.h"
#include "import/decoders.h"
#include "import/pixel_rows.h"

namespace {

constexpr const char* kTooLarge = "image too large";

const char* StatusReason(VP8StatusCode status)
{
    switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY:
        return "out of memory";
    case VP8_STATUS_NOT_ENOUGH_DATA:
        return "file is truncated";
    case VP8_STATUS_UNSUPPORTED_FEATURE:
        return "unsupported WebP feature";
    case VP8_STATUS_BITSTREAM_ERROR:
        return "damaged WebP bitstream";
    default:
        return "invalid WebP file";
    }
}

// Blue, green, red, alpha rows (top row first, stride bytes apart) into the
// 24-bit picture, composited over white.
void CompositeBgra(const std::uint8_t* bgra, std::uint64_t stride, Picture* picture)
{
    for (std::uint32_t y = 0; y < picture->height(); ++y) {
        const std::uint8_t* in = bgra + y * stride;
        std::uint8_t* out = picture->TopRow(y);
        for (std::uint32_t x = 0; x < picture->width(); ++x) {
            const unsigned a = in[4 * x + 3];
            for (int c = 0; c < 3; ++c)
                out[3 * x + c] = OverWhite(in[4 * x + c], a);
        }
    }
}

// A still picture. Without alpha libwebp writes the rows in place, flipped
// into the picture's own buffer, so nothing else is allocated.
DecodeResult DecodeStill(ByteSpan bytes, const WebPBitstreamFeatures& features)
{
    const auto cx = static_cast<std::uint32_t>(features.width);
    const auto cy = static_cast<std::uint32_t>(features.height);
    Picture picture;
    if (!MakePicture(cx, cy, 24, 0, &picture))
        return Refuse(kTooLarge);
    Picture raw;
    if (features.has_alpha && !MakePicture(cx, cy, 32, 0, &raw))
        return Refuse(kTooLarge);

    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return Refuse("WebP library version mismatch");
    Picture& target = features.has_alpha ? raw : picture;
    config.output.colorspace = features.has_alpha ? MODE_BGRA : MODE_BGR;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = target.bits.data();
    config.output.u.RGBA.stride = static_cast<int>(target.rowSize());
    config.output.u.RGBA.size = static_cast<std::size_t>(target.rowSize() * cy);
    // The picture's rows bottom first; the 32-bit rows top first for CompositeBgra.
    config.options.flip = features.has_alpha ? 0 : 1;
    const VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK)
        return Refuse(StatusReason(status));
    if (features.has_alpha)
        CompositeBgra(raw.bits.data(), raw.rowSize(), &picture);
    return Decoded(std::move(picture), "WebP");
}

// A frame of an animation (the first: index 0) as libwebp's animation
// decoder draws it on the canvas (transparent where no frame reached),
// composited over white.
DecodeResult DecodeFrame(ByteSpan bytes, const WebPBitstreamFeatures& features, std::size_t index)
{
    const auto cx = static_cast<std::uint32_t>(features.width);
    const auto cy = static_cast<std::uint32_t>(features.height);
    // libwebp keeps two canvases of four bytes a pixel: each is held to our limit.
    ImageSize canvas;
    if (!CheckImageSize(cx, cy, 32, &canvas))
        return Refuse(kTooLarge);
    Picture picture;
    if (!MakePicture(cx, cy, 24, 0, &picture))
        return Refuse(kTooLarge);

    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        return Refuse("WebP library version mismatch");
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    const WebPData data{bytes.data(), bytes.size()};
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    if (!decoder)
        return Refuse("damaged WebP animation");
    WebPAnimInfo info;
    std::uint8_t* frame = nullptr;
    int timestamp = 0;
    bool ok = WebPAnimDecoderGetInfo(decoder, &info) && info.canvas_width == cx && info.canvas_height == cy;
    if (ok && index >= info.frame_count) {
        WebPAnimDecoderDelete(decoder);
        return Refuse(PagePastTheEnd(index, info.frame_count));
    }
    // Each frame is drawn over the ones before it: every one up to index is decoded.
    for (std::size_t at = 0; ok && at <= index; ++at)
        ok = WebPAnimDecoderHasMoreFrames(decoder) && WebPAnimDecoderGetNext(decoder, &frame, &timestamp) && frame;
    if (ok)
        CompositeBgra(frame, std::uint64_t{cx} * 4, &picture);
    WebPAnimDecoderDelete(decoder);
    if (!ok)
        return Refuse("damaged WebP animation");
    return Decoded(std::move(picture), "WebP");
}

// The extended format's ICCP chunk, as the demuxer finds it (it checks the
// chunk lies within the file), converted to sRGB.
void ApplyProfile(ByteSpan bytes, DecodeResult* result)
{
    const WebPData data{bytes.data(), bytes.size()};
    WebPDemuxer* demuxer = WebPDemux(&data);
    if (!demuxer)
        return;
    WebPChunkIterator chunk;
    if ((WebPDemuxGetI(demuxer, WEBP_FF_FORMAT_FLAGS) & ICCP_FLAG) && WebPDemuxGetChunk(demuxer, "ICCP", 1, &chunk)) {
        if (ProfileSizeAllowed(chunk.chunk.size, &result->warnings))
            ConvertToSrgb(ByteSpan(chunk.chunk.bytes, chunk.chunk.size), PixelColours::Colour, &result->picture,
                          &result->warnings);
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    WebPDemuxDelete(demuxer);
}

}  // namespace

DecodeResult DecodeWebP(ByteSpan bytes)
{
    return DecodeWebPFrame(bytes, 0);
}

DecodeResult DecodeWebPFrame(ByteSpan bytes, std::size_t index)
{
    if (bytes.size() < 12 || bytes[0] != 'R' || bytes[1] != 'I' || bytes[2] != 'F' || bytes[3] != 'F' ||
        bytes[8] != 'W' || bytes[9] != 'E' || bytes[10] != 'B' || bytes[11] != 'P')
        return Refuse("not a WebP file");
    WebPBitstreamFeatures features;
    const VP8StatusCode status = WebPGetFeatures(bytes.data(), bytes.size(), &features);
    if (status != VP8_STATUS_OK)
        return Refuse(StatusReason(status));
    if (features.width <= 0 || features.height <= 0)
        return Refuse("invalid WebP file");
    // The header's size against our limit before libwebp allocates anything.
    ImageSize size;
    if (!CheckImageSize(static_cast<std::uint32_t>(features.width), static_cast<std::uint32_t>(features.height), 24,
                        &size))
        return Refuse(kTooLarge);
    if (!features.has_animation && index > 0)
        return Refuse(PagePastTheEnd(index, 1));
    DecodeResult result = features.has_animation ? DecodeFrame(bytes, features, index) : DecodeStill(bytes, features);
    if (result.ok()) {
        ApplyProfile(bytes, &result);
        result.picture.metadata = ReadWebPMetadata(bytes);
    }
    return result;
}
