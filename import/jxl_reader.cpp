// JPEG XL through libjxl's decoder, over memory. The basic-info event gives
// the size before any pixel is decoded: it is checked against our limit
// there, and the output buffer set only after. libjxl applies the
// orientation, reduces deeper samples to 8 bits with rounding and composes
// each displayed frame of an animation over the ones before it; grey comes
// out as one channel. Rows come top first in red, green, blue order and are
// turned into the picture's order in place. Pictures coded in XYB are asked
// for in sRGB, which libjxl converts to itself; any other colour space comes
// with the ICC profile libjxl gives for it, and lcms2 converts the rows.
#include <jxl/decode.h>
#include <jxl/resizable_parallel_runner.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "import/colour_profile.h"
#include "import/decoders.h"
#include "import/file_metadata.h"
#include "import/jxl_animation.h"
#include "import/jxl_frames.h"
#include "import/pixel_rows.h"

namespace {

constexpr const char* kTooLarge = "image too large";
// The events up to one frame's pixels are a handful; this bounds the loop.
constexpr int kMaxEvents = 64;

// What libjxl writes and what the picture becomes.
struct JxlLayout {
    std::uint32_t cx = 0;  // after orientation
    std::uint32_t cy = 0;
    std::uint32_t channels = 0;  // 1 grey, 2 grey and alpha, 3 colour, 4 colour and alpha
    bool grey() const { return channels <= 2; }
    bool alpha() const { return channels % 2 == 0; }
};

JxlLayout LayoutOf(const JxlBasicInfo& info)
{
    JxlLayout layout;
    const bool transposed = info.orientation >= JXL_ORIENT_TRANSPOSE;
    layout.cx = transposed ? info.ysize : info.xsize;
    layout.cy = transposed ? info.xsize : info.ysize;
    layout.channels = (info.num_color_channels == 1 ? 1 : 3) + (info.alpha_bits > 0 ? 1 : 0);
    return layout;
}

// Top-first rows of red, green, blue (or grey) in the picture's own buffer,
// turned into its order: bottom row first, blue, green, red.
void ToPictureOrder(Picture* picture)
{
    const std::uint32_t cy = picture->height();
    const std::uint64_t rowBytes = picture->rowSize();
    const bool colour = picture->bitCount() == 24;
    const std::uint32_t cx = picture->width();
    auto swapColours = [&](std::uint8_t* row) {
        if (colour)
            for (std::uint32_t x = 0; x < cx; ++x)
                std::swap(row[3 * x], row[3 * x + 2]);
    };
    for (std::uint32_t y = 0; y < cy / 2; ++y) {
        std::uint8_t* top = picture->Row(y);
        std::uint8_t* bottom = picture->Row(cy - 1 - y);
        std::swap_ranges(top, top + rowBytes, bottom);
        swapColours(top);
        swapColours(bottom);
    }
    if (cy % 2)
        swapColours(picture->Row(cy / 2));
}

// Top-first rows of grey and alpha or red, green, blue and alpha (raw, 4-byte
// aligned) into the picture, composited over white.
void CompositeRows(const Picture& raw, std::uint32_t channels, Picture* picture)
{
    for (std::uint32_t y = 0; y < picture->height(); ++y) {
        const std::uint8_t* in = raw.Row(y);  // libjxl's rows are top first
        std::uint8_t* out = picture->TopRow(y);
        for (std::uint32_t x = 0; x < picture->width(); ++x, in += channels) {
            const unsigned a = in[channels - 1];
            if (channels == 2) {
                out[x] = OverWhite(in[0], a);
                continue;
            }
            out[3 * x] = OverWhite(in[2], a);
            out[3 * x + 1] = OverWhite(in[1], a);
            out[3 * x + 2] = OverWhite(in[0], a);
        }
    }
}

bool IsSrgb(const JxlColorEncoding& encoding, bool grey)
{
    const bool space = grey ? encoding.color_space == JXL_COLOR_SPACE_GRAY
                            : encoding.color_space == JXL_COLOR_SPACE_RGB && encoding.primaries == JXL_PRIMARIES_SRGB;
    return space && encoding.white_point == JXL_WHITE_POINT_D65 &&
           encoding.transfer_function == JXL_TRANSFER_FUNCTION_SRGB;
}

// At the colour encoding event: sRGB asked for where libjxl has the choice,
// and the profile of the rows it will give kept when they are not sRGB.
void ChooseOutputColours(JxlDecoder* decoder, const JxlBasicInfo& info, std::vector<std::uint8_t>* profile,
                         std::vector<std::string>* warnings)
{
    const bool grey = info.num_color_channels == 1;
    if (!info.uses_original_profile) {
        JxlColorEncoding srgb{};
        srgb.color_space = grey ? JXL_COLOR_SPACE_GRAY : JXL_COLOR_SPACE_RGB;
        srgb.white_point = JXL_WHITE_POINT_D65;
        srgb.primaries = JXL_PRIMARIES_SRGB;
        srgb.transfer_function = JXL_TRANSFER_FUNCTION_SRGB;
        srgb.rendering_intent = JXL_RENDERING_INTENT_PERCEPTUAL;
        JxlDecoderSetPreferredColorProfile(decoder, &srgb);  // a refusal leaves libjxl's choice, read below
    }
    JxlColorEncoding encoding{};
    if (JxlDecoderGetColorAsEncodedProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &encoding) ==
            JXL_DEC_SUCCESS &&
        IsSrgb(encoding, grey))
        return;
    std::size_t size = 0;
    if (JxlDecoderGetICCProfileSize(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size) != JXL_DEC_SUCCESS ||
        size == 0 || !ProfileSizeAllowed(size, warnings))
        return;
    profile->resize(size);
    if (JxlDecoderGetColorAsICCProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, profile->data(), size) !=
        JXL_DEC_SUCCESS)
        profile->clear();
}

