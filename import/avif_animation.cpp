/*
 * Plays AVIF image sequences through libavif. The per-frame durations and repetition count come
 * from one parse. AvifFrames decodes frames in order through a decoder it keeps between calls.
 * DecodeAvifFrame decodes a single frame by index from a fresh decoder. ParsedDecoder does the
 * setup these share: a limited decoder over the bytes, parsed, with the canvas checked before any
 * AV1 data is decoded.
 */
#include "import/avif_animation.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "import/decoders.h"

namespace {

// A parsed decoder over the bytes, without the metadata items (a frame
// after the first needs none); null with a reason.
AvifDecoderPtr ParsedDecoder(ByteSpan bytes, bool withMetadata, std::string* reason)
{
    AvifDecoderPtr decoder(CreateLimitedAvifDecoder(withMetadata));
    if (!decoder) {
        *reason = "out of memory";
        return nullptr;
    }
    avifResult result = avifDecoderSetIOMemory(decoder.get(), bytes.data(), bytes.size());
    if (result == AVIF_RESULT_OK)
        result = avifDecoderParse(decoder.get());
    if (result != AVIF_RESULT_OK) {
        *reason = AvifReason(*decoder, result);
        return nullptr;
    }
    ImageSize size;
    // Checked as 24-bit colour, the largest picture a frame becomes, so an oversized canvas is
    // refused at the parse.
    if (!CheckImageSize(decoder->image->width, decoder->image->height, 24, &size)) {
        *reason = "image too large";
        return nullptr;
    }
    return decoder;
}

}  // namespace

bool ReadAvifFrameTimes(ByteSpan bytes, AnimationTimes* times, std::string* reason)
{
    *times = AnimationTimes{};
    // Timing needs no Exif or XMP, so the metadata items are skipped.
    const AvifDecoderPtr decoder = ParsedDecoder(bytes, false, reason);
    if (!decoder)
        return false;
    if (decoder->imageCount < 2) {
        *reason = "not an image sequence";
        return false;
    }
    for (int frame = 0; frame < decoder->imageCount; ++frame) {
        avifImageTiming timing{};
        if (avifDecoderNthImageTiming(decoder.get(), static_cast<std::uint32_t>(frame), &timing) != AVIF_RESULT_OK) {
            *reason = "damaged AVIF sample table";
            return false;
        }
        const std::uint64_t ticks = timing.durationInTimescales;
        const std::uint64_t rate = timing.timescale;
        // The timescale is ticks per second, and one wider than 32 bits is clamped. For example
        // 3000 ticks at 90000 give 3000 × 1000 / 90000 ≈ 33 ms.
        times->delaysMs.push_back(
            TicksToMilliseconds(ticks, static_cast<std::uint32_t>(std::min<std::uint64_t>(rate, UINT32_MAX)), 1));
    }
#if AVIF_VERSION >= 1000000
    // libavif 1.0 reads the edit list's repetitions.
    if (decoder->repetitionCount >= 0)
        times->plays = std::uint64_t(decoder->repetitionCount) + 1;
#endif
    // Older libavif gives no repetition count: the sequence plays for ever,
    // as browsers play it.
    return true;
}

bool AvifFrames::Next(Picture* out)
{
    std::string reason;
    // There are two passes. When the sequence is exhausted, the decoder is dropped and a fresh one
    // parsed, so the second pass yields the first frame. Failing again returns false.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!decoder_) {
            decoder_ = ParsedDecoder(bytes_, false, &reason);
            if (!decoder_)
                return false;
        }
        const avifResult result = avifDecoderNextImage(decoder_.get());
        if (result == AVIF_RESULT_NO_IMAGES_REMAINING && attempt == 0) {
            decoder_.reset();  // the first frame again, from a fresh decoder
            continue;
        }
        if (result != AVIF_RESULT_OK)
            return false;
        DecodeResult frame = AvifImageToResult(*decoder_->image);
        if (!frame.ok())
            return false;
        *out = std::move(frame.picture);
        return true;
    }
    return false;
}

DecodeResult DecodeAvifFrame(ByteSpan bytes, std::size_t index)
{
    // The first frame takes DecodeAvif's path, which reads the metadata too.
    if (index == 0)
        return DecodeAvif(bytes);
    // As DecodeAvif: a damaged Exif item costs the metadata, not the frame.
    DecodeResult decoded = Refuse("damaged AVIF file");
    for (const bool withMetadata : {true, false}) {
        std::string reason;
        const AvifDecoderPtr decoder = ParsedDecoder(bytes, withMetadata, &reason);
        if (!decoder) {
            decoded = Refuse(reason);
            continue;
        }
        // A count below one is taken as one, so index 0 always passes this check.
        const std::size_t count = static_cast<std::size_t>(std::max(decoder->imageCount, 1));
        // A past-the-end index returns at once, without the metadata-free retry.
        if (index >= count)
            return Refuse(PagePastTheEnd(index, count));
        const avifResult result = avifDecoderNthImage(decoder.get(), static_cast<std::uint32_t>(index));
        if (result != AVIF_RESULT_OK) {
            decoded = Refuse(AvifReason(*decoder, result));
            continue;
        }
        decoded = AvifImageToResult(*decoder->image);
        if (decoded.ok())
            return decoded;
    }
    return decoded;
}
