// ZSoft PCX files of 1 bit in 1 to 4 planes, 2, 4 or 8 bits in one plane, or
// three planes of 8 bits (red, green, blue: true colour). The run-length data
// is decoded one scan line at a time (runs carry over from line to line) and
// each line is stored into the picture's row: 1-bit lines byte for byte
// (inverted when the header's two colours are black and white), 8-bit lines
// as they are, true-colour lines interleaved, the other forms as one colour
// index per pixel packed into a 4-bit row.
#include "import/pcx_reader.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "image/picture.h"
#include "import/decoders.h"
#include "import/two_colours.h"

namespace {

constexpr int kManufacturer = 10;
constexpr int kRunLengthEncoding = 1;
constexpr std::size_t kImageDataOffset = 128;
constexpr std::size_t kFieldsBytes = 70;  // the header up to the palette information word
constexpr int kPaletteSignature = 12;
constexpr std::size_t kBigPaletteBytes = 768;
// A run is two bytes of the file and writes at most 63 bytes.
constexpr std::uint64_t kLongestRun = 63;

struct PcxHeader {
    int bitsPerPixel = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    const std::uint8_t* palette = nullptr;  // 16 entries of red, green, blue
    int planes = 0;
    std::uint32_t bytesPerLine = 0;
    bool sizeRead = false;  // from here on a refusal names the format
};

// The header fields; empty, or the reason the file is refused.
std::string ReadHeader(ByteSpan bytes, PcxHeader& header)
{
    const std::uint8_t* b = bytes.data();
    const std::size_t size = bytes.size();
    if (size < 1)
        return "file ends inside the header";
    if (b[0] != kManufacturer)
        return "not a PCX file";
    // Byte 1, the version, is not used.
    if (size < 3)
        return "file ends inside the header";
    if (b[2] != kRunLengthEncoding)
        return "unknown encoding scheme";
    if (size < 12)
        return "file ends inside the header";
    header.bitsPerPixel = b[3];
    const std::uint32_t xMin = GetU16Le(b + 4);
    const std::uint32_t yMin = GetU16Le(b + 6);
    const std::uint32_t xMax = GetU16Le(b + 8);
    const std::uint32_t yMax = GetU16Le(b + 10);
    header.sizeRead = true;
    if (xMax < xMin || yMax < yMin)
        return "image has no pixels";
    header.width = xMax - xMin + 1;
    header.height = yMax - yMin + 1;
    // Resolution (12 to 15), reserved byte (64) and palette information (68) are not used.
    if (size < kFieldsBytes)
        return "file ends inside the header";
    header.palette = b + 16;
    header.planes = b[65];
    header.bytesPerLine = GetU16Le(b + 66);
    return {};
}

// Empty when the form can be shown, else the reason.
std::string CheckForm(const PcxHeader& header)
{
    const int b = header.bitsPerPixel;
    const int p = header.planes;
    if (b == 1 && p > 4)
        return "can't handle image with more than 4 planes";
    const bool trueColor = b == 8 && p == 3;
    if ((b != 1 && b != 2 && b != 4 && b != 8) || (b != 1 && p != 1 && !trueColor)) {
        char message[80];
        std::snprintf(message, sizeof message, "can't handle %d bits per pixel image with %d planes", b, p);
        return message;
    }
    if (p == 0)
        return "can't handle image with no planes";
    // A scan line must hold an index for every pixel of the width.
    const std::uint64_t indicesPerLine = std::uint64_t{8} * header.bytesPerLine / static_cast<std::uint64_t>(b);
    if (indicesPerLine < header.width)
        return "bytes per line too few for the image width";
    return {};
}

bool IsTrueColor(const PcxHeader& header)
{
    return header.bitsPerPixel == 8 && header.planes == 3;
}

RGB2 HeaderColor(const PcxHeader& header, int entry)
{
    const std::uint8_t* rgb = header.palette + 3 * entry;
    return RGB2{rgb[2], rgb[1], rgb[0], 0};
}

// A file of one plane of one bit: a set file bit takes the header's second
// colour. Black and white (white for a set bit), or both black as old
// writers leave an empty palette, is the usual sense.
TwoColourForm OneBitForm(const PcxHeader& header)
{
    const RGB2 bitZero = HeaderColor(header, 0);
    const RGB2 bitOne = HeaderColor(header, 1);
    if (bitZero == RGB2{} && bitOne == RGB2{})
        return TwoColourForm::SetBitWhite;
    return ClassifyTwoColours(bitZero, bitOne);
}

bool IsOneBit(const PcxHeader& header)
{
    return header.bitsPerPixel == 1 && header.planes == 1;
}

std::uint32_t DepthOf(const PcxHeader& header)
{
    if (IsTrueColor(header))
        return 24;
    if (header.bitsPerPixel == 8)
        return 8;
    if (IsOneBit(header) && OneBitForm(header) != TwoColourForm::OtherColours)
        return 1;
    return 4;
}

std::size_t ColorCountOf(const PcxHeader& header)
{
    if (IsTrueColor(header))
        return 0;
    if (header.bitsPerPixel == 8)
        return 256;
    if (header.bitsPerPixel == 1)
        return std::size_t{1} << header.planes;  // 2, 4, 8 or 16
    return 16;
}

// The run-length data as a sequence of scan lines. A run may cross the end
// of a plane or a line, never the end of the image.
class RunDecoder {
public:
    RunDecoder(ByteSource& source, std::uint64_t imageBytes) : source_(source), unclaimed_(imageBytes) {}

