/*
 * Reads an animated JPEG XL's timing and plays its frames in a loop. ReadJxlFrameTimes runs its
 * own libjxl decoder subscribed only to the basic info and frame headers, so it walks the frame
 * list without decoding pixels, collecting one delay per frame and the loop count. JxlFrames keeps
 * a JxlFrameReader over the bytes given to Open, which must be called before Next. When that
 * reader reaches the end of the file it is dropped and a fresh one is opened, so the frames repeat
 * from the first.
 */
#include "import/jxl_animation.h"

#include <jxl/decode.h>

#include <new>
#include <utility>

#include "import/jxl_frames.h"

namespace {

// A frame header is a few bytes of the file, so a file's frames are bounded
// by its size; this bounds the walk for any file.
constexpr std::size_t kMaxFrames = 1u << 20;

// Owns the decoder for one walk, so every return path frees it; creation may give null, which the
// setup check below catches.
struct TimingDecoder {
    JxlDecoder* decoder = JxlDecoderCreate(nullptr);
    ~TimingDecoder() { JxlDecoderDestroy(decoder); }
};

}  // namespace

bool ReadJxlFrameTimes(ByteSpan bytes, AnimationTimes* times, std::string* reason)
{
    *times = AnimationTimes{};
    const JxlSignature signature = JxlSignatureCheck(bytes.data(), bytes.size());
    if (signature != JXL_SIG_CODESTREAM && signature != JXL_SIG_CONTAINER) {
        *reason = "not a JPEG XL file";
        return false;
    }
    TimingDecoder timing;
    JxlDecoder* decoder = timing.decoder;
    // Without JXL_DEC_FULL_IMAGE libjxl passes over the frames' pixels.
    if (!decoder || JxlDecoderSubscribeEvents(decoder, JXL_DEC_BASIC_INFO | JXL_DEC_FRAME) != JXL_DEC_SUCCESS ||
        JxlDecoderSetInput(decoder, bytes.data(), bytes.size()) != JXL_DEC_SUCCESS) {
        *reason = "JPEG XL decoder setup failed";
        return false;
    }
    JxlDecoderCloseInput(decoder);
    JxlBasicInfo info{};
    for (;;) {
        switch (JxlDecoderProcessInput(decoder)) {
        case JXL_DEC_BASIC_INFO: {
            if (JxlDecoderGetBasicInfo(decoder, &info) != JXL_DEC_SUCCESS) {
                *reason = "damaged JPEG XL header";
                return false;
            }
            ImageSize size;
            if (!CheckImageSize(info.xsize, info.ysize, 32, &size)) {
                *reason = "image too large";
                return false;
            }
            // An animation with a loop count of 0 keeps plays as AnimationTimes{} set it, and a
            // still picture plays once.
            if (info.have_animation && info.animation.num_loops > 0)
                times->plays = info.animation.num_loops;
            else if (!info.have_animation)
                times->plays = 1;
            break;
        }
        case JXL_DEC_FRAME: {
            JxlFrameHeader header{};
            // The frame cap turns a runaway frame list into a refusal instead of letting delaysMs
            // grow without bound.
            if (JxlDecoderGetFrameHeader(decoder, &header) != JXL_DEC_SUCCESS || times->delaysMs.size() >= kMaxFrames) {
                *reason = "damaged JPEG XL frame header";
                return false;
            }
            // Ticks become milliseconds through the animation's ticks-per-second fraction, while
            // the frames of a still picture get 0.
            times->delaysMs.push_back(
                info.have_animation
                    ? TicksToMilliseconds(header.duration, info.animation.tps_numerator, info.animation.tps_denominator)
                    : 0);
            break;
        }
        case JXL_DEC_SUCCESS:
            if (times->delaysMs.empty()) {
                *reason = "no image in the JPEG XL file";
                return false;
            }
            return true;
        case JXL_DEC_NEED_MORE_INPUT:
            *reason = "file is truncated";
            return false;
        default:
            *reason = "damaged JPEG XL file";
            return false;
        }
    }
}

JxlFrames::JxlFrames() = default;
JxlFrames::~JxlFrames() = default;

bool JxlFrames::Next(Picture* out)
{
    // Twice at most: the end of the file starts the first frame again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // A null reader means either the first call or a rewind: a new reader decodes from the
        // start of the file, and gaveFrame_ is cleared for it.
        if (!reader_) {
            reader_.reset(new (std::nothrow) JxlFrameReader);
            std::string reason;
            if (!reader_ || !reader_->Open(bytes_, &reason))
                return false;
            gaveFrame_ = false;
        }
        DecodeResult frame;
        switch (reader_->Next(&frame)) {
        case JxlFrameReader::Step::Frame:
            *out = std::move(frame.picture);
            gaveFrame_ = true;
            return true;
        case JxlFrameReader::Step::End:
            if (!gaveFrame_)
                return false;  // a file without frames would never end
            // Dropping the reader makes the second attempt reopen the file and hand out the first
            // frame again.
            reader_.reset();
            break;
        case JxlFrameReader::Step::Failed:
            return false;
        }
    }
    return false;
}
