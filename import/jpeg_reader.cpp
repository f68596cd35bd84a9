// JPEG through libjpeg(-turbo), read from memory. The library's default
// error handler exits the process; ours keeps the message and jumps back to
// the one setjmp in ReadJpegRows. Nothing with a destructor lives in that
// frame or between it and the library, so the jump skips no cleanup; the
// pictures belong to the caller and the decompressor is destroyed there.
#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "import/colour_profile.h"
#include "import/jpeg_metadata.h"
#include "import/decoders.h"
#include "import/exif_orientation.h"
#include "import/jpeg_scaled.h"
#include "import/jpeg_scan_work.h"
#include "import/pixel_rows.h"

namespace {

// A progressive file may hold any number of scans, each a pass over all of
// its coefficients: past this many the file is refused rather than decoded for minutes.
constexpr int kMaxScans = 1000;

struct JpegErrorContext {
    jpeg_error_mgr manager;  // first, so the library's pointer to it is a pointer to this
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    // The scans the library has started and the blocks they pass over, as it
    // sees them: the bound holds even where the count from the markers missed a scan.
    int countedScan = 0;
    std::uint64_t blockPasses = 0;
    // Set from another thread when the picture is no longer wanted.
    const std::atomic<bool>* cancel = nullptr;
};

constexpr char kCancelled[] = "cancelled";

bool Cancelled(const JpegErrorContext& context)
{
    return context.cancel && context.cancel->load(std::memory_order_relaxed);
}

void RefuseScanWork(char (&message)[JMSG_LENGTH_MAX], std::uint64_t scans, std::uint64_t blockPasses)
{
    std::snprintf(message, JMSG_LENGTH_MAX,
                  "too many scans for the picture's size: %llu scans make %llu block passes, more than the %llu "
                  "allowed",
                  static_cast<unsigned long long>(scans), static_cast<unsigned long long>(blockPasses),
                  static_cast<unsigned long long>(JpegBlockPassBudget()));
}

[[noreturn]] void OnJpegError(j_common_ptr info)
{
    auto* context = reinterpret_cast<JpegErrorContext*>(info->err);
    (*info->err->format_message)(info, context->message);
    std::longjmp(context->jump, 1);
}

// The warnings that mean damaged data: the library would go on and fill in
// grey or garbage, and such a file is refused instead. Other warnings (stray
// bytes between segments, odd scan scripts) are harmless and silent.
bool IsDamageWarning(int code)
{
    switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
        return true;
    default:
        return false;
    }
}

void OnJpegMessage(j_common_ptr info, int level)
{
    if (level == -1 && IsDamageWarning(info->err->msg_code))
        OnJpegError(info);
}

void OnJpegProgress(j_common_ptr info)
{
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    auto* context = reinterpret_cast<JpegErrorContext*>(info->err);
    // A progressive file does most of its work inside the library's own
    // passes: the cancel is looked at there too.
    if (Cancelled(*context)) {
        std::snprintf(context->message, sizeof context->message, kCancelled);
        std::longjmp(context->jump, 1);
    }
    if (decompress->input_scan_number > kMaxScans) {
        std::snprintf(context->message, sizeof context->message, "too many scans");
        std::longjmp(context->jump, 1);
    }
    if (decompress->input_scan_number != context->countedScan && decompress->comps_in_scan > 0) {
        context->countedScan = decompress->input_scan_number;
        for (int i = 0; i < decompress->comps_in_scan && i < MAX_COMPS_IN_SCAN; ++i) {
            const jpeg_component_info* component = decompress->cur_comp_info[i];
            if (component)
                context->blockPasses += std::uint64_t{component->width_in_blocks} * component->height_in_blocks;
        }
        if (context->blockPasses > JpegBlockPassBudget()) {
            RefuseScanWork(context->message, static_cast<std::uint64_t>(context->countedScan), context->blockPasses);
            std::longjmp(context->jump, 1);
        }
    }
}