    // The next count decoded bytes into line; empty, or the reason of a refusal.
    std::string Fill(std::uint8_t* line, std::size_t count)
    {
        std::size_t i = std::min<std::size_t>(runLeft_, count);
        std::memset(line, runValue_, i);
        runLeft_ -= static_cast<unsigned>(i);

        const std::uint8_t* in = source_.all().data() + source_.position();
        const std::uint8_t* const end = source_.all().data() + source_.size();
        // Eight bytes at a time: the literals up to the first byte with bits 7
        // and 6 set (a run) are copied at once, then the run is written. Both
        // stores may write past what they add; the room of 16 bytes holds them.
        constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
        while (count - i >= 16 && end - in >= 16) {
            std::uint64_t word;
            std::memcpy(&word, in, 8);
            std::memcpy(line + i, &word, 8);
            if constexpr (std::endian::native == std::endian::big)
                word = __builtin_bswap64(word);  // the first byte in the low bits
            const std::uint64_t runStarts = word & (word << 1) & kHighBits;
            if (runStarts == 0) {
                in += 8;
                i += 8;
                unclaimed_ -= 8;  // literals never outrun the image: its rest holds this line
                continue;
            }
            const auto literals = static_cast<unsigned>(std::countr_zero(runStarts) >> 3);
            in += literals;
            i += literals;
            unclaimed_ -= literals;
            const unsigned length = in[0] & 0x3Fu;
            const std::uint8_t value = in[1];
            in += 2;
            if (length > unclaimed_) {
                source_.Seek(static_cast<std::size_t>(in - source_.all().data()));
                return RunPastImage(length);
            }
            unclaimed_ -= length;
            if (length <= 8) {
                const std::uint64_t repeated = value * 0x0101010101010101ull;
                std::memcpy(line + i, &repeated, 8);
                i += length;
            } else {
                const std::size_t n = std::min<std::size_t>(length, count - i);
                std::memset(line + i, value, n);
                i += n;
                runLeft_ = static_cast<unsigned>(length - n);
                runValue_ = value;
            }
        }
        source_.Seek(static_cast<std::size_t>(in - source_.all().data()));

        // Near the ends of the line and of the file: a byte at a time.
        while (i < count) {
            if (runLeft_ > 0) {
                const std::size_t n = std::min<std::size_t>(runLeft_, count - i);
                std::memset(line + i, runValue_, n);
                runLeft_ -= static_cast<unsigned>(n);
                i += n;
                continue;
            }
            const int c = source_.Next();
            if (c < 0)
                return "image data runs past the end of the file";
            if ((c & 0xC0) != 0xC0) {
                line[i++] = static_cast<std::uint8_t>(c);
                --unclaimed_;
                continue;
            }
            const unsigned runLength = static_cast<unsigned>(c) & 0x3F;
            const int value = source_.Next();
            if (value < 0)
                return "image data runs past the end of the file";
            if (runLength > unclaimed_)
                return RunPastImage(runLength);
            unclaimed_ -= runLength;
            runLeft_ = runLength;
            runValue_ = static_cast<std::uint8_t>(value);
        }
        return {};
    }

private:
    std::string RunPastImage(unsigned runLength) const
    {
        char message[96];
        std::snprintf(message, sizeof message, "repeat count spans end of image, count = %u, nbytes = %llu", runLength,
                      static_cast<unsigned long long>(unclaimed_));
        return message;
    }

