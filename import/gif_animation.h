// The frames of an animated GIF as a viewer plays them: the blocks are
// walked once into a list of frames (placement, colour table, delay,
// disposal, transparent index, where the image data lies), and a canvas of
// the logical screen draws them one after the other as the disposal methods
// say. The canvas holds blue, green, red and alpha; alpha 0 where no frame
// has drawn or an area was restored to the background, so the viewer shows
// its own neutral background there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/picture.h"
#include "import/byte_source.h"

enum class GifDisposal : std::uint8_t {
    None = 0,        // not specified: left as drawn
    Leave = 1,       // left as drawn
    Background = 2,  // the frame's area restored to the background
    Previous = 3,    // the canvas restored to what it was before the frame
};

struct GifFrameInfo {
    std::uint32_t left = 0;
    std::uint32_t top = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool interlaced = false;
    // The local colour table, where it lies in the file and its entries;
    // none (0 entries) means the global table.
    std::size_t localTableOffset = 0;
    std::size_t localTableEntries = 0;
    std::size_t dataOffset = 0;  // the initial code size byte
    std::uint32_t delayMs = 100;
    GifDisposal disposal = GifDisposal::None;
    int transparentIndex = -1;  // -1: none
};

struct GifAnimationInfo {
    std::uint32_t screenWidth = 0;
    std::uint32_t screenHeight = 0;
    std::optional<std::uint32_t> loopCount;  // NETSCAPE2.0; none without it
    std::vector<RGB2> globalColors;          // 256 entries, those the file lacks black
    std::vector<GifFrameInfo> frames;
};

// Walks the whole file. Frames after a damaged block are left out; no frame
// at all is a refusal with its reason. The list holds no pixels and no
// tables: a few dozen bytes a frame, and each frame takes at least a dozen
// bytes of the file.
bool ReadGifAnimation(ByteSpan bytes, GifAnimationInfo* info, std::string* reason);

class GifCanvas {
public:
    // The canvas of the logical screen, all transparent. False when the
    // screen is too large or empty.
    bool Start(const GifAnimationInfo& info);

    // Draws frame `index` after the disposal of the frame drawn before it
    // (frame 0 starts from a clear canvas, so a new play begins afresh).
    // False when memory is short; damaged image data draws what it holds.
    bool Draw(ByteSpan bytes, const GifAnimationInfo& info, std::size_t index);

    // The canvas composited over `neutral` (blue, green, red), as a 24-bit picture.
    bool Render(RGB2 neutral, Picture* out) const;

    // Blue, green, red, alpha of one canvas pixel (tests look at them).
    RGB2 Pixel(std::uint32_t x, std::uint32_t y, std::uint8_t* alpha) const;

private:
    void Clear(std::uint32_t left, std::uint32_t top, std::uint32_t width, std::uint32_t height);

    Picture canvas_;                    // 32 bits: blue, green, red, alpha
    Picture previous_;                  // the canvas before a frame to be restored to it
    std::optional<std::size_t> drawn_;  // the last frame drawn
};
