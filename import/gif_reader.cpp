// GIF 87a and 89a files. The blocks are walked up to the first image (or the
// image asked for), which becomes an 8-bit picture with a 256-entry colour
// table; whatever follows it cannot change the result and is not read.
#include <algorithm>
#include <cstring>
#include <string>

#include "image/picture.h"
#include "image/zeroed_block.h"
#include "import/decoders.h"
#include "import/gif_blocks.h"
#include "import/gif_decoder.h"

namespace {

using namespace gif;

// Colours a file does not give are black.
struct GifColorMap {
    std::uint8_t red[256] = {};
    std::uint8_t green[256] = {};
    std::uint8_t blue[256] = {};
};

// Reads count entries of red, green, blue; entries the file lacks stay
// black, and a table cut short uses up the rest of the file.
void ReadColorTable(ByteSource& source, std::size_t count, GifColorMap& map)
{
    const std::size_t whole = std::min(count, source.remaining() / 3);
    const std::uint8_t* entries = source.Take(3 * whole);
    for (std::size_t i = 0; i < whole; ++i) {
        map.red[i] = entries[3 * i];
        map.green[i] = entries[3 * i + 1];
        map.blue[i] = entries[3 * i + 2];
    }
    if (whole < count)
        source.Seek(source.size());
}

// Skips sub-blocks up to the terminator; a block cut short uses up the file.
void SkipSubBlocks(ByteSource& source)
{
    for (;;) {
        const int count = source.Next();
        if (count <= 0)
            return;
        if (!source.Skip(static_cast<std::uint64_t>(count))) {
            source.Seek(source.size());
            return;
        }
    }
}

// Decodes the image's indices as one stream and hands them to the rows in
// file order (the four passes when interlaced) until the image is complete
// or the data ends; rows never reached stay index 0. False when memory is short.
bool FillRows(GifLzwDecoder& decoder, Picture& picture, bool interlaced)
{
    const std::uint32_t width = picture.width();
    const std::uint32_t height = picture.height();
    const std::uint64_t count = std::uint64_t{width} * height;
    ZeroedBlock stream;
    if (!stream.Allocate(static_cast<std::size_t>(count + kGifStreamSlack)))
        return false;
    const std::uint64_t decoded = decoder.Decode(stream.data(), count);
    std::uint32_t y = 0;
    int pass = 0;
    for (std::uint64_t at = 0; at < decoded; at += width) {
        std::memcpy(picture.TopRow(y), stream.data() + at, std::min<std::uint64_t>(width, decoded - at));
        if (!interlaced) {
            ++y;
        } else {
            y += kPassStep[pass];
            while (y >= height) {
                if (++pass == 4)
                    return true;
                y = kPassStart[pass];
            }
        }
    }
    return true;
}

// The image whose separator has just been read.
DecodeResult DecodeImage(ByteSource& source, const GifColorMap& globalMap, const std::string& formatName)
{
    const std::uint8_t* descriptor = source.Take(kDescriptorBytes);
    if (!descriptor)
        return Refuse("file ends inside the image descriptor");
    // Left and top (bytes 0 to 3) place the image on the screen; they are not used.
    const std::uint32_t width = GetU16Le(descriptor + 4);
    const std::uint32_t height = GetU16Le(descriptor + 6);
    const std::uint8_t flags = descriptor[8];
    const bool hasLocalTable = (flags & 0x80) != 0;
    const bool interlaced = (flags & 0x40) != 0;
    GifColorMap localMap;
    if (hasLocalTable)
        ReadColorTable(source, std::size_t{2} << (flags & 7), localMap);
    const GifColorMap& map = hasLocalTable ? localMap : globalMap;

    const int codeSize = source.Next();
    if (codeSize < 0)
        return Refuse("file ends before the image data");
    if (codeSize > kGifMaxInitialCodeSize)
        return Refuse("LZW code size above 11");  // its clear code would lie outside the tables
    if (width == 0 || height == 0)
        return Refuse("image has no pixels");
    if (std::uint64_t{width} * height > source.remaining() * kMostIndicesPerDataByte + 4096)
        return Refuse("LZW data too short for the image size");
    ImageSize size;
    if (!CheckImageSize(width, height, 8, &size))
        return Refuse("image too large");
    Picture picture;
    if (!MakePicture(width, height, 8, 256, &picture))
        return Refuse("out of memory");
    for (int i = 0; i < 256; ++i)
        picture.colors[i] = RGB2{map.blue[i], map.green[i], map.red[i], 0};

    GifLzwDecoder decoder(source, codeSize);
    if (!FillRows(decoder, picture, interlaced))
        return Refuse("out of memory");
    return Decoded(std::move(picture), formatName);
}

// Passes over the image whose separator has just been read: descriptor,
// local colour table and image data. False when the file ends inside it.
bool SkipImage(ByteSource& source)
{
    const std::uint8_t* descriptor = source.Take(kDescriptorBytes);
    if (!descriptor)
        return false;
    const std::uint8_t flags = descriptor[8];
    if ((flags & 0x80) && !source.Skip(std::uint64_t{3} * (std::size_t{2} << (flags & 7))))
        return false;
    if (source.Next() < 0)  // the initial code size
        return false;
    SkipSubBlocks(source);
    return true;
}

// The walk from the screen descriptor up to the image with this index.
DecodeResult DecodeBlocks(ByteSpan bytes, const std::string& formatName, std::size_t index)
{
    ByteSource source(bytes);
    if (!source.Skip(kHeaderBytes))
        return Refuse("file ends inside the screen descriptor");
    const std::uint8_t* screen = source.Take(kScreenBytes);
    if (!screen)
        return Refuse("file ends inside the screen descriptor");

    GifColorMap globalMap;
    if (screen[4] & 0x80)
        ReadColorTable(source, std::size_t{2} << (screen[4] & 7), globalMap);

    std::size_t passed = 0;  // images before the one asked for
    for (;;) {
        const int introducer = source.Next();
        if (introducer < 0 || introducer == kTrailer)
            return passed == 0 ? Refuse("no image in the file") : Refuse(PagePastTheEnd(index, passed));
        if (introducer == kExtensionIntroducer) {
            // Graphic control, comment, plain text, application and unknown labels alike.
            if (source.Next() < 0)
                return passed == 0 ? Refuse("no image in the file") : Refuse(PagePastTheEnd(index, passed));
            SkipSubBlocks(source);
        } else if (introducer == kImageSeparator) {
            if (passed == index)
                return DecodeImage(source, globalMap, formatName);
            if (!SkipImage(source))
                return Refuse(PagePastTheEnd(index, passed + 1));
            ++passed;
        }
        // Any other byte between blocks is passed over.
    }
}

}  // namespace

DecodeResult DecodeGif(ByteSpan bytes)
{
    return DecodeGifFrame(bytes, 0);
}

DecodeResult DecodeGifFrame(ByteSpan bytes, std::size_t index)
{
    // The signature was seen by detection; only the version matters here,
    // and a refusal still names it.
    const bool is87a = bytes.size() >= kHeaderBytes && std::memcmp(bytes.data() + 3, "87a", 3) == 0;
    const std::string formatName = is87a ? "GIF 87a" : "GIF 89a";
    DecodeResult result = DecodeBlocks(bytes, formatName, index);
    if (!result.ok())
        result.formatName = formatName;
    return result;
}