    ByteSource& source_;
    std::uint64_t unclaimed_;  // image bytes no literal or run has claimed yet
    unsigned runLeft_ = 0;
    std::uint8_t runValue_ = 0;
};

// One plane of one bit: the bytes are the picture's, inverted when a file
// bit 1 is white; the bits past the width keep the row's preset set bits.
void StoreOneBitLine(const std::uint8_t* line, std::uint32_t width, bool inverted, std::uint8_t* row)
{
    const std::uint32_t whole = width / 8;
    std::memcpy(row, line, whole);
    if (const unsigned rest = width % 8; rest != 0) {
        const unsigned used = 0xFFu << (8 - rest) & 0xFFu;
        row[whole] = static_cast<std::uint8_t>((line[whole] & used) | (~used & 0xFFu));
    }
    if (inverted)
        InvertBits(row, width);
}

// Three planes of a line (red, green, blue, bytesPerLine bytes each) into
// the row's blue, green, red triples.
void StoreTrueColorLine(const std::uint8_t* line, std::uint32_t bytesPerLine, std::uint32_t width, std::uint8_t* row)
{
    const std::uint8_t* red = line;
    const std::uint8_t* green = line + bytesPerLine;
    const std::uint8_t* blue = line + 2 * std::size_t{bytesPerLine};
    for (std::uint32_t x = 0; x < width; ++x, row += 3) {
        row[0] = blue[x];
        row[1] = green[x];
        row[2] = red[x];
    }
}

// Packs the first width indices into a zeroed 4-bit row, even pixels in the high nibble.
void StoreFourBitLine(const std::uint8_t* indices, std::uint32_t width, std::uint8_t* row)
{
    for (std::uint32_t x = 0; x < width; ++x)
        row[x / 2] = static_cast<std::uint8_t>(row[x / 2] | (indices[x] << ((x % 2 == 0) ? 4 : 0)));
}

void FillColorTable(const PcxHeader& header, const std::uint8_t* bigPalette, std::vector<RGB2>& colors)
{
    if (colors.empty())
        return;  // true colour
    if (DepthOf(header) == 1) {
        // The program's own 1-bit table: a set bit is black.
        colors[0] = RGB2{255, 255, 255, 0};
        colors[1] = RGB2{0, 0, 0, 0};
        return;
    }
    // (Also the two colours of a 1-bit file that are not black and white, as 4-bit indices 0 and 1.)
    const std::uint8_t* palette = header.bitsPerPixel == 8 ? bigPalette : header.palette;
    for (std::size_t i = 0; i < colors.size(); ++i)
        colors[i] = RGB2{palette[3 * i + 2], palette[3 * i + 1], palette[3 * i], 0};
}

}  // namespace

void PcxUnpackIndices(std::uint8_t* indices, const std::uint8_t* line, std::uint32_t bytesPerLine, int bitsPerPixel)
{
    const int perByte = 8 / bitsPerPixel;
    const unsigned mask = (1u << bitsPerPixel) - 1;
    for (std::uint32_t i = 0; i < bytesPerLine; ++i) {
        const unsigned byte = line[i];
        for (int field = perByte - 1; field >= 0; --field)
            *indices++ = static_cast<std::uint8_t>((byte >> (field * bitsPerPixel)) & mask);
    }
}

void PcxPlanesToIndices(std::uint8_t* indices, const std::uint8_t* line, std::uint32_t bytesPerLine, int planes)
{
    std::memset(indices, 0, std::size_t{8} * bytesPerLine);
    for (int plane = 0; plane < planes; ++plane) {
        const std::uint8_t* bytes = line + std::size_t{bytesPerLine} * plane;
        const auto bit = static_cast<std::uint8_t>(1u << plane);
        for (std::uint32_t i = 0; i < bytesPerLine; ++i) {
            for (int b = 0; b < 8; ++b) {
                if (bytes[i] & (0x80u >> b))
                    indices[8 * i + b] = static_cast<std::uint8_t>(indices[8 * i + b] | bit);
            }
        }
    }
}

