// PNG through libpng, read from memory. libpng reports errors by calling an
// error function that must not return: ours keeps the message and jumps back
// to the one setjmp in ReadPngRows. Nothing with a destructor lives in that
// frame or between it and libpng, so the jump skips no cleanup; everything
// the decode owns is held by the caller and released normally.
// libspng 0.7.3 was measured against libpng here (4000 x 3000 RGB photos, the
// same pixels): it took 1.03 and 1.21 times libpng's time, so libpng stays.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include "import/colour_profile.h"
#include "import/file_metadata.h"
#include "import/decoders.h"
#include "import/pixel_rows.h"
#include "import/two_colours.h"

namespace {

// How libpng's rows are laid out, and what the picture is made from them.
enum class PngLayout {
    Direct,        // libpng's rows are the picture's rows (palette 1/4/8, 1-bit and 8-bit grey, RGB as BGR)
    InvertedBits,  // 1-bit palette of black, white: the picture's rows with every bit inverted
    PaletteTo4,    // 2-bit indices, or 1-bit ones of two colours other than black and white,
                   // unpacked to a byte each, packed again as 4-bit
    GreyAlpha,     // grey, alpha: over white to 8-bit grey
    ColourAlpha,   // blue, green, red, alpha: over white to 24-bit
};

// Everything the error function and the read function touch; plain data, so
// a longjmp past it leaves nothing to clean up. The profile belongs to the caller.
struct PngContext {
    ByteSource* source = nullptr;
    std::vector<std::uint8_t>* profile = nullptr;
    char message[160] = {};
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp message)
{
    auto* context = static_cast<PngContext*>(png_get_error_ptr(png));
    std::snprintf(context->message, sizeof context->message, "%s", message ? message : "PNG error");
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp)
{
}

void ReadFromSource(png_structp png, png_bytep out, png_size_t count)
{
    auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
    if (!context->source->Read(out, count))
        png_error(png, "file is truncated");
}

// Ancillary chunks that say nothing about the pixels the record holds: libpng
// skips them unread (tRNS, iCCP and sRGB, which do, are not among them).
void IgnoreAncillaryChunks(png_structp png)
{
    static const png_byte ignored[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iTXt\0oFFs\0pCAL\0pHYs\0"
                                      "sBIT\0sCAL\0sPLT\0tEXt\0tIME\0zTXt";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, ignored, static_cast<int>(sizeof ignored / 5));
}

// Palette entry i with its tRNS alpha composited over white; black when the
// palette has no such entry.
RGB2 PaletteColour(png_structp png, png_infop info, int i)
{
    png_colorp palette = nullptr;
    int paletteCount = 0;
    if (!png_get_PLTE(png, info, &palette, &paletteCount))
        png_error(png, "palette missing");
    if (i >= paletteCount)
        return RGB2{};
    png_bytep alpha = nullptr;
    int alphaCount = 0;
    png_get_tRNS(png, info, &alpha, &alphaCount, nullptr);
    const unsigned a = alpha && i < alphaCount ? alpha[i] : 255;
    return RGB2{OverWhite(palette[i].blue, a), OverWhite(palette[i].green, a), OverWhite(palette[i].red, a), 0};
}

// The iCCP profile, which libpng has checked against the colour type; none
// when an sRGB chunk says the pixels are sRGB already.
void KeepProfile(png_structp png, png_infop info, std::vector<std::uint8_t>* profile)
{
    png_charp name = nullptr;
    int compression = 0;
    png_bytep bytes = nullptr;
    png_uint_32 length = 0;
    if (png_get_valid(png, info, PNG_INFO_sRGB) || !png_get_iCCP(png, info, &name, &compression, &bytes, &length) ||
        !bytes || length == 0 || length > kMaxProfileBytes)
        return;
    profile->assign(bytes, bytes + length);
}

// Sets libpng's transformations for the file's colour type and depth and says
// what the rows become: their depth in libpng's output and the picture's.
PngLayout ChooseLayout(png_structp png, png_infop info, std::uint32_t* rawBits, std::uint32_t* finalBits)
{
    const int colourType = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (depth == 16)
        png_set_scale_16(png);  // rounds: (v * 255 + 32895) >> 16

    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        // A 1-bit picture has white first and a set bit black; a 1-bit file of
        // two other colours keeps them in a 4-bit picture.
        const TwoColourForm form = depth == 1
                                       ? ClassifyTwoColours(PaletteColour(png, info, 0), PaletteColour(png, info, 1))
                                       : TwoColourForm::SetBitBlack;
        if (depth == 2 || form == TwoColourForm::OtherColours) {
            png_set_packing(png);
            *rawBits = 8;
            *finalBits = 4;
            return PngLayout::PaletteTo4;
        }
        if (form == TwoColourForm::SetBitWhite) {
            *rawBits = *finalBits = 1;
            return PngLayout::InvertedBits;
        }
        *rawBits = *finalBits = static_cast<std::uint32_t>(depth);
        return PngLayout::Direct;
    }
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        if (colourType == PNG_COLOR_TYPE_GRAY && !transparency && depth == 1) {
            png_set_invert_mono(png);  // a set bit is black in the record
            *rawBits = *finalBits = 1;
            return PngLayout::Direct;
        }
        png_set_expand_gray_1_2_4_to_8(png);
        *finalBits = 8;
        if (colourType == PNG_COLOR_TYPE_GRAY && !transparency) {
            *rawBits = 8;
            return PngLayout::Direct;
        }
        if (transparency)
            png_set_tRNS_to_alpha(png);
        *rawBits = 16;
        return PngLayout::GreyAlpha;
    }
    png_set_bgr(png);
    *finalBits = 24;
    if (colourType == PNG_COLOR_TYPE_RGB && !transparency) {
        *rawBits = 24;
        return PngLayout::Direct;
    }
    if (transparency)
        png_set_tRNS_to_alpha(png);
    *rawBits = 32;
    return PngLayout::ColourAlpha;
}

