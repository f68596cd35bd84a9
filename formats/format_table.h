// The one table of file formats. Each format is one row: its code and name,
// how it is recognised from the head of its file, its decoder and encoder,
// its file extensions and MIME types, its Save As item, its lumy-convert
// name and its fuzz target. Detection, loading, saving, the Save As menu,
// lumy-convert, browsing, the help page of formats, the desktop entry's
// MIME list and the fuzz replay all read it; a new format is a reader, a
// writer and one row here.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "formats/format_code.h"
#include "image/picture.h"
#include "import/byte_source.h"
#include "import/decode_result.h"
#include "export/writers.h"

// What a save may be told besides the picture and the path.
struct SaveSettings {
    int quality = kDefaultJpegQuality;  // 1 to 100, for the lossy formats
    bool lossless = false;              // exact pixels, for formats whose row has a lossless mode
};

using Signature = bool (*)(ByteSpan head);
using Decoder = DecodeResult (*)(ByteSpan bytes);
using Encoder = int (*)(const PictureView& picture, const std::string& path, const SaveSettings& settings);

// A row names only what applies: a format that is recognised but not read
// has no decoder, one that is not written has no encoder and no Save As item.
struct FormatRow {
    FormatCode code = FORMAT_UNKNOWN;
    const char* name = "";               // how the help and lumy-convert --help name it
    Signature signatures[2] = {};        // either one recognises the format
    Decoder decode = nullptr;            // nullptr: recognised, but not read
    Encoder encode = nullptr;            // nullptr: not written
    bool hasLossless = false;            // the encoder honours SaveSettings::lossless
    const char* extensions = "";         // lower case, space-separated; a save adds the first
    const char* mimeTypes = "";          // space-separated, for the desktop entry
    const char* convertName = nullptr;   // lumy-convert -f
    std::uint16_t saveCommand = 0;       // the Save As item's command id
    int saveMenuPosition = 0;            // the item's place in the Save As submenu (new formats append)
    const char* saveMenuText = nullptr;  // the item's text
    const char* savePattern = nullptr;   // the save dialog's initial file name
    bool savesGrayOnly = false;          // the viewer turns the picture gray before saving
    const char* fuzzTarget = nullptr;    // the libFuzzer target of its decoder
    bool fuzzRoundTrip = false;          // fuzz_roundtrip saves every input in it (quick, lossless writers)
    const char* readNote = nullptr;      // the help page's line on what is read
    const char* writeNote = nullptr;     // the help page's line on what is written
};

// Every row, in the order detection tries them: where two formats' first
// bytes could both match, the earlier row wins.
std::span<const FormatRow> Formats();

// The row of a code; nullptr for codes without one (FORMAT_UNKNOWN).
const FormatRow* FindFormat(FormatCode code);
// The written format of a lumy-convert -f name; nullptr when none.
const FormatRow* FindFormatByConvertName(std::string_view name);
// The first written format that takes the extension (".bmp", any case); nullptr when none.
const FormatRow* FindFormatByExtension(std::string_view extension);
// The format of a Save As item; nullptr when the command is not one.
const FormatRow* FindFormatBySaveCommand(std::uint16_t commandId);

// The first extension of a row, with its dot (".jpg").
std::string OutputExtension(const FormatRow& row);

// True when a decoder reads the format.
bool IsReadable(FormatCode code);
