/*
 * Walks a GIF's blocks once, recording for each image its placement, where its local colour table
 * and image data lie, and the graphic control values pending since the previous image; GifCanvas
 * then replays the frames by index over the file's bytes. Each Draw first applies the disposal of
 * the frame drawn last (drawn_), restoring from previous_ when that frame asked for it, then
 * decodes the frame with GifLzwDecoder and paints its non-transparent indices with alpha 255.
 * Start must come before Draw, and frames are meant to be drawn in order, since disposal follows
 * drawn_ rather than index - 1.
 */
#include "import/gif_animation.h"

#include <algorithm>
#include <cstring>

#include "image/zeroed_block.h"
#include "import/animation_schedule.h"
#include "import/gif_blocks.h"
#include "import/gif_decoder.h"

namespace {

using namespace gif;

// count entries of red, green, blue at the source's position into a
// 256-entry table; entries the file lacks stay black. The source moves past them.
std::vector<RGB2> ReadTable(ByteSource& source, std::size_t count)
{
    std::vector<RGB2> colors(256, RGB2{0, 0, 0, 0});
    // Only entries wholly present are read: count 256 with 100 bytes left gives 33 entries.
    const std::size_t whole = std::min(count, source.remaining() / 3);
    const std::uint8_t* entries = source.Take(3 * whole);
    // The file stores red, green, blue; RGB2 takes blue first, so the bytes are swapped.
    for (std::size_t i = 0; i < whole; ++i)
        colors[i] = RGB2{entries[3 * i + 2], entries[3 * i + 1], entries[3 * i], 0};
    // A cut-off table leaves the source at its end, so the block walk that follows stops instead
    // of reading colours as blocks.
    if (whole < count)
        source.Seek(source.size());
    return colors;
}

std::vector<RGB2> FrameColors(ByteSpan bytes, const GifAnimationInfo& info, const GifFrameInfo& frame)
{
    // Draw indexes the table with any byte 0 to 255, so it needs 256 entries; an info that
    // ReadGifAnimation did not fill has an empty table and gets black.
    if (frame.localTableEntries == 0)
        return info.globalColors.size() == 256 ? info.globalColors : std::vector<RGB2>(256, RGB2{0, 0, 0, 0});
    ByteSource source(bytes);
    // Local tables are not kept in the info; each Draw reads them again from their recorded
    // offset.
    source.Seek(frame.localTableOffset);
    return ReadTable(source, frame.localTableEntries);
}

// Skips sub-blocks up to the terminator. False when the file ends first.
bool SkipSubBlocks(ByteSource& source)
{
    for (;;) {
        const int count = source.Next();
        if (count < 0)
            return false;
        if (count == 0)
            return true;
        if (!source.Skip(static_cast<std::uint64_t>(count)))
            return false;
    }
}

struct GraphicControl {
    // These defaults apply to an image with no Graphic Control Extension before it.
    std::uint32_t delayMs = 100;
    GifDisposal disposal = GifDisposal::None;
    int transparentIndex = -1;
};

// The sub-blocks of a Graphic Control Extension, its label read.
bool ReadGraphicControl(ByteSource& source, GraphicControl* control)
{
    const int size = source.Next();
    if (size <= 0)
        return size == 0;  // the terminator at once, or the end of the file
    const std::uint8_t* block = source.Take(static_cast<std::size_t>(size));
    if (!block)
        return false;
    // Only a 4-byte block is read; any other size is passed over.
    if (size == 4) {
        // Bits 2 to 4 of the packed byte; the values 4 to 7 count as None.
        const int disposal = (block[0] >> 2) & 7;
        control->disposal = disposal <= 3 ? static_cast<GifDisposal>(disposal) : GifDisposal::None;
        control->delayMs = GifDelayMilliseconds(GetU16Le(block + 1));
        control->transparentIndex = (block[0] & 1) ? block[3] : -1;
    }
    return SkipSubBlocks(source);
}

// The sub-blocks of an Application Extension, its label read: the loop count
// when it is NETSCAPE2.0's (or ANIMEXTS1.0's, the same block).
bool ReadApplication(ByteSource& source, std::optional<std::uint32_t>* loopCount)
{
    // The identifier block of an Application Extension is 11 bytes: 8 of name, 3 of code.
    if (source.Next() != 11)
        return SkipSubBlocks(source);
    const std::uint8_t* name = source.Take(11);
    if (!name)
        return false;
    const bool looping = std::memcmp(name, "NETSCAPE2.0", 11) == 0 || std::memcmp(name, "ANIMEXTS1.0", 11) == 0;
    // When looping is false, Next is not called, so no byte is consumed and there is nothing to
    // step back.
    if (looping && source.Next() == 3) {
        const std::uint8_t* data = source.Take(3);
        if (!data)
            return false;
        // Sub-block id 1 in the low 3 bits, then the 16-bit count, little-endian.
        if ((data[0] & 7) == 1)
            *loopCount = GetU16Le(data + 1);
    } else if (looping) {
        // The byte read was a sub-block's size or the terminator: step back and skip as usual.
        source.Seek(source.position() - 1);
    }
    return SkipSubBlocks(source);
}

}  // namespace