namespace {

DecodeResult DecodeBody(ByteSpan bytes, const PcxHeader& header)
{
    if (std::string reason = CheckForm(header); !reason.empty())
        return Refuse(std::move(reason));
    const std::uint32_t depth = DepthOf(header);

    const std::uint64_t lineBytes = std::uint64_t{header.bytesPerLine} * static_cast<std::uint64_t>(header.planes);
    const std::uint64_t imageBytes = lineBytes * header.height;
    ImageSize size;
    if (!CheckImageSize(header.width, header.height, depth, &size) || imageBytes > ImageByteLimit())
        return Refuse("image too large");
    // The run-length data cannot expand beyond 63 bytes for every two bytes of the file.
    const std::uint64_t dataBytes = bytes.size() > kImageDataOffset ? bytes.size() - kImageDataOffset : 0;
    if (imageBytes > (dataBytes / 2) * kLongestRun + dataBytes % 2)
        return Refuse("image data runs past the end of the file");

    Picture picture;
    if (!MakePicture(header.width, header.height, depth, ColorCountOf(header), &picture))
        return Refuse("out of memory");
    if (depth == 1)
        std::memset(picture.bits.data(), 0xFF, picture.bits.size());
    // One decoded scan line, and its indices for the forms packed into 4 bits;
    // the check above ties both to the file's size.
    const bool packsIndices = depth == 4;
    const std::uint64_t indexCount = header.planes == 1 ? std::uint64_t{8} * header.bytesPerLine / header.bitsPerPixel
                                                        : std::uint64_t{8} * header.bytesPerLine;
    std::unique_ptr<std::uint8_t[]> line(new (std::nothrow) std::uint8_t[lineBytes]);
    std::unique_ptr<std::uint8_t[]> indices(packsIndices ? new (std::nothrow) std::uint8_t[indexCount] : nullptr);
    if (!line || (packsIndices && !indices))
        return Refuse("out of memory");

    ByteSource source(bytes);
    source.Seek(kImageDataOffset);
    RunDecoder runs(source, imageBytes);
    for (std::uint32_t y = 0; y < header.height; ++y) {
        if (std::string reason = runs.Fill(line.get(), lineBytes); !reason.empty())
            return Refuse(std::move(reason));
        std::uint8_t* row = picture.TopRow(y);
        if (depth == 1) {
            StoreOneBitLine(line.get(), header.width, OneBitForm(header) == TwoColourForm::SetBitWhite, row);
        } else if (depth == 8) {
            std::memcpy(row, line.get(), header.width);
        } else if (depth == 24) {
            StoreTrueColorLine(line.get(), header.bytesPerLine, header.width, row);
        } else {
            if (header.planes == 1)
                PcxUnpackIndices(indices.get(), line.get(), header.bytesPerLine, header.bitsPerPixel);
            else
                PcxPlanesToIndices(indices.get(), line.get(), header.bytesPerLine, header.planes);
            StoreFourBitLine(indices.get(), header.width, row);
        }
    }

    // Eight-bit images carry their 256 colours right behind the image data.
    const std::uint8_t* bigPalette = nullptr;
    if (depth == 8) {
        const int signature = source.Next();
        if (signature < 0)
            return Refuse("file ends before the 256-colour palette");
        if (signature != kPaletteSignature)
            return Refuse("bad color map signature");
        bigPalette = source.Take(kBigPaletteBytes);
        if (!bigPalette)
            return Refuse("file ends inside the 256-colour palette");
    }
    FillColorTable(header, bigPalette, picture.colors);
    return Decoded(std::move(picture), "PCX");
}

}  // namespace

DecodeResult DecodePcx(ByteSpan bytes)
{
    PcxHeader header;
    const std::string reason = ReadHeader(bytes, header);
    if (!reason.empty() && !header.sizeRead)
        return Refuse(reason);
    DecodeResult result = reason.empty() ? DecodeBody(bytes, header) : Refuse(reason);
    if (!result.ok())
        result.formatName = "PCX";
    return result;
}
