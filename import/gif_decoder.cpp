// LZW decoding of GIF image data. The decoder hands out one colour index per
// call: the string of a code is pushed in reverse onto a stack and popped one
// index at a time, so no string buffer is ever built.
#include "import/gif_decoder.h"

namespace {

constexpr int kTableSize = 4096;
constexpr int kStackSize = 2 * kTableSize;

struct CodeReader {
    std::uint8_t buffer[kGifBlockBufferBytes];
    int currentBit = 0;
    int lastBit = 0;
    int keptBytes = 2;  // bytes of the last fill: the two before it are carried over
    bool done = false;
    bool zeroBlock = false;  // the last count byte read was a terminator
};

struct LzwState {
    int prefix[kTableSize];
    int suffix[kTableSize];
    int stack[kStackSize];
    int stackTop = 0;
    int initialCodeSize = 0;
    int codeSize = 0;
    int clearCode = 0;
    int endCode = 0;
    int nextFree = 0;
    int codeLimit = 0;
    int firstCode = 0;
    int oldCode = 0;
    bool fresh = false;
};

CodeReader reader;
LzwState lzw;

void ResetTables()
{
    for (int i = 0; i < kTableSize; ++i) {
        lzw.prefix[i] = 0;
        lzw.suffix[i] = i < lzw.clearCode ? i : 0;
    }
    lzw.codeSize = lzw.initialCodeSize + 1;
    lzw.codeLimit = 2 * lzw.clearCode;
    lzw.nextFree = lzw.clearCode + 2;
    lzw.stackTop = 0;
}

bool Push(int value)
{
    if (lzw.stackTop >= kStackSize)
        return false;
    lzw.stack[lzw.stackTop++] = value;
    return true;
}

// Skips what is left of the image data up to its terminator.
void SkipRemainingBlocks(std::FILE* stream)
{
    std::uint8_t scratch[kGifBlockBufferBytes];
    while (GifNextSubBlock(stream, scratch) > 0) {
    }
}

// Appends the next sub-block behind the last two bytes of the buffer, which
// hold the bits not yet used (fewer than a code), so codes straddle blocks.
void FillFromNextSubBlock(std::FILE* stream)
{
    reader.buffer[0] = reader.buffer[reader.keptBytes - 2];
    reader.buffer[1] = reader.buffer[reader.keptBytes - 1];
    int count = GifNextSubBlock(stream, reader.buffer + 2);
    if (count <= 0) {
        reader.done = true;
        count = 0;
    }
    reader.currentBit = reader.currentBit - reader.lastBit + 16;
    reader.lastBit = (2 + count) * 8;
    reader.keptBytes = 2 + count;
}

}  // namespace

int GifNextSubBlock(std::FILE* stream, std::uint8_t* buffer)
{
    const int count = std::getc(stream);
    if (count == EOF)
        return -1;
    reader.zeroBlock = count == 0;
    if (count == 0)
        return 0;
    if (std::fread(buffer, 1, static_cast<std::size_t>(count), stream) != static_cast<std::size_t>(count))
        return -1;
    return count;
}

int GifNextCode(std::FILE* stream, int codeSize, bool initialise)
{
    if (initialise) {
        reader.currentBit = 0;
        reader.lastBit = 0;
        reader.keptBytes = 2;
        reader.done = false;
        return 0;
    }
    if (reader.currentBit + codeSize >= reader.lastBit) {
        if (reader.done)
            return -1;  // ran off the end of the bits
        // Sub-blocks shorter than a code need more than one fill; each fill
        // reads a byte at least, or ends the data.
        do {
            FillFromNextSubBlock(stream);
        } while (reader.currentBit + codeSize > reader.lastBit && !reader.done);
        // A cut-off stream: the bits for one more whole code are not there.
        if (reader.currentBit + codeSize > reader.lastBit)
            return -1;
    }
    // A code of at most 12 bits spans at most three bytes, all inside the buffer.
    const int byte = reader.currentBit / 8;
    const std::uint32_t window = static_cast<std::uint32_t>(reader.buffer[byte]) |
                                 (static_cast<std::uint32_t>(reader.buffer[byte + 1]) << 8) |
                                 (static_cast<std::uint32_t>(reader.buffer[byte + 2]) << 16);
    const int code = static_cast<int>((window >> (reader.currentBit % 8)) & ((1u << codeSize) - 1));
    reader.currentBit += codeSize;
    return code;
}

int GifNextIndex(std::FILE* stream, bool initialise, int initialCodeSize)
{
    if (initialise) {
        lzw.initialCodeSize = initialCodeSize;
        lzw.clearCode = 1 << initialCodeSize;
        lzw.endCode = lzw.clearCode + 1;
        ResetTables();
        GifNextCode(stream, 0, true);
        lzw.fresh = true;
        return 0;
    }

    if (lzw.fresh) {
        lzw.fresh = false;
        int code;
        do {
            code = GifNextCode(stream, lzw.codeSize, false);
        } while (code == lzw.clearCode);
        lzw.firstCode = lzw.oldCode = code;
        return code;
    }

    if (lzw.stackTop > 0)
        return lzw.stack[--lzw.stackTop];

    for (;;) {
        int code = GifNextCode(stream, lzw.codeSize, false);
        if (code < 0)
            return code;
        if (code == lzw.clearCode) {
            ResetTables();
            code = GifNextCode(stream, lzw.codeSize, false);
            lzw.firstCode = lzw.oldCode = code;
            return code;
        }
        if (code == lzw.endCode) {
            if (!reader.zeroBlock)
                SkipRemainingBlocks(stream);
            return -2;
        }

        const int incoming = code;
        if (code >= lzw.nextFree) {
            if (lzw.oldCode < 0)
                return -1;
            // Not in the table yet: the old string followed by its own first index.
            if (!Push(lzw.firstCode))
                return -1;
            code = lzw.oldCode;
        }
        while (code >= lzw.clearCode) {
            if (!Push(lzw.suffix[code]))
                return -1;  // a chain longer than any real string
            if (lzw.prefix[code] == code)
                return -1;  // circular table entry
            code = lzw.prefix[code];
        }
        lzw.firstCode = lzw.suffix[code];
        if (!Push(lzw.firstCode))
            return -1;

        if (lzw.nextFree < kTableSize) {
            lzw.prefix[lzw.nextFree] = lzw.oldCode;
            lzw.suffix[lzw.nextFree] = lzw.firstCode;
            ++lzw.nextFree;
            if (lzw.nextFree >= lzw.codeLimit && lzw.codeLimit < kTableSize) {
                lzw.codeLimit *= 2;
                ++lzw.codeSize;
            }
        }
        lzw.oldCode = incoming;

        if (lzw.stackTop > 0)
            return lzw.stack[--lzw.stackTop];
    }
}

std::uint32_t GifNextIndices(std::FILE* stream, std::uint8_t* out, std::uint32_t count)
{
    std::uint32_t n = 0;
    while (n < count) {
        if (!lzw.fresh) {
            while (lzw.stackTop > 0 && n < count)
                out[n++] = static_cast<std::uint8_t>(lzw.stack[--lzw.stackTop]);
            if (n == count)
                break;
        }
        const int v = GifNextIndex(stream, false, 0);
        if (v < 0)
            break;
        out[n++] = static_cast<std::uint8_t>(v);
    }
    return n;
}
