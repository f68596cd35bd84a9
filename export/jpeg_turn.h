// A JPEG file turned without decoding it: its DCT coefficients are moved by
// libjpeg-turbo's transform, so nothing is lost. A turn that would move a
// partial block at the right or bottom edge cannot be done exactly and is
// refused rather than trimmed.
#pragma once

#include <string>

#include "image/metadata.h"
#include "image/turn.h"
#include "import/byte_source.h"

enum class JpegTurnResult {
    Written,
    EdgeBlocks,    // the turn would move a partial block: nothing written
    NotTurnable,   // the library cannot transform this file: nothing written
    CannotCreate,  // the output could not be created
    WriteFailed,   // the output could not be written completely (none is left)
};

// Writes the JPEG file source turned by turn to path. The file carries the
// source's ICC profile as it was (its pixels are the source's), and the
// metadata, made true of the turned picture, when metadata is not nullptr.
JpegTurnResult WriteTurnedJpeg(ByteSpan source, Turn turn, const Metadata* metadata, const std::string& path);
