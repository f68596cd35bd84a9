// JPEG XL through libjxl's encoder, into SafeOutput. libjxl takes top-first
// rows of red, green, blue (or grey): the picture is copied into that order
// once. Effort 7 is cjxl's default, the point where a slower effort stops
// buying much smaller files.
#include <jxl/encode.h>
#include <jxl/thread_parallel_runner.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "export/output_metadata.h"
#include "export/picture_pixels.h"
#include "export/safe_output.h"
#include "export/writable_picture.h"
#include "export/writers.h"

namespace {

constexpr int kEffort = 7;
constexpr std::size_t kOutputChunk = 1 << 16;

// cjxl's mapping of a quality to a distance, so that --quality N means what
// cjxl -q N does: 90 is distance 1 (visually lossless), 30 is 6.4, and
// below 30 the distance grows faster. libjxl takes at most 25.
float DistanceOf(int quality)
{
    const int q = std::clamp(quality, 1, 100);
    const double distance = q >= 30 ? 0.1 + (100 - q) * 0.09 : 6.4 + std::pow(2.5, (30 - q) / 5.0) / 6.25;
    return static_cast<float>(std::min(distance, 25.0));
}

// The picture's pixels top row first: one grey byte each, or red, green, blue.
std::vector<std::uint8_t> TopFirstSamples(const PictureView& picture, bool grey)
{
    std::vector<std::uint8_t> samples(std::size_t{grey ? 1u : 3u} * picture.cx * picture.cy);
    std::uint8_t* out = samples.data();
    for (std::uint32_t y = 0; y < picture.cy; ++y) {
        const std::uint8_t* row = picture.TopRow(y);
        if (grey) {
            out = std::copy(row, row + picture.cx, out);
            continue;
        }
        for (std::uint32_t x = 0; x < picture.cx; ++x) {
            if (picture.bitCount == 24) {
                *out++ = row[3 * x + 2];
                *out++ = row[3 * x + 1];
                *out++ = row[3 * x];
                continue;
            }
            const RGB2 c = picture.Color(PixelIndex(row, x, picture.bitCount));
            *out++ = c.bRed;
            *out++ = c.bGreen;
            *out++ = c.bBlue;
        }
    }
    return samples;
}

// Exif and XMP as the container's "Exif" and "xml " boxes. An Exif box
// starts with the offset of the TIFF header in what follows: here 0.
bool AddMetadataBoxes(JxlEncoder* encoder, const OutputMetadata& metadata)
{
    if (metadata.exif.empty() && metadata.xmp.empty())
        return true;
    if (JxlEncoderUseBoxes(encoder) != JXL_ENC_SUCCESS)
        return false;
    if (!metadata.exif.empty()) {
        std::vector<std::uint8_t> exif(4, 0);
        exif.insert(exif.end(), metadata.exif.begin(), metadata.exif.end());
        if (JxlEncoderAddBox(encoder, "Exif", exif.data(), exif.size(), JXL_FALSE) != JXL_ENC_SUCCESS)
            return false;
    }
    if (!metadata.xmp.empty() &&
        JxlEncoderAddBox(encoder, "xml ", reinterpret_cast<const std::uint8_t*>(metadata.xmp.data()),
                         metadata.xmp.size(), JXL_FALSE) != JXL_ENC_SUCCESS)
        return false;
    return true;
}

// Everything one encode owns, released together.
struct JxlEncodeSession {
    JxlEncoder* encoder = JxlEncoderCreate(nullptr);
    void* runner = JxlThreadParallelRunnerCreate(nullptr, JxlThreadParallelRunnerDefaultNumWorkerThreads());
    ~JxlEncodeSession()
    {
        JxlEncoderDestroy(encoder);
        JxlThreadParallelRunnerDestroy(runner);
    }
};

bool Encode(const PictureView& picture, int quality, bool lossless, SafeOutput* output)
{
    const bool grey = picture.bitCount == 8 && IsGreyRamp(picture);
    const std::vector<std::uint8_t> samples = TopFirstSamples(picture, grey);
    JxlEncodeSession session;
    JxlEncoder* encoder = session.encoder;
    if (!encoder || !session.runner ||
        JxlEncoderSetParallelRunner(encoder, JxlThreadParallelRunner, session.runner) != JXL_ENC_SUCCESS)
        return false;

    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = picture.cx;
    info.ysize = picture.cy;
    info.bits_per_sample = 8;
    info.num_color_channels = grey ? 1 : 3;
    info.uses_original_profile = lossless ? JXL_TRUE : JXL_FALSE;  // lossless keeps the samples as given
    JxlColorEncoding colour;
    JxlColorEncodingSetToSRGB(&colour, grey ? JXL_TRUE : JXL_FALSE);
    if (JxlEncoderSetBasicInfo(encoder, &info) != JXL_ENC_SUCCESS ||
        JxlEncoderSetColorEncoding(encoder, &colour) != JXL_ENC_SUCCESS ||
        !AddMetadataBoxes(encoder, MetadataToWrite(picture)))
        return false;

    JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(encoder, nullptr);
    if (!settings ||
        JxlEncoderFrameSettingsSetOption(settings, JXL_ENC_FRAME_SETTING_EFFORT, kEffort) != JXL_ENC_SUCCESS)
        return false;
    const JxlEncoderStatus mode = lossless ? JxlEncoderSetFrameLossless(settings, JXL_TRUE)
                                           : JxlEncoderSetFrameDistance(settings, DistanceOf(quality));
    const JxlPixelFormat format{grey ? 1u : 3u, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    if (mode != JXL_ENC_SUCCESS ||
        JxlEncoderAddImageFrame(settings, &format, samples.data(), samples.size()) != JXL_ENC_SUCCESS)
        return false;
    JxlEncoderCloseInput(encoder);

    std::vector<std::uint8_t> chunk(kOutputChunk);
    for (;;) {
        std::uint8_t* next = chunk.data();
        std::size_t available = chunk.size();
        const JxlEncoderStatus status = JxlEncoderProcessOutput(encoder, &next, &available);
        output->Write(chunk.data(), chunk.size() - available);
        if (!output->ok())
            return false;
        if (status == JXL_ENC_SUCCESS)
            return true;
        if (status != JXL_ENC_NEED_MORE_OUTPUT)
            return false;
    }
}

}  // namespace

int WriteJxl(const PictureView& picture, const std::string& path, int quality, bool lossless)
{
    if (!HasPicture(picture) || !IsWritableDepth(picture.bitCount))
        return kSaveBadImageOrWrite;
    SafeOutput output;
    if (!output.Open(path))
        return kSaveCannotCreate;
    if (!Encode(picture, quality, lossless, &output) || !output.Commit())
        return kSaveBadImageOrWrite;
    return kSaveOk;
}
