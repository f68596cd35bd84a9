// PNG through libpng, into SafeOutput. libpng reports errors by calling an
// error function that must not return: ours jumps back to the setjmp in
// WritePngRows, whose frame and callees hold nothing with a destructor; the
// output file belongs to WritePng and is discarded there.
#include <png.h>

#include <csetjmp>

#include "export/output_metadata.h"
#include "export/safe_output.h"
#include "export/writable_picture.h"
#include "export/writers.h"

namespace {

struct PngWriteContext {
    SafeOutput* output = nullptr;
    OutputMetadata* metadata = nullptr;
};

// Exif as an eXIf chunk, XMP as the iTXt chunk XMP readers look for.
void SetMetadata(png_structp png, png_infop info, OutputMetadata* metadata)
{
    if (!metadata->exif.empty())
        png_set_eXIf_1(png, info, static_cast<png_uint_32>(metadata->exif.size()), metadata->exif.data());
    if (!metadata->xmp.empty()) {
        png_text text{};
        text.compression = PNG_ITXT_COMPRESSION_NONE;
        text.key = const_cast<png_charp>("XML:com.adobe.xmp");
        text.text = metadata->xmp.data();
        text.itxt_length = metadata->xmp.size();
        text.lang = const_cast<png_charp>("");
        text.lang_key = const_cast<png_charp>("");
        png_set_text(png, info, &text, 1);
    }
}

[[noreturn]] void OnPngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp)
{
}

void WriteToOutput(png_structp png, png_bytep data, png_size_t count)
{
    auto* context = static_cast<PngWriteContext*>(png_get_io_ptr(png));
    context->output->Write(data, count);
    if (!context->output->ok())
        png_error(png, "write failed");
}

void FlushNothing(png_structp)
{
}

// The header, the palette for a palette picture and the rows, top row first.
// False when libpng failed or a write did.
bool WritePngRows(png_structp png, png_infop info, PngWriteContext* context, const PictureView& picture)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, context, WriteToOutput, FlushNothing);

    const int depth = picture.bitCount == 24 ? 8 : static_cast<int>(picture.bitCount);
    const int colourType = picture.bitCount == 24 ? PNG_COLOR_TYPE_RGB
                           : IsGreyRamp(picture)  ? PNG_COLOR_TYPE_GRAY
                                                  : PNG_COLOR_TYPE_PALETTE;
    png_set_IHDR(png, info, picture.cx, picture.cy, depth, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        // Every index the depth allows gets an entry: those the table lacks show black.
        png_color palette[256];
        const int count = 1 << depth;
        for (int i = 0; i < count; ++i) {
            const RGB2 c = picture.Color(static_cast<unsigned>(i));
            palette[i] = png_color{c.bRed, c.bGreen, c.bBlue};
        }
        png_set_PLTE(png, info, palette, count);
    }
    // Every picture is sRGB once loaded: the file says so.
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    SetMetadata(png, info, context->metadata);
    png_write_info(png, info);
    if (picture.bitCount == 24)
        png_set_bgr(png);
    for (std::uint32_t y = 0; y < picture.cy; ++y)
        png_write_row(png, const_cast<png_bytep>(picture.TopRow(y)));
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

int WritePng(const PictureView& picture, const std::string& path)
{
    if (!HasPicture(picture) || !IsWritableDepth(picture.bitCount) || picture.cx > PNG_UINT_31_MAX ||
        picture.cy > PNG_UINT_31_MAX)
        return kSaveBadImageOrWrite;
    OutputMetadata metadata = MetadataToWrite(picture);
    SafeOutput output;
    if (!output.Open(path))
        return kSaveCannotCreate;
    PngWriteContext context{&output, &metadata};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool written = info && WritePngRows(png, info, &context, picture);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (!written || !output.Commit())
        return kSaveBadImageOrWrite;
    return kSaveOk;
}