// The orientation of the first Exif APP1 segment, 1 when there is none.
// Other APP1 segments (XMP, which editors often put first) are passed over.
int FindOrientation(j_decompress_ptr decompress)
{
    for (jpeg_saved_marker_ptr marker = decompress->marker_list; marker; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1 && marker->data_length >= 6 &&
            std::memcmp(marker->data, "Exif\0\0", 6) == 0)
            return ExifOrientation(ByteSpan(marker->data, marker->data_length));
    }
    return 1;
}

// What the decode found of the file's colours: its profile, and the warnings
// about a profile that could not be used. Held by the caller, beyond the jumps.
struct JpegColours {
    std::vector<std::uint8_t> profile;
    std::vector<std::string> warnings;
};

// The ICC profile of the APP2 segments: "ICC_PROFILE", a zero, the
// segment's number (from 1) and the count of segments, then its part of the
// profile. The parts are joined in their numbers' order; every number from 1
// to the count must come exactly once. No profile without segments, and a
// warning instead when the segments do not make one.
void JoinIccSegments(j_decompress_ptr decompress, JpegColours* colours)
{
    static const std::uint8_t kTag[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
    constexpr unsigned kHead = sizeof kTag + 2;
    const jpeg_saved_marker_ptr none = nullptr;
    std::vector<jpeg_saved_marker_ptr> parts;
    unsigned count = 0;
    std::uint64_t total = 0;
    for (jpeg_saved_marker_ptr marker = decompress->marker_list; marker; marker = marker->next) {
        if (marker->marker != JPEG_APP0 + 2 || marker->data_length < kHead ||
            std::memcmp(marker->data, kTag, sizeof kTag) != 0)
            continue;
        const unsigned number = marker->data[12];
        const unsigned segments = marker->data[13];
        if (count == 0) {
            count = segments;
            parts.assign(count, none);
        }
        if (segments != count || number == 0 || number > count || parts[number - 1]) {
            colours->warnings.push_back(std::string(kIgnoringProfile) + "ICC segments out of order");
            return;
        }
        parts[number - 1] = marker;
        total += marker->data_length - kHead;
    }
    for (jpeg_saved_marker_ptr part : parts)
        if (!part) {
            colours->warnings.push_back(std::string(kIgnoringProfile) + "ICC segments missing");
            return;
        }
    if (!ProfileSizeAllowed(total, &colours->warnings))
        return;
    colours->profile.reserve(static_cast<std::size_t>(total));
    for (jpeg_saved_marker_ptr part : parts)
        colours->profile.insert(colours->profile.end(), part->data + kHead, part->data + part->data_length);
}

// What the pixels read go through on their way to the picture.
enum class StoredPixels {
    Plain,      // grey or blue, green, red: copied
    CmykInks,   // CMYK without a usable profile: inks taken off white
    Converted,  // CMYK already converted to blue, green, red and a spare byte
};

// CMYK rows through the file's CMYK profile, when it has one that works. The
// profile is used up either way: an RGB picture's is applied after the decode.
StoredPixels ConvertStoredCmyk(JpegColours* colours, bool inverted, Picture* stored)
{
    if (colours->profile.empty())
        return StoredPixels::CmykInks;
    const std::string problem = ConvertCmykToSrgb(colours->profile, inverted, stored);
    colours->profile.clear();
    if (problem.empty())
        return StoredPixels::Converted;
    colours->warnings.push_back(kIgnoringProfile + problem);
    return StoredPixels::CmykInks;
}

// CMYK as stored, 4 bytes a pixel, to blue, green, red. Adobe's files store
// the inks inverted (0 full ink), others as they are.
void CmykToBgr(const std::uint8_t* in, std::uint8_t* out, bool inverted)
{
    const unsigned k = inverted ? in[3] : 255u - in[3];
    for (int c = 0; c < 3; ++c) {
        const unsigned ink = inverted ? in[2 - c] : 255u - in[2 - c];
        out[c] = static_cast<std::uint8_t>((ink * k + 127u) / 255u);
    }
}

// The pixel of the stored picture (width w, height h) that shows at (x, y)
// of the displayed one, for each Exif orientation.
void SourcePixel(int orientation, std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h, std::uint32_t* sx,
                 std::uint32_t* sy)
{
    switch (orientation) {
    // clang-format off
    case 2: *sx = w - 1 - x; *sy = y; break;              // mirrored
    case 3: *sx = w - 1 - x; *sy = h - 1 - y; break;      // turned half round
    case 4: *sx = x; *sy = h - 1 - y; break;              // flipped
    case 5: *sx = y; *sy = x; break;                      // transposed
    case 6: *sx = y; *sy = h - 1 - x; break;              // to be turned right
    case 7: *sx = w - 1 - y; *sy = h - 1 - x; break;      // transversed
    case 8: *sx = w - 1 - y; *sy = x; break;              // to be turned left
    default: *sx = x; *sy = y; break;
        // clang-format on
    }
}

// The picture as shown: stored's rows (8, 24 or 32-bit CMYK) turned as the
// orientation says and brought to 8 or 24 bits.
bool Orient(const Picture& stored, int orientation, StoredPixels kind, bool inverted, Picture* picture)
{
    const std::uint32_t w = stored.width();
    const std::uint32_t h = stored.height();
    const bool turned = orientation >= 5;
    const std::uint32_t bits = stored.bitCount() == 8 ? 8 : 24;
    if (!MakePicture(turned ? h : w, turned ? w : h, bits, bits == 8 ? 256 : 0, picture))
        return false;
    picture->colors = stored.colors;
    const unsigned inBytes = stored.bitCount() / 8;
    const unsigned outBytes = bits / 8;
    for (std::uint32_t y = 0; y < picture->height(); ++y) {
        std::uint8_t* out = picture->TopRow(y);
        for (std::uint32_t x = 0; x < picture->width(); ++x, out += outBytes) {
            std::uint32_t sx = 0;
            std::uint32_t sy = 0;
            SourcePixel(orientation, x, y, w, h, &sx, &sy);
            const std::uint8_t* in = stored.TopRow(sy) + std::size_t{sx} * inBytes;
            if (kind == StoredPixels::CmykInks)
                CmykToBgr(in, out, inverted);
            else
                for (unsigned c = 0; c < outBytes; ++c)
                    out[c] = in[c];
        }
    }
    return true;
}

// The decode proper; the library may jump back here from any call below.
// False with the reason in context->message.
bool ReadJpegRows(jpeg_decompress_struct* decompress, JpegErrorContext* context, jpeg_progress_mgr* progress,
                  ByteSpan bytes, const JpegScaling& scaling, Picture* stored, Picture* picture, JpegColours* colours,
                  JpegShownSize* full)
{
    if (setjmp(context->jump))
        return false;

    jpeg_create_decompress(decompress);  // clears every field but the error manager
    decompress->progress = progress;
    jpeg_mem_src(decompress, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_save_markers(decompress, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(decompress, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(decompress, TRUE);

    bool cmyk = false;
    switch (decompress->jpeg_color_space) {
    case JCS_GRAYSCALE:
        decompress->out_color_space = JCS_GRAYSCALE;
        break;
    case JCS_YCbCr:
    case JCS_RGB:
        decompress->out_color_space = JCS_EXT_BGR;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        decompress->out_color_space = JCS_CMYK;
        cmyk = true;
        break;
    default:
        std::snprintf(context->message, sizeof context->message, "unsupported colour space");
        return false;
    }
    const std::uint32_t bits = decompress->out_color_space == JCS_GRAYSCALE ? 8 : 24;
    ImageSize size;
    if (!CheckImageSize(decompress->image_width, decompress->image_height, cmyk ? 32 : bits, &size)) {
        std::snprintf(context->message, sizeof context->message, "image too large");
        return false;
    }
    // The library's own buffers (whole coefficient arrays for progressive
    // files) are bounded in proportion to the pixels the limit allows.
    decompress->mem->max_memory_to_use = static_cast<long>(3 * ImageByteLimit());
    // Scans that ask for too much work are refused from the markers alone,
    // before the library spends any time on them.
    if (const JpegScanWork work = CountJpegScanWork(bytes); work.blockPasses > JpegBlockPassBudget()) {
        RefuseScanWork(context->message, work.scans, work.blockPasses);
        return false;
    }

    JoinIccSegments(decompress, colours);
    const int orientation = FindOrientation(decompress);
    const bool direct = orientation == 1 && !cmyk;
    Picture* rows = direct ? picture : stored;
    const bool turned = orientation >= 5;
    full->width = turned ? decompress->image_height : decompress->image_width;
    full->height = turned ? decompress->image_width : decompress->image_height;
    if (scaling.maxWidth > 0 && scaling.maxHeight > 0) {
        decompress->scale_num = 1;
        decompress->scale_denom =
            ReducedJpegDenominator(full->width, full->height, scaling.maxWidth, scaling.maxHeight);
    }
    jpeg_calc_output_dimensions(decompress);
    if (!MakePicture(decompress->output_width, decompress->output_height, cmyk ? 32 : bits, bits == 8 ? 256 : 0,
                     rows)) {
        std::snprintf(context->message, sizeof context->message, "image too large");
        return false;
    }
    if (bits == 8)
        FillGreyRamp(rows);

    jpeg_start_decompress(decompress);
    if (decompress->output_width != rows->width() || decompress->output_height != rows->height() ||
        std::uint64_t{decompress->output_width} * decompress->output_components > rows->rowSize()) {
        std::snprintf(context->message, sizeof context->message, "unexpected output size");
        return false;
    }
    // Rows in bands of 16, the cancel looked at between them.
    constexpr JDIMENSION kBand = 16;
    JSAMPROW band[kBand];
    while (decompress->output_scanline < decompress->output_height) {
        if (Cancelled(*context)) {
            std::snprintf(context->message, sizeof context->message, kCancelled);
            return false;
        }
        const JDIMENSION first = decompress->output_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(kBand, decompress->output_height - first);
        for (JDIMENSION i = 0; i < count; ++i)
            band[i] = rows->TopRow(first + i);
        jpeg_read_scanlines(decompress, band, count);
    }
    jpeg_finish_decompress(decompress);
    if (direct)
        return true;
    const StoredPixels kind =
        cmyk ? ConvertStoredCmyk(colours, decompress->saw_Adobe_marker, stored) : StoredPixels::Plain;
    if (!Orient(*stored, orientation, kind, decompress->saw_Adobe_marker, picture)) {
        std::snprintf(context->message, sizeof context->message, "image too large");
        return false;
    }
    return true;
}

}  // namespace

DecodeResult DecodeJpeg(ByteSpan bytes)
{
    return DecodeJpegScaled(bytes, JpegScaling{}, nullptr);
}

DecodeResult DecodeJpegScaled(ByteSpan bytes, const JpegScaling& scaling, JpegShownSize* fullSize)
{
    if (bytes.size() < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF)
        return Refuse("not a JPEG file");
    JpegErrorContext context{};
    context.cancel = scaling.cancel;
    jpeg_decompress_struct decompress{};
    decompress.err = jpeg_std_error(&context.manager);
    context.manager.error_exit = OnJpegError;
    context.manager.emit_message = OnJpegMessage;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = OnJpegProgress;

    Picture stored;
    Picture picture;
    JpegColours colours;
    JpegShownSize full;
    const bool ok = ReadJpegRows(&decompress, &context, &progress, bytes, scaling, &stored, &picture, &colours, &full);
    jpeg_destroy_decompress(&decompress);
    if (!ok)
        return Refuse(context.message);
    if (fullSize)
        *fullSize = full;
    stored = Picture();
    DecodeResult result = Decoded(std::move(picture), "JPEG");
    result.warnings = std::move(colours.warnings);
    // A reduced picture is only ever shown: its metadata is never saved.
    if (scaling.maxWidth == 0)
        result.picture.metadata = ReadJpegMetadata(bytes);
    // An RGB or grey picture's profile; a CMYK one was applied to the inks above.
    if (!colours.profile.empty()) {
        const PixelColours kind = result.picture.bitCount() == 8 ? PixelColours::Grey : PixelColours::Colour;
        ConvertToSrgb(colours.profile, kind, &result.picture, &result.warnings);
    }
    return result;
}