// The palette with every tRNS alpha composited over white.
void CopyPalette(png_structp png, png_infop info, Picture* picture)
{
    png_colorp palette = nullptr;
    int paletteCount = 0;
    if (!png_get_PLTE(png, info, &palette, &paletteCount))
        png_error(png, "palette missing");
    const std::size_t count = std::min<std::size_t>(picture->colors.size(), static_cast<std::size_t>(paletteCount));
    for (std::size_t i = 0; i < count; ++i)
        picture->colors[i] = PaletteColour(png, info, static_cast<int>(i));
}

// Turns libpng's rows in raw into the picture's rows.
void ConvertRows(PngLayout layout, const Picture& raw, Picture* picture)
{
    const std::uint32_t cx = picture->width();
    if (layout == PngLayout::InvertedBits) {
        // Read straight into the picture.
        for (std::uint32_t y = 0; y < picture->height(); ++y)
            InvertBits(picture->Row(y), cx);
        return;
    }
    for (std::uint32_t y = 0; y < picture->height(); ++y) {
        const std::uint8_t* in = raw.Row(y);
        std::uint8_t* out = picture->Row(y);
        switch (layout) {
        case PngLayout::PaletteTo4:
            for (std::uint32_t x = 0; x < cx; ++x)
                out[x / 2] |= static_cast<std::uint8_t>(x % 2 ? in[x] : in[x] << 4);
            break;

        case PngLayout::GreyAlpha:
            for (std::uint32_t x = 0; x < cx; ++x)
                out[x] = OverWhite(in[2 * x], in[2 * x + 1]);
            break;
        case PngLayout::ColourAlpha:
            for (std::uint32_t x = 0; x < cx; ++x) {
                const unsigned a = in[4 * x + 3];
                for (int c = 0; c < 3; ++c)
                    out[3 * x + c] = OverWhite(in[4 * x + c], a);
            }
            break;
        case PngLayout::Direct:
        case PngLayout::InvertedBits:
            return;
        }
    }
}