// Makes the picture (and the raw buffer for alpha) for the basic info and
// hands libjxl the buffer to fill. Empty when it succeeded, else the reason.
const char* PrepareOutput(JxlDecoder* decoder, const JxlLayout& layout, Picture* picture, Picture* raw)
{
    const std::uint32_t bits = layout.grey() ? 8 : 24;
    if (!MakePicture(layout.cx, layout.cy, bits, layout.grey() ? 256 : 0, picture))
        return kTooLarge;
    if (layout.grey())
        FillGreyRamp(picture);
    Picture* target = picture;
    if (layout.alpha()) {
        if (!MakePicture(layout.cx, layout.cy, layout.channels * 8, 0, raw))
            return kTooLarge;
        target = raw;
    }
    // Rows padded to 4 bytes, as the picture's are.
    const JxlPixelFormat format{layout.channels, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 4};
    std::size_t needed = 0;
    if (JxlDecoderImageOutBufferSize(decoder, &format, &needed) != JXL_DEC_SUCCESS ||
        needed > target->rowSize() * layout.cy)
        return "unexpected JPEG XL output size";
    if (JxlDecoderSetImageOutBuffer(decoder, &format, target->bits.data(), needed) != JXL_DEC_SUCCESS)
        return "unexpected JPEG XL output size";
    return "";
}

DecodeResult Finish(Picture picture, const std::vector<std::uint8_t>& profile, std::vector<std::string> warnings)
{
    DecodeResult result = Decoded(std::move(picture), "JPEG XL");
    result.warnings = std::move(warnings);
    if (!profile.empty())
        ConvertToSrgb(profile, result.picture.bitCount() == 8 ? PixelColours::Grey : PixelColours::Colour,
                      &result.picture, &result.warnings);
    return result;
}

}  // namespace

JxlFrameReader::~JxlFrameReader()
{
    if (decoder_)
        JxlDecoderDestroy(decoder_);
    if (runner_)
        JxlResizableParallelRunnerDestroy(runner_);
}

bool JxlFrameReader::Open(ByteSpan bytes, std::string* reason)
{
    const JxlSignature signature = JxlSignatureCheck(bytes.data(), bytes.size());
    if (signature != JXL_SIG_CODESTREAM && signature != JXL_SIG_CONTAINER) {
        *reason = "not a JPEG XL file";
        return false;
    }
    decoder_ = JxlDecoderCreate(nullptr);
    runner_ = JxlResizableParallelRunnerCreate(nullptr);
    if (!decoder_ || !runner_) {
        *reason = "out of memory";
        return false;
    }
    if (JxlDecoderSubscribeEvents(decoder_, JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FRAME |
                                                JXL_DEC_FULL_IMAGE) != JXL_DEC_SUCCESS ||
        JxlDecoderSetParallelRunner(decoder_, JxlResizableParallelRunner, runner_) != JXL_DEC_SUCCESS ||
        JxlDecoderSetUnpremultiplyAlpha(decoder_, JXL_TRUE) != JXL_DEC_SUCCESS ||
        JxlDecoderSetInput(decoder_, bytes.data(), bytes.size()) != JXL_DEC_SUCCESS) {
        *reason = "JPEG XL decoder setup failed";
        return false;
    }
    // The input is left open: a file that ends early then asks for more
    // input, and is told apart from a damaged one.
    return true;
}

