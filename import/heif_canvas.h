// The canvas sizes a HEIF file's grid and overlay items declare in their
// data. libheif allocates such a canvas at that size, whatever the item's
// ispe property says, before it decodes any tile; so the reader checks these
// sizes against our limit first.
#pragma once

#include <cstdint>
#include <vector>

#include "import/byte_source.h"

namespace isobmff {

struct CanvasSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Appends the canvas of every grid and overlay item of the top-level meta
// box. False when such an item's data cannot be found or is too short.
bool DerivedCanvasSizes(ByteSpan file, std::vector<CanvasSize>* canvases);

}  // namespace isobmff
