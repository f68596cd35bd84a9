/*
 * Plays an animated WebP held in memory. ReadWebPAnimation uses libwebp's demuxer once to get the
 * canvas size, the loop count and each frame's duration, and it refuses stills and canvases over
 * the size limit. WebPFrames wraps an animation decoder that draws each frame on its BGRA canvas.
 * Open must succeed before Next gives any frame; Next starts again at the first frame after the
 * last and flattens each canvas over a given colour into a 24-bit picture.
 */
#include "import/webp_animation.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <new>

// Kept out of the header so only this file sees libwebp types. data only points at the caller's
// bytes, which is why the header requires that they outlive the object.
struct WebPFrames::Decoder {
    WebPData data{};
    WebPAnimDecoder* anim = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

bool ReadWebPAnimation(ByteSpan bytes, WebPAnimationInfo* info, std::string* reason)
{
    *info = WebPAnimationInfo{};
    const WebPData data{bytes.data(), bytes.size()};
    WebPDemuxer* demuxer = WebPDemux(&data);
    if (!demuxer) {
        *reason = "invalid WebP file";
        return false;
    }
    const bool animated = (WebPDemuxGetI(demuxer, WEBP_FF_FORMAT_FLAGS) & ANIMATION_FLAG) != 0;
    info->width = WebPDemuxGetI(demuxer, WEBP_FF_CANVAS_WIDTH);
    info->height = WebPDemuxGetI(demuxer, WEBP_FF_CANVAS_HEIGHT);
    info->loopCount = WebPDemuxGetI(demuxer, WEBP_FF_LOOP_COUNT);
    WebPIterator frame;
    // Demuxer frame numbers start at 1, and a negative duration is recorded as 0 ms.
    if (animated && WebPDemuxGetFrame(demuxer, 1, &frame)) {
        do
            info->delaysMs.push_back(static_cast<std::uint32_t>(std::max(frame.duration, 0)));
        while (WebPDemuxNextFrame(&frame));
        WebPDemuxReleaseIterator(&frame);
    }
    WebPDemuxDelete(demuxer);
    ImageSize size;
    if (!animated || info->delaysMs.empty()) {
        *reason = "not an animation";
        return false;
    }
    // libwebp keeps canvases of four bytes a pixel: each is held to our limit.
    if (!CheckImageSize(info->width, info->height, 32, &size)) {
        *reason = "image too large";
        return false;
    }
    return true;
}

WebPFrames::~WebPFrames()
{
    if (decoder_)
        WebPAnimDecoderDelete(decoder_->anim);
    delete decoder_;
}

bool WebPFrames::Open(ByteSpan bytes)
{
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        return false;
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    // The Decoder allocated here stays owned by the object even when a later step fails. In that
    // case Next refuses through its null anim check, and the destructor frees the Decoder.
    decoder_ = new (std::nothrow) Decoder;
    if (!decoder_)
        return false;
    decoder_->data = WebPData{bytes.data(), bytes.size()};
    decoder_->anim = WebPAnimDecoderNew(&decoder_->data, &options);
    WebPAnimInfo info;
    if (!decoder_->anim || !WebPAnimDecoderGetInfo(decoder_->anim, &info))
        return false;
    decoder_->width = info.canvas_width;
    decoder_->height = info.canvas_height;
    return true;
}

bool WebPFrames::Next(RGB2 neutral, Picture* out)
{
    if (!decoder_ || !decoder_->anim)
        return false;
    // Once the last frame is out, the decoder is rewound, so frames repeat without end. Next
    // ignores loopCount.
    if (!WebPAnimDecoderHasMoreFrames(decoder_->anim))
        WebPAnimDecoderReset(decoder_->anim);
    std::uint8_t* canvas = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder_->anim, &canvas, &timestamp) || !canvas)
        return false;
    if (!MakePicture(decoder_->width, decoder_->height, 24, 0, out))
        return false;
    const std::uint8_t under[3] = {neutral.bBlue, neutral.bGreen, neutral.bRed};
    for (std::uint32_t y = 0; y < decoder_->height; ++y) {
        const std::uint8_t* in = canvas + std::size_t{y} * decoder_->width * 4;
        std::uint8_t* to = out->TopRow(y);
        for (std::uint32_t x = 0; x < decoder_->width; ++x) {
            // Straight alpha over the neutral colour, with rounding: a = 128, channel 200 and
            // neutral 255 give (25600 + 32385 + 127) / 255 = 227.
            const unsigned a = in[4 * std::size_t{x} + 3];
            for (int c = 0; c < 3; ++c)
                to[3 * std::size_t{x} + c] =
                    static_cast<std::uint8_t>((in[4 * std::size_t{x} + c] * a + under[c] * (255 - a) + 127) / 255);
        }
    }
    return true;
}