void JxlFrameReader::Skip(std::size_t frames)
{
    JxlDecoderSkipFrames(decoder_, frames);
}

JxlFrameReader::Step JxlFrameReader::Next(DecodeResult* out)
{
    Picture picture;
    Picture raw;
    const auto fail = [out](const char* reason) {
        *out = Refuse(reason);
        return Step::Failed;
    };
    for (int event = 0; event < kMaxEvents; ++event) {
        switch (JxlDecoderProcessInput(decoder_)) {
        case JXL_DEC_BASIC_INFO: {
            if (JxlDecoderGetBasicInfo(decoder_, &info_) != JXL_DEC_SUCCESS)
                return fail("damaged JPEG XL header");
            const JxlLayout layout = LayoutOf(info_);
            // Before libjxl sets up any frame of the header's size.
            ImageSize size;
            if (!CheckImageSize(layout.cx, layout.cy, layout.grey() ? 8 : 24, &size) ||
                !CheckImageSize(layout.cx, layout.cy, layout.channels * 8, &size))
                return fail(kTooLarge);
            JxlResizableParallelRunnerSetThreads(runner_,
                                                 JxlResizableParallelRunnerSuggestThreads(info_.xsize, info_.ysize));
            break;
        }
        case JXL_DEC_COLOR_ENCODING:
            ChooseOutputColours(decoder_, info_, &profile_, &warnings_);
            break;
        case JXL_DEC_FRAME: {
            JxlFrameHeader header{};
            if (JxlDecoderGetFrameHeader(decoder_, &header) != JXL_DEC_SUCCESS)
                return fail("damaged JPEG XL frame header");
            duration_ = header.duration;
            break;
        }
        case JXL_DEC_NEED_IMAGE_OUT_BUFFER:
            if (const char* reason = PrepareOutput(decoder_, LayoutOf(info_), &picture, &raw); *reason)
                return fail(reason);
            break;
        case JXL_DEC_FULL_IMAGE: {
            // One displayed frame, composed by libjxl over the ones before it.
            const JxlLayout layout = LayoutOf(info_);
            if (layout.alpha())
                CompositeRows(raw, layout.channels, &picture);
            else
                ToPictureOrder(&picture);
            *out = Finish(std::move(picture), profile_, warnings_);
            return Step::Frame;
        }
        case JXL_DEC_NEED_MORE_INPUT:
            return fail("file is truncated");
        case JXL_DEC_SUCCESS:
            return Step::End;
        case JXL_DEC_ERROR:
            return fail("damaged JPEG XL file");
        default:
            return fail("unexpected JPEG XL decoder event");
        }
    }
    return fail("damaged JPEG XL file");
}

DecodeResult DecodeJxl(ByteSpan bytes)
{
    return DecodeJxlFrame(bytes, 0);
}

DecodeResult DecodeJxlFrame(ByteSpan bytes, std::size_t index)
{
    std::string reason;
    std::size_t frameCount = 1;
    if (index > 0) {
        // The frames are counted from their headers first, so that an index
        // past the end is told apart from a damaged file.
        AnimationTimes times;
        if (!ReadJxlFrameTimes(bytes, &times, &reason))
            return Refuse(reason);
        frameCount = times.delaysMs.size();
        if (index >= frameCount)
            return Refuse(PagePastTheEnd(index, frameCount));
    }
    JxlFrameReader reader;
    if (!reader.Open(bytes, &reason))
        return Refuse(reason);
    reader.Skip(index);
    DecodeResult result;
    switch (reader.Next(&result)) {
    case JxlFrameReader::Step::Frame:
        result.picture.metadata = ReadJxlMetadata(bytes);
        return result;
    case JxlFrameReader::Step::End:
        return Refuse(index == 0 ? "no image in the JPEG XL file" : PagePastTheEnd(index, frameCount));
    case JxlFrameReader::Step::Failed:
        break;
    }
    return result;
}
