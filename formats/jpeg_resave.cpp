/*
 * Finds which of the eight turns, none included, makes the JPEG at sourcePath, decoded and put as
 * displayed, equal to the picture being saved. That turn is handed to WriteTurnedJpeg, which turns
 * the file's coefficients rather than encoding pixels again. TurnPicture builds each candidate
 * with the edit commands' mirror and rotate operations, and SamePixels compares it with the
 * picture. A false return leaves the caller to encode the pixels itself.
 */
#include "formats/jpeg_resave.h"

#include <cstring>

#include "export/jpeg_turn.h"
#include "export/writers.h"
#include "image/turn.h"
#include "import/decoders.h"
#include "import/exif_orientation.h"
#include "import/file_bytes.h"
#include "ops/mirror_rotate.h"

namespace {

// source turned by turn, as the edit commands would turn it.
bool TurnPicture(const PictureView& source, Turn::Kind turn, Picture* turned)
{
    Picture step;
    switch (turn) {
    case Turn::None:
        return CopyPicture(source, turned);
    case Turn::MirrorLeftRight:
        return MirrorPicture(source, 0, turned);
    case Turn::MirrorTopBottom:
        return MirrorPicture(source, 1, turned);
    case Turn::Right:
        return RotatePicture(source, 1, turned);
    case Turn::Left:
        return RotatePicture(source, 0, turned);
    case Turn::Half:
        // The three turns with no operation of their own go through step: a right quarter turn
        // first, then a second right turn or a mirror.
        return RotatePicture(source, 1, &step) && RotatePicture(step.View(), 1, turned);
    case Turn::Transpose:
        return RotatePicture(source, 1, &step) && MirrorPicture(step.View(), 0, turned);
    case Turn::Transverse:
        return RotatePicture(source, 1, &step) && MirrorPicture(step.View(), 1, turned);
    }
    return false;
}

// The same size, depth, table and pixels (the rows' padding aside).
bool SamePixels(const PictureView& a, const PictureView& b)
{
    if (a.cx != b.cx || a.cy != b.cy || a.bitCount != b.bitCount || *a.colors != *b.colors)
        return false;
    // Bytes of pixels per row, rounded up to whole bytes so the row padding is not compared: 3
    // pixels at 24 bits give (72 + 7) / 8 = 9 bytes. The 64-bit product keeps cx × bitCount from
    // overflowing.
    const std::uint64_t used = (std::uint64_t{a.cx} * a.bitCount + 7) / 8;
    for (std::uint32_t y = 0; y < a.cy; ++y)
        if (std::memcmp(a.Row(y), b.Row(y), used) != 0)
            return false;
    return true;
}

}  // namespace

bool SaveTurnedJpeg(const PictureView& picture, FormatCode format, const std::string& sourceFormat,
                    const std::string& sourcePath, const std::string& path, int* result)
{
    if (format != FORMAT_JPEG || sourceFormat != "JPEG")
        return false;
    FileBytes file;
    if (!picture.bits || !file.Open(sourcePath))
        return false;
    DecodeResult source = DecodeJpeg(file.bytes());
    if (!source.ok() || !AsDisplayed(&source.picture))
        return false;
    const PictureView original = source.picture.View();
    // None is tried first, so a picture equal to the file unchanged matches there even when other
    // turns would also fit it. The first match ends the search.
    for (Turn::Kind kind : {Turn::None, Turn::Right, Turn::Left, Turn::Half, Turn::MirrorLeftRight,
                            Turn::MirrorTopBottom, Turn::Transpose, Turn::Transverse}) {
        const Turn turn(kind);
        const bool fits = turn.SwapsSides() ? original.cx == picture.cy && original.cy == picture.cx
                                            : original.cx == picture.cx && original.cy == picture.cy;
        Picture turned;
        if (!fits || !TurnPicture(original, kind, &turned) || !SamePixels(turned.View(), picture))
            continue;
        const Metadata* metadata = source.picture.metadata.get();
        // A file without metadata counts as orientation 1. The turn written is the Exif
        // orientation's turn followed by the matched one, because the comparison was made after
        // AsDisplayed.
        const int orientation = metadata ? ExifBlockOrientation(metadata->exif) : 1;
        switch (
            WriteTurnedJpeg(file.bytes(), Turn::FromExifOrientation(orientation).Then(turn), picture.metadata, path)) {
        case JpegTurnResult::Written:
            *result = kSaveOk;
            return true;
        case JpegTurnResult::CannotCreate:
            *result = kSaveCannotCreate;
            return true;
        case JpegTurnResult::WriteFailed:
            *result = kSaveBadImageOrWrite;
            return true;
        // These results end the search with false rather than trying another turn, so the pixels
        // are encoded instead.
        case JpegTurnResult::EdgeBlocks:
        case JpegTurnResult::NotTurnable:
            return false;
        }
    }
    return false;
}