bool ReadGifAnimation(ByteSpan bytes, GifAnimationInfo* info, std::string* reason)
{
    *info = GifAnimationInfo{};
    ByteSource source(bytes);
    const std::uint8_t* screen = nullptr;
    // The 6-byte header is passed over without a look at its signature.
    if (!source.Skip(kHeaderBytes) || (screen = source.Take(kScreenBytes)) == nullptr) {
        *reason = "file ends inside the screen descriptor";
        return false;
    }
    info->screenWidth = GetU16Le(screen);
    info->screenHeight = GetU16Le(screen + 2);
    // Bit 7 flags a global table of 2 << (low 3 bits) entries: 0 gives 2, 7 gives 256.
    info->globalColors = (screen[4] & 0x80) ? ReadTable(source, std::size_t{2} << (screen[4] & 7))
                                            : std::vector<RGB2>(256, RGB2{0, 0, 0, 0});

    GraphicControl control;
    // going turns false after a damaged block; the frames found before it are kept.
    for (bool going = true; going;) {
        const int introducer = source.Next();
        if (introducer < 0 || introducer == kTrailer)
            break;
        if (introducer == kExtensionIntroducer) {
            const int label = source.Next();
            if (label == kGraphicControlLabel)
                going = ReadGraphicControl(source, &control);
            else if (label == kApplicationLabel)
                going = ReadApplication(source, &info->loopCount);
            else
                going = label >= 0 && SkipSubBlocks(source);
        } else if (introducer == kImageSeparator) {
            const std::uint8_t* descriptor = source.Take(kDescriptorBytes);
            if (!descriptor)
                break;
            GifFrameInfo frame;
            frame.left = GetU16Le(descriptor);
            frame.top = GetU16Le(descriptor + 2);
            frame.width = GetU16Le(descriptor + 4);
            frame.height = GetU16Le(descriptor + 6);
            // In the packed byte, bit 6 is interlace and bit 7 a local table, sized like the
            // global one.
            frame.interlaced = (descriptor[8] & 0x40) != 0;
            if (descriptor[8] & 0x80) {
                frame.localTableOffset = source.position();
                frame.localTableEntries = std::size_t{2} << (descriptor[8] & 7);
                // A cut-off local table drops the frame and ends the walk.
                if (!source.Skip(3 * frame.localTableEntries))
                    break;
            }
            frame.dataOffset = source.position();
            frame.delayMs = control.delayMs;
            frame.disposal = control.disposal;
            frame.transparentIndex = control.transparentIndex;
            control = GraphicControl{};  // it applies to one image
            // This is the initial code size byte; dataOffset points at it so Draw reads it again.
            if (source.Next() < 0)
                break;
            // The frame is kept even when its data runs off the file, so Draw shows what it holds.
            going = SkipSubBlocks(source);
            info->frames.push_back(std::move(frame));
        }
        // Any other byte between blocks is passed over.
    }
    if (info->frames.empty()) {
        *reason = "no image in the file";
        return false;
    }
    return true;
}

bool GifCanvas::Start(const GifAnimationInfo& info)
{
    // With no frame drawn, the next Draw clears the whole canvas.
    drawn_.reset();
    previous_ = Picture{};
    return MakePicture(info.screenWidth, info.screenHeight, 32, 0, &canvas_);
}

void GifCanvas::Clear(std::uint32_t left, std::uint32_t top, std::uint32_t width, std::uint32_t height)
{
    // Sums in 64 bits so a large left or width cannot wrap; left 300, width 100 on a 320-wide
    // canvas gives right 320.
    const std::uint32_t right = std::min<std::uint64_t>(std::uint64_t{left} + width, canvas_.width());
    const std::uint32_t bottom = std::min<std::uint64_t>(std::uint64_t{top} + height, canvas_.height());
    for (std::uint32_t y = top; y < bottom; ++y)
        if (left < right)
            std::memset(canvas_.TopRow(y) + 4 * std::size_t{left}, 0, 4 * std::size_t{right - left});
}

