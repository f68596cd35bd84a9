// WebP through libwebp, into SafeOutput. libwebp takes blue, green, red rows
// with any stride: a 24-bit picture is handed over as it is held (top row
// last in memory, so a negative stride), a palette picture is expanded to
// colour first. Method 4 is cwebp's default: a good file at a moderate cost.
// No ICCP chunk is written: a WebP without one is sRGB, as every picture is once loaded.
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "export/output_metadata.h"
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

// Writes the encoded bytes with EXIF and XMP chunks added (libwebpmux turns
// the simple file into the extended one that holds them).
bool WriteWithMetadata(const WebPMemoryWriter& encoded, const OutputMetadata& metadata, SafeOutput* output)
{
    WebPData image{encoded.mem, encoded.size};
    WebPMux* mux = WebPMuxCreate(&image, 0);
    if (!mux)
        return false;
    bool ok = true;
    if (!metadata.exif.empty()) {
        WebPData exif{metadata.exif.data(), metadata.exif.size()};
        ok = WebPMuxSetChunk(mux, "EXIF", &exif, 1) == WEBP_MUX_OK;
    }
    if (ok && !metadata.xmp.empty()) {
        WebPData xmp{reinterpret_cast<const std::uint8_t*>(metadata.xmp.data()), metadata.xmp.size()};
        ok = WebPMuxSetChunk(mux, "XMP ", &xmp, 1) == WEBP_MUX_OK;
    }
    WebPData assembled{};
    ok = ok && WebPMuxAssemble(mux, &assembled) == WEBP_MUX_OK;
    WebPMuxDelete(mux);
    if (ok)
        output->Write(assembled.bytes, assembled.size);
    WebPDataClear(&assembled);
    return ok && output->ok();
}

bool Encode(const PictureView& picture, const WebPConfig& config, SafeOutput* output)
{
    const OutputMetadata metadata = MetadataToWrite(picture);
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
    // Without metadata the encoder writes straight to the file; with it, to
    // memory first, for the chunks to be added.
    WebPMemoryWriter memory;
    WebPMemoryWriterInit(&memory);
    if (metadata.empty()) {
        input.writer = WriteToOutput;
        input.custom_ptr = output;
    } else {
        input.writer = WebPMemoryWrite;
        input.custom_ptr = &memory;
    }
    bool ok = WebPPictureImportBGR(&input, top, static_cast<int>(stride)) && WebPEncode(&config, &input);
    WebPPictureFree(&input);
    if (ok && !metadata.empty())
        ok = WriteWithMetadata(memory, metadata, output);
    WebPMemoryWriterClear(&memory);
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
