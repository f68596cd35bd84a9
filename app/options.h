// The settings the program keeps between runs: one block, written behind an
// 8-byte header to "lumy.ini" in the current directory by Save options and
// read back when the main window is created.
#pragma once

#include <array>
#include <cstdint>

#include "platform/platform.h"
#include "resources/ids.h"

struct ViewerOptions {
    std::int32_t placementSaved = 0;  // 1 once a save recorded the frame placement
    std::int16_t windowX = 0;         // frame left edge, screen pels
    std::int16_t windowY = 0;         // frame bottom edge
    std::int16_t windowCx = 0;
    std::int16_t windowCy = 0;
    float printWidth = 19.0f;  // centimetres
    float printHeight = 14.0f;
    float printLeftMargin = 0.0f;
    float printTopMargin = 0.0f;
    std::int32_t printKeepAspect = 1;
    std::int32_t printUsePrinterResolution = 1;
    std::int32_t reserved = 0;  // nothing uses it; always written as 0
    std::int32_t printCenterHorizontally = 0;
    std::int32_t printCenterVertically = 0;
    std::int32_t originalSize = 0;
    std::int32_t adjustWindowSize = 1;
    std::int32_t keepAspectRatio = 1;
    std::int32_t usePaletteManager = 1;
    std::uint16_t ditherAlgorithm = 3;  // 0 to 5; stored in the low half of a 32-bit slot
    float ditherThreshold = 127.5f;
    float ditherRandomFactor = 10.0f;
    std::int16_t resizeChoice = IDC_RESIZE_640_480;  // a New size button's id; low half of a 32-bit slot
    std::int32_t resizeWidth = 640;
    std::int32_t resizeHeight = 480;
    float resizeFactor = 1.5f;  // 1.0 is 100 %
    std::int32_t resizeKeepAspect = 0;
    std::int16_t ditherDestination = IDC_DITHER_TO_PRINTER;  // or IDC_DITHER_TO_SCREEN
    std::int16_t printUnit = IDC_PRINT_UNIT_IN;              // or IDC_PRINT_UNIT_CM
    std::int32_t devicePaletteManager = 0;                   // set at every start from the display
    std::int32_t paletteCreated = 0;                         // 1 while an image palette is selected
    std::uint32_t deviceColors = 0;                          // set at every start from the display
    std::int32_t ditherWhiteLightGrey = 1;
};

inline constexpr std::size_t OPTIONS_BLOCK_SIZE = 116;
inline constexpr std::size_t OPTIONS_FILE_SIZE = 8 + OPTIONS_BLOCK_SIZE;
using OptionsBlock = std::array<std::uint8_t, OPTIONS_BLOCK_SIZE>;

// The one live block, holding the defaults until LoadOptions.
extern ViewerOptions viewerOptions;

// The block as it is stored: every field at its offset, little-endian.
OptionsBlock SerializeOptions(const ViewerOptions& options);
ViewerOptions DeserializeOptions(const OptionsBlock& block);

// Reads "lumy.ini" from the current directory into the live block. 1 when the
// header and the whole block were read; a shorter file sets the leading part
// of the block; a missing file or a wrong header leaves the block alone.
int LoadOptions();

// Writes the live block to "lumy.ini" in the current directory: 1 when the
// header and the whole block were written, else 0.
int WriteOptionsFile();

// Records the frame's placement in the live block, then writes the file.
// 1 when the header and the whole block were written, else 0.
int SaveOptions(pf::Window frame);
