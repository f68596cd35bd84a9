// Loading and saving through the format table.
#pragma once

#include <cstddef>
#include <string>

#include "formats/format_table.h"

// The decoder of a format; "unknown format" for a code no decoder takes.
DecodeResult DecodeAs(FormatCode format, ByteSpan bytes);

// The one load sequence: detects the format from the file's head (regular
// files only) and, when a decoder takes it, reads the whole file and decodes
// it. A file whose head no format recognises is refused without being read
// further. The reason of a refusal is the system's words, "not a regular
// file", "unknown format" or the decoder's own.
DecodeResult LoadPicture(const std::string& path);

// One picture (from 0) of a file that holds several: a TIFF's page, a GIF's
// image, an animated WebP's frame (import/decoders.h). Every other format
// has its one picture at index 0; past the last picture the refusal says
// how many the file has. LoadPicturePage(path, 0) is LoadPicture(path).
DecodeResult DecodePageAs(FormatCode format, ByteSpan bytes, std::size_t index);
DecodeResult LoadPicturePage(const std::string& path, std::size_t index);

// Detects the format of a whole file held in memory (standard input) and
// decodes it, with LoadPicture's reasons.
DecodeResult LoadPictureFromBytes(ByteSpan bytes);

// Runs the encoder of the format; kSaveNoWriter for a format without one,
// without touching the file system.
int WritePicture(const PictureView& picture, const std::string& path, FormatCode format,
                 const SaveSettings& settings = {});
