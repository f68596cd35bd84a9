// JPEG through libjpeg(-turbo), into SafeOutput. The library's default error
// handler exits the process; ours jumps back to the setjmp in
// WriteJpegRows, whose frame and callees hold nothing with a destructor; the
// output file and the row buffer belong to WriteJpeg and are released there.
#include <algorithm>
#include <memory>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "export/jpeg_segments.h"
#include "export/picture_pixels.h"
#include "export/safe_output.h"
#include "export/writable_picture.h"
#include "export/writers.h"

namespace {

constexpr std::size_t kOutputChunk = 1 << 16;

struct JpegWriteContext {
    jpeg_error_mgr errors;  // first, so the library's pointer to it is a pointer to this
    jpeg_destination_mgr destination;
    std::jmp_buf jump;
    SafeOutput* output = nullptr;
    JOCTET buffer[kOutputChunk];
};

JpegWriteContext* ContextOf(j_compress_ptr compress)
{
    return reinterpret_cast<JpegWriteContext*>(compress->err);
}

[[noreturn]] void OnJpegError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegWriteContext*>(info->err)->jump, 1);
}

void OnJpegMessage(j_common_ptr, int)
{
}

void StartDestination(j_compress_ptr compress)
{
    JpegWriteContext* context = ContextOf(compress);
    context->destination.next_output_byte = context->buffer;
    context->destination.free_in_buffer = kOutputChunk;
}

boolean EmptyDestination(j_compress_ptr compress)
{
    JpegWriteContext* context = ContextOf(compress);
    context->output->Write(context->buffer, kOutputChunk);
    if (!context->output->ok())
        std::longjmp(context->jump, 1);
    StartDestination(compress);
    return TRUE;
}

void FinishDestination(j_compress_ptr compress)
{
    JpegWriteContext* context = ContextOf(compress);
    context->output->Write(context->buffer, kOutputChunk - context->destination.free_in_buffer);
}

// One top-down row as the compressor takes it: grey and 24-bit rows as they
// are, palette rows expanded to blue, green, red in expanded.
JSAMPROW InputRow(const PictureView& picture, bool grey, std::uint32_t y, std::uint8_t* expanded)
{
    const std::uint8_t* row = picture.TopRow(y);
    if (grey || picture.bitCount == 24)
        return const_cast<JSAMPROW>(row);
    for (std::uint32_t x = 0; x < picture.cx; ++x) {
        const RGB2 c = picture.Color(PixelIndex(row, x, picture.bitCount));
        expanded[3 * x] = c.bBlue;
        expanded[3 * x + 1] = c.bGreen;
        expanded[3 * x + 2] = c.bRed;
    }
    return expanded;
}

bool WriteJpegRows(jpeg_compress_struct* compress, JpegWriteContext* context, const PictureView& picture, bool grey,
                   int quality, const std::vector<JpegSegment>& segments, std::uint8_t* expanded)
{
    if (setjmp(context->jump))
        return false;
    jpeg_create_compress(compress);
    compress->dest = &context->destination;
    compress->image_width = picture.cx;
    compress->image_height = picture.cy;
    compress->input_components = grey ? 1 : 3;
    compress->in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_set_defaults(compress);
    jpeg_set_quality(compress, quality, TRUE);
    jpeg_start_compress(compress, TRUE);
    for (const JpegSegment& segment : segments)
        jpeg_write_marker(compress, segment.marker, segment.contents.data(),
                          static_cast<unsigned>(segment.contents.size()));
    while (compress->next_scanline < compress->image_height) {
        JSAMPROW row = InputRow(picture, grey, compress->next_scanline, expanded);
        jpeg_write_scanlines(compress, &row, 1);
    }
    jpeg_finish_compress(compress);
    return true;
}

}  // namespace

int WriteJpeg(const PictureView& picture, const std::string& path, int quality)
{
    // The format's sizes are 16-bit, and the library takes at most 65500.
    if (!HasPicture(picture) || !IsWritableDepth(picture.bitCount) || picture.cx > JPEG_MAX_DIMENSION ||
        picture.cy > JPEG_MAX_DIMENSION)
        return kSaveBadImageOrWrite;
    const bool grey = picture.bitCount == 8 && IsGreyRamp(picture);
    std::vector<std::uint8_t> expanded;
    if (!grey && picture.bitCount != 24)
        expanded.resize(std::size_t{picture.cx} * 3);
    const std::vector<JpegSegment> segments =
        MetadataSegments(picture.metadata, picture.cx, picture.cy, picture.pixelsEdited);
    SafeOutput output;
    if (!output.Open(path))
        return kSaveCannotCreate;

    jpeg_compress_struct compress{};
    auto context = std::make_unique<JpegWriteContext>();
    compress.err = jpeg_std_error(&context->errors);
    context->errors.error_exit = OnJpegError;
    context->errors.emit_message = OnJpegMessage;
    context->destination.init_destination = StartDestination;
    context->destination.empty_output_buffer = EmptyDestination;
    context->destination.term_destination = FinishDestination;
    context->output = &output;
    const bool written =
        WriteJpegRows(&compress, context.get(), picture, grey, std::clamp(quality, 1, 100), segments, expanded.data());
    jpeg_destroy_compress(&compress);
    if (!written || !output.Commit())
        return kSaveBadImageOrWrite;
    return kSaveOk;
}