bool GifCanvas::Draw(ByteSpan bytes, const GifAnimationInfo& info, std::size_t index)
{
    if (!canvas_.bits.data() || index >= info.frames.size())
        return false;
    // What the frame drawn before leaves behind.
    if (index == 0 || !drawn_) {
        Clear(0, 0, canvas_.width(), canvas_.height());
    } else {
        // The disposal is that of the frame actually drawn last, not necessarily index - 1.
        const GifFrameInfo& before = info.frames[*drawn_];
        if (before.disposal == GifDisposal::Background)
            Clear(before.left, before.top, before.width, before.height);
        else if (before.disposal == GifDisposal::Previous && previous_.bits.data())
            std::memcpy(canvas_.bits.data(), previous_.bits.data(), static_cast<std::size_t>(canvas_.bits.size()));
    }
    const GifFrameInfo& frame = info.frames[index];
    drawn_ = index;
    // The snapshot is taken after the last disposal and before this frame paints, so restoring it
    // removes only this frame.
    if (frame.disposal == GifDisposal::Previous) {
        if (!MakePicture(canvas_.width(), canvas_.height(), 32, 0, &previous_))
            return false;
        std::memcpy(previous_.bits.data(), canvas_.bits.data(), static_cast<std::size_t>(canvas_.bits.size()));
    }

    ByteSource source(bytes);
    // A missing data offset draws nothing and is not a failure.
    if (!source.Seek(frame.dataOffset))
        return true;
    const int codeSize = source.Next();
    const std::uint64_t count = std::uint64_t{frame.width} * frame.height;
    ImageSize size;
    // Ten data bytes left allow at most 327,680 + 4,096 indices; a header claiming more draws
    // nothing.
    if (codeSize < 1 || codeSize > kGifMaxInitialCodeSize || count == 0 ||
        count > source.remaining() * kMostIndicesPerDataByte + 4096 ||
        !CheckImageSize(frame.width, frame.height, 8, &size))
        return true;  // nothing to draw: the canvas stays as the disposal left it
    ZeroedBlock stream;
    // The slack covers the decoder's 16-byte copies past the last index.
    if (!stream.Allocate(static_cast<std::size_t>(count + kGifStreamSlack)))
        return false;
    GifLzwDecoder decoder(source, codeSize);
    // decoded may fall short of count; the rows it does not reach keep what the disposal left.
    const std::uint64_t decoded = decoder.Decode(stream.data(), count);

    const std::vector<RGB2> colors = FrameColors(bytes, info, frame);
    std::uint32_t row = 0;
    int pass = 0;
    // at walks the indices a row at a time; row is the image row, which for interlaced data
    // follows the passes: a height of 10 gives 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    for (std::uint64_t at = 0; at < decoded; at += frame.width) {
        const std::uint64_t y = std::uint64_t{frame.top} + row;
        if (y < canvas_.height()) {
            std::uint8_t* out = canvas_.TopRow(static_cast<std::uint32_t>(y));
            const std::uint64_t run = std::min<std::uint64_t>(frame.width, decoded - at);
            for (std::uint64_t i = 0; i < run; ++i) {
                const std::uint64_t x = std::uint64_t{frame.left} + i;
                const int value = stream.data()[at + i];
                // transparentIndex -1 never matches, since value is 0 to 255.
                if (x >= canvas_.width() || value == frame.transparentIndex)
                    continue;  // off the screen, or the canvas shows through
                const RGB2 colour = colors[static_cast<std::size_t>(value)];
                std::uint8_t* pixel = out + 4 * x;
                pixel[0] = colour.bBlue;
                pixel[1] = colour.bGreen;
                pixel[2] = colour.bRed;
                pixel[3] = 255;
            }
        }
        if (!frame.interlaced) {
            ++row;
        } else {
            row += kPassStep[pass];
            // A while, not an if: a short image skips passes whose first row lies past its height,
            // and after the fourth pass the frame is done.
            while (row >= frame.height) {
                if (++pass == 4)
                    return true;
                row = kPassStart[pass];
            }
        }
    }
    return true;
}

bool GifCanvas::Render(RGB2 neutral, Picture* out) const
{
    if (!MakePicture(canvas_.width(), canvas_.height(), 24, 0, out))
        return false;
    const std::uint8_t under[3] = {neutral.bBlue, neutral.bGreen, neutral.bRed};
    for (std::uint32_t y = 0; y < canvas_.height(); ++y) {
        const std::uint8_t* in = canvas_.TopRow(y);
        std::uint8_t* to = out->TopRow(y);
        for (std::uint32_t x = 0; x < canvas_.width(); ++x)
            for (int c = 0; c < 3; ++c)
                to[3 * std::size_t{x} + c] = in[4 * std::size_t{x} + 3] ? in[4 * std::size_t{x} + c] : under[c];
    }
    return true;
}

RGB2 GifCanvas::Pixel(std::uint32_t x, std::uint32_t y, std::uint8_t* alpha) const
{
    // x and y must lie on the canvas.
    const std::uint8_t* p = canvas_.TopRow(y) + 4 * std::size_t{x};
    *alpha = p[3];
    return RGB2{p[0], p[1], p[2], 0};
}
