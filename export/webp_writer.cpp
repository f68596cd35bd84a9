// WebP through libwebp, into SafeOutput. libwebp takes blue, green, red rows
// with any stride: a 24-bit picture is handed over as it is held (top row
// last in memory, so a negative stride), a palette picture is expanded to
// colour first. Method 4 is cwebp's default: a good file at a moderate cost.
// No ICCP chunk is written: a WebP without one is sRGB, as every picture is once loaded.
#include <webp/encode.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "export/picture_pixels.h"
#include "export/safe_output.h"
#include "export/writable_picture.h"
#include "export/writers.h"

namespace {

constexpr int kMethod = 4;
// libwebp's effort for lossless at method 4, as cwebp -lossless uses it.
constexpr float kLosslessEffort = 75.0f;

int WriteToOutput(const std::uint8_t* data, std::size_t size, const WebPPicture* picture)
{
    auto* output = static_cast<SafeOutput*>(picture->custom_ptr);
    output->Write(data, size);
    return output->ok() ? 1 : 0;
}

// The picture's pixels as blue, green, red rows, top row first, for 1-, 4-
// and 8-bit pictures.
std::vector<std::uint8_t> ExpandToColour(const PictureView& picture)
{
    std::vector<std::uint8_t> bgr(std::size_t{3} * picture.cx * picture.cy);
    std::uint8_t* out = bgr.data();
    for (std::uint32_t y = 0; y < picture.cy; ++y) {
        const std::uint8_t* row = picture.TopRow(y);
        for (std::uint32_t x = 0; x < picture.cx; ++x) {
            const RGB2 c = picture.Color(PixelIndex(row, x, picture.bitCount));
            *out++ = c.bBlue;
            *out++ = c.bGreen;
            *out++ = c.bRed;
        }
    }
    return bgr;
}

bool Encode(const PictureView& picture, const WebPConfig& config, SafeOutput* output)
{
    std::vector<std::uint8_t> expanded;
    const std::uint8_t* top = picture.TopRow(0);
    auto stride = -static_cast<std::int64_t>(picture.rowSize);
    if (picture.bitCount != 24) {
        expanded = ExpandToColour(picture);
        top = expanded.data();
        stride = std::int64_t{3} * picture.cx;
    }
    WebPPicture input;
    if (!WebPPictureInit(&input))
        return false;
    input.width = static_cast<int>(picture.cx);
    input.height = static_cast<int>(picture.cy);
    input.use_argb = config.lossless;  // lossless works on ARGB, lossy on YUV
    input.writer = WriteToOutput;
    input.custom_ptr = output;
    const bool ok = WebPPictureImportBGR(&input, top, static_cast<int>(stride)) && WebPEncode(&config, &input);
    WebPPictureFree(&input);
    return ok && output->ok();
}

}  // namespace

int WriteWebP(const PictureView& picture, const std::string& path, int quality, bool lossless)
{
    if (!HasPicture(picture) || !IsWritableDepth(picture.bitCount) || picture.cx > WEBP_MAX_DIMENSION ||
        picture.cy > WEBP_MAX_DIMENSION || picture.rowSize > INT32_MAX)
        return kSaveBadImageOrWrite;
    WebPConfig config;
    if (!WebPConfigInit(&config))
        return kSaveBadImageOrWrite;
    config.method = kMethod;
    config.lossless = lossless ? 1 : 0;
    config.quality = lossless ? kLosslessEffort : static_cast<float>(std::clamp(quality, 1, 100));
    config.exact = 1;
    if (!WebPValidateConfig(&config))
        return kSaveBadImageOrWrite;
    SafeOutput output;
    if (!output.Open(path))
        return kSaveCannotCreate;
    if (!Encode(picture, config, &output) || !output.Commit())
        return kSaveBadImageOrWrite;
    return kSaveOk;
}
