/*
 * Turns a JPEG losslessly with TurboJPEG's transform, dropping every source marker. It then
 * splices metadata segments sized for the turned sides, and the source's ICC segments, in after
 * the library's SOI and JFIF APP0, and writes the whole file through SafeOutput. A header or
 * transform failure writes nothing, and a failure whose message names an imperfect transform is
 * reported as EdgeBlocks.
 */
#include "export/jpeg_turn.h"

#include <turbojpeg.h>

#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "export/jpeg_segments.h"
#include "export/safe_output.h"
#include "import/jpeg_metadata.h"

namespace {

constexpr int kApp0 = 0xE0;
constexpr int kApp2 = 0xE2;

// TurboJPEG handles and buffers are released through the library's own free functions.
struct HandleDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};
struct BufferDeleter {
    void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

int OperationOf(Turn::Kind kind)
{
    switch (kind) {
    case Turn::None:
        return TJXOP_NONE;
    case Turn::MirrorLeftRight:
        return TJXOP_HFLIP;
    case Turn::MirrorTopBottom:
        return TJXOP_VFLIP;
    case Turn::Transpose:
        return TJXOP_TRANSPOSE;
    case Turn::Transverse:
        return TJXOP_TRANSVERSE;
    case Turn::Right:
        return TJXOP_ROT90;
    case Turn::Half:
        return TJXOP_ROT180;
    case Turn::Left:
        return TJXOP_ROT270;
    }
    // Reached only by a value outside the enumerators.
    return TJXOP_NONE;
}

// Where new segments go in the library's output: after the start of image
// and the JFIF APP0 that must come first.
std::size_t InsertionPoint(const unsigned char* jpeg, std::size_t size)
{
    constexpr std::size_t kStart = 2;
    // Example: FF D8 FF E0 00 10 gives length 16, which counts its own two bytes, so segments go
    // at 2 + 2 + 16 = 20.
    if (size >= kStart + 4 && jpeg[kStart] == 0xFF && jpeg[kStart + 1] == kApp0) {
        const std::size_t length = (std::size_t{jpeg[kStart + 2]} << 8) | jpeg[kStart + 3];
        // A length running past the buffer falls back to inserting right after the start of image.
        if (length <= size - kStart - 2)
            return kStart + 2 + length;
    }
    return kStart;
}

void AppendSegment(int marker, ByteSpan contents, std::vector<std::uint8_t>* out)
{
    // The stored length counts its own two bytes, so contents must stay within 65533 bytes.
    const std::size_t length = contents.size() + 2;
    const std::array<std::uint8_t, 4> head = {0xFF, static_cast<std::uint8_t>(marker),
                                              static_cast<std::uint8_t>(length >> 8),
                                              static_cast<std::uint8_t>(length & 0xFF)};
    out->insert(out->end(), head.begin(), head.end());
    out->insert(out->end(), contents.begin(), contents.end());
}

}  // namespace

JpegTurnResult WriteTurnedJpeg(ByteSpan source, Turn turn, const Metadata* metadata, const std::string& path)
{
    std::unique_ptr<void, HandleDeleter> handle(tjInitTransform());
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colourspace = 0;
    // The library takes sizes as unsigned long, and the header read supplies the stored width and
    // height.
    if (!handle || source.size() > ULONG_MAX ||
        tjDecompressHeader3(handle.get(), source.data(), static_cast<unsigned long>(source.size()), &width, &height,
                            &subsampling, &colourspace) != 0)
        return JpegTurnResult::NotTurnable;

    tjtransform transform{};
    transform.op = OperationOf(turn.kind());
    // PERFECT makes the library fail instead of trimming partial edge blocks, and COPYNONE drops
    // all source markers, which are written back below.
    transform.options = TJXOPT_PERFECT | TJXOPT_COPYNONE;
    unsigned char* turnedBytes = nullptr;
    unsigned long turnedSize = 0;
    const int status = tjTransform(handle.get(), source.data(), static_cast<unsigned long>(source.size()), 1,
                                   &turnedBytes, &turnedSize, &transform, TJFLAG_LIMITSCANS);
    // Owns the library's buffer so it is freed on every return below.
    const std::unique_ptr<unsigned char, BufferDeleter> turned(turnedBytes);
    if (status != 0 || !turned || turnedSize < 4) {
        const char* reason = tjGetErrorStr2(handle.get());
        // The refusal caused by PERFECT is recognised by its message text.
        return reason && std::strstr(reason, "not perfect") ? JpegTurnResult::EdgeBlocks : JpegTurnResult::NotTurnable;
    }

    // The library's header, our segments, then the rest as it made it.
    const std::size_t split = InsertionPoint(turned.get(), turnedSize);
    std::vector<std::uint8_t> file(turned.get(), turned.get() + split);
    const bool sidesSwap = turn.SwapsSides();
    // When the turn swaps sides, the turned picture is the source's height by width.
    const auto outWidth = static_cast<std::uint32_t>(sidesSwap ? height : width);
    const auto outHeight = static_cast<std::uint32_t>(sidesSwap ? width : height);
    // Only an unturned copy keeps its pixels marked as unedited.
    const bool asStored = turn.kind() == Turn::None;
    for (const JpegSegment& segment : MetadataSegments(metadata, outWidth, outHeight, !asStored))
        AppendSegment(segment.marker, segment.contents, &file);
    // The ICC profile is copied as the source stored it, since the transform leaves the pixels'
    // colours as they were.
    for (ByteSpan profilePart : JpegIccSegments(source))
        AppendSegment(kApp2, profilePart, &file);
    file.insert(file.end(), turned.get() + split, turned.get() + turnedSize);

    SafeOutput output;
    if (!output.Open(path))
        return JpegTurnResult::CannotCreate;
    output.Write(file.data(), file.size());
    if (!output.ok() || !output.Commit())
        return JpegTurnResult::WriteFailed;
    return JpegTurnResult::Written;
}
