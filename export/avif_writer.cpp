// AVIF through libavif, into SafeOutput. The picture becomes one still
// image: a grey-ramp picture 8-bit 4:0:0, anything else 8-bit colour (palette
// pictures expanded), 4:2:0 when lossy and 4:4:4 with the identity matrix
// when lossless, so that decoding gives back the exact samples.
//
// libaom is asked for first: at speed 6 it is the fastest of the AV1
// encoders Debian's libavif carries for still pictures, and the only one
// that also does 4:4:4, 4:0:0 and lossless (SVT-AV1 takes 4:2:0 only, rav1e
// took three times its time on a photograph).
#include <avif/avif.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <thread>

#include "export/picture_pixels.h"
#include "export/output_metadata.h"
#include "export/safe_output.h"
#include "export/writable_picture.h"
#include "export/writers.h"

namespace {

constexpr int kEncoderSpeed = 6;
constexpr std::uint32_t kMaxSide = 65536;  // AV1's largest frame side

struct ImageDeleter {
    void operator()(avifImage* image) const { avifImageDestroy(image); }
};
struct EncoderDeleter {
    void operator()(avifEncoder* encoder) const { avifEncoderDestroy(encoder); }
};
struct OutputData {
    avifRWData data = AVIF_DATA_EMPTY;
    ~OutputData() { avifRWDataFree(&data); }
};

// The quantizer (0 best, 63 worst) of a quality from 1 to 100, spread
// evenly over the range as later libavif's own quality setting does.
int Quantizer(int quality)
{
    const int q = std::clamp(quality, 1, 100);
    return ((100 - q) * AVIF_QUANTIZER_WORST_QUALITY + 50) / 100;
}

// The grey levels of a grey-ramp picture into the luma plane.
bool FillGrey(const PictureView& picture, avifImage* image)
{
    if (avifImageAllocatePlanes(image, AVIF_PLANES_YUV) != AVIF_RESULT_OK)
        return false;
    for (std::uint32_t y = 0; y < picture.cy; ++y) {
        const std::uint8_t* row = picture.TopRow(y);
        std::uint8_t* out = image->yuvPlanes[AVIF_CHAN_Y] + std::size_t{y} * image->yuvRowBytes[AVIF_CHAN_Y];
        for (std::uint32_t x = 0; x < picture.cx; ++x)
            out[x] = picture.Color(PixelIndex(row, x, picture.bitCount)).bRed;
    }
    return true;
}

// The picture as blue, green, red rows, top row first, converted by libavif.
bool FillColour(const PictureView& picture, avifImage* image)
{
    Picture topDown;
    if (!MakePicture(picture.cx, picture.cy, 24, 0, &topDown))
        return false;
    for (std::uint32_t y = 0; y < picture.cy; ++y) {
        const std::uint8_t* row = picture.TopRow(y);
        std::uint8_t* out = topDown.Row(y);  // our own buffer: row y is the picture's row y from the top
        if (picture.bitCount == 24) {
            std::copy_n(row, std::size_t{3} * picture.cx, out);
            continue;
        }
        for (std::uint32_t x = 0; x < picture.cx; ++x) {
            const RGB2 c = picture.Color(PixelIndex(row, x, picture.bitCount));
            out[3 * x] = c.bBlue;
            out[3 * x + 1] = c.bGreen;
            out[3 * x + 2] = c.bRed;
        }
    }
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, image);
    rgb.format = AVIF_RGB_FORMAT_BGR;
    rgb.depth = 8;
    rgb.pixels = topDown.Row(0);
    rgb.rowBytes = static_cast<std::uint32_t>(topDown.rowSize());
    return avifImageRGBToYUV(image, &rgb) == AVIF_RESULT_OK;
}

// The encoded file in output; false when libavif failed.
bool Encode(const PictureView& picture, int quality, bool lossless, OutputData* output)
{
    const bool grey = IsGreyRamp(picture);
    const avifPixelFormat format = grey       ? AVIF_PIXEL_FORMAT_YUV400
                                   : lossless ? AVIF_PIXEL_FORMAT_YUV444
                                              : AVIF_PIXEL_FORMAT_YUV420;
    std::unique_ptr<avifImage, ImageDeleter> image(avifImageCreate(picture.cx, picture.cy, 8, format));
    if (!image)
        return false;
    image->yuvRange = AVIF_RANGE_FULL;
    image->colorPrimaries = AVIF_COLOR_PRIMARIES_BT709;
    image->transferCharacteristics = AVIF_TRANSFER_CHARACTERISTICS_SRGB;
    // The identity matrix keeps green, blue and red as they are: exact with 4:4:4.
    image->matrixCoefficients = lossless && !grey ? AVIF_MATRIX_COEFFICIENTS_IDENTITY : AVIF_MATRIX_COEFFICIENTS_BT601;
    if (!(grey ? FillGrey(picture, image.get()) : FillColour(picture, image.get())))
        return false;
    const OutputMetadata metadata = MetadataToWrite(picture);
    if (!metadata.exif.empty())
        avifImageSetMetadataExif(image.get(), metadata.exif.data(), metadata.exif.size());
    if (!metadata.xmp.empty())
        avifImageSetMetadataXMP(image.get(), reinterpret_cast<const std::uint8_t*>(metadata.xmp.data()),
                                metadata.xmp.size());

    std::unique_ptr<avifEncoder, EncoderDeleter> encoder(avifEncoderCreate());
    if (!encoder)
        return false;
    if (avifCodecName(AVIF_CODEC_CHOICE_AOM, AVIF_CODEC_FLAG_CAN_ENCODE))
        encoder->codecChoice = AVIF_CODEC_CHOICE_AOM;
    encoder->speed = kEncoderSpeed;
    encoder->maxThreads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    const int quantizer = lossless ? AVIF_QUANTIZER_LOSSLESS : Quantizer(quality);
    encoder->minQuantizer = encoder->maxQuantizer = quantizer;
    encoder->minQuantizerAlpha = encoder->maxQuantizerAlpha = AVIF_QUANTIZER_LOSSLESS;
    return avifEncoderWrite(encoder.get(), image.get(), &output->data) == AVIF_RESULT_OK;
}

}  // namespace

int WriteAvif(const PictureView& picture, const std::string& path, int quality, bool lossless)
{
    if (!HasPicture(picture) || !IsWritableDepth(picture.bitCount) || picture.cx > kMaxSide || picture.cy > kMaxSide)
        return kSaveBadImageOrWrite;
    SafeOutput output;
    if (!output.Open(path))
        return kSaveCannotCreate;
    OutputData encoded;
    if (!Encode(picture, quality, lossless, &encoded))
        return kSaveBadImageOrWrite;
    output.Write(encoded.data.data, encoded.data.size);
    if (!output.Commit())
        return kSaveBadImageOrWrite;
    return kSaveOk;
}