// The decode proper. libpng may jump back here from anywhere below; the
// pictures it fills belong to the caller. Returns false with the reason in
// context->message.
bool ReadPngRows(png_structp png, png_infop info, PngContext* context, Picture* raw, Picture* picture)
{
    if (setjmp(png_jmpbuf(png)))
        return false;

    png_set_read_fn(png, context, ReadFromSource);
    IgnoreAncillaryChunks(png);
    // An iCCP chunk inflating past our profile limit is dropped by libpng.
    png_set_chunk_malloc_max(png, kMaxProfileBytes + 1024);
    png_read_info(png, info);
    KeepProfile(png, info, context->profile);

    std::uint32_t rawBits = 0;
    std::uint32_t finalBits = 0;
    const PngLayout layout = ChooseLayout(png, info, &rawBits, &finalBits);
    const std::uint32_t cx = png_get_image_width(png, info);
    const std::uint32_t cy = png_get_image_height(png, info);
    // Before libpng sets up its own row buffers for the header's width.
    ImageSize size;
    if (!CheckImageSize(cx, cy, finalBits, &size)) {
        std::snprintf(context->message, sizeof context->message, "image too large");
        return false;
    }
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const int colourType = png_get_color_type(png, info);
    const std::size_t colourCount = finalBits == 24 ? 0 : std::size_t{1} << finalBits;
    const bool direct = layout == PngLayout::Direct || layout == PngLayout::InvertedBits;
    if (!MakePicture(cx, cy, finalBits, colourCount, picture) || (!direct && !MakePicture(cx, cy, rawBits, 0, raw))) {
        std::snprintf(context->message, sizeof context->message, "image too large");
        return false;
    }
    Picture* rows = direct ? picture : raw;
    if (png_get_rowbytes(png, info) > rows->rowSize())
        png_error(png, "unexpected row size");

    if (layout == PngLayout::InvertedBits)
        picture->colors = {RGB2{255, 255, 255, 0}, RGB2{0, 0, 0, 0}};
    else if (colourType == PNG_COLOR_TYPE_PALETTE)
        CopyPalette(png, info, picture);
    else if (finalBits == 1)
        picture->colors = {RGB2{255, 255, 255, 0}, RGB2{0, 0, 0, 0}};
    else if (finalBits == 8)
        FillGreyRamp(picture);

    for (int pass = 0; pass < passes; ++pass)
        for (std::uint32_t y = 0; y < cy; ++y)
            png_read_row(png, rows->TopRow(y), nullptr);
    // The rest of the image data and the chunks after it: a damaged end of
    // the compressed stream, or a CRC error there, refuses the file too.
    png_read_end(png, nullptr);
    if (layout != PngLayout::Direct)
        ConvertRows(layout, *raw, picture);
    return true;
}

}  // namespace

DecodeResult DecodePng(ByteSpan bytes)
{
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0)
        return Refuse("not a PNG file");
    ByteSource source(bytes);
    PngContext context;
    context.source = &source;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, OnPngError, OnPngWarning);
    if (!png)
        return Refuse("out of memory");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return Refuse("out of memory");
    }
    Picture raw;
    Picture picture;
    std::vector<std::uint8_t> profile;
    context.profile = &profile;
    const bool ok = ReadPngRows(png, info, &context, &raw, &picture);
    const bool grey = ok && (png_get_color_type(png, info) & PNG_COLOR_MASK_PALETTE) == 0 &&
                      (png_get_color_type(png, info) & PNG_COLOR_MASK_COLOR) == 0;
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok)
        return Refuse(context.message);
    raw = Picture();
    DecodeResult result = Decoded(std::move(picture), "PNG");
    result.picture.metadata = ReadPngMetadata(bytes);
    if (!profile.empty())
        ConvertToSrgb(profile, grey ? PixelColours::Grey : PixelColours::Colour, &result.picture, &result.warnings);
    return result;
}
