#include "import/gif_decoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

GifLzwDecoder::GifLzwDecoder(ByteSource& source, int initialCodeSize)
    : source_(source), initialCodeSize_(initialCodeSize), clearCode_(1 << initialCodeSize),
      endCode_((1 << initialCodeSize) + 1)
{
    ResetTable();
}

void GifLzwDecoder::ResetTable()
{
    // Entries from the clear code on read as 0: a corrupt code may reach one
    // before it is defined.
    std::memset(prefix_, 0, sizeof prefix_);
    std::memset(suffix_, 0, sizeof suffix_);
    std::memset(length_, 0, sizeof length_);
    for (int i = 0; i < clearCode_; ++i) {
        suffix_[i] = static_cast<std::uint8_t>(i);
        length_[i] = 1;
    }
    codeSize_ = initialCodeSize_ + 1;
    codeLimit_ = 2 * clearCode_;
    nextFree_ = clearCode_ + 2;
    regular_ = true;
}

// One sub-block into buffer: its count, 0 at a terminator, -1 when the count
// byte or the data is missing (the rest of the file is then used up).
int GifLzwDecoder::NextSubBlock(std::uint8_t* buffer)
{
    const int count = source_.Next();
    if (count <= 0)
        return count;
    const std::uint8_t* data = source_.Take(static_cast<std::size_t>(count));
    if (!data) {
        source_.Seek(source_.size());
        return -1;
    }
    std::memcpy(buffer, data, static_cast<std::size_t>(count));
    return count;
}

// Appends the next sub-block behind the last two bytes of the buffer, which
// hold the bits not yet used (fewer than a code), so codes straddle blocks.
void GifLzwDecoder::FillFromNextSubBlock()
{
    buffer_[0] = buffer_[keptBytes_ - 2];
    buffer_[1] = buffer_[keptBytes_ - 1];
    int count = NextSubBlock(buffer_ + 2);
    if (count <= 0) {
        done_ = true;
        count = 0;
    }
    currentBit_ = currentBit_ - lastBit_ + 16;
    lastBit_ = (2 + count) * 8;
    keptBytes_ = 2 + count;
}

// Fills the buffer until it holds bits more bits; false when the data ends first.
bool GifLzwDecoder::Refill(int bits)
{
    if (done_)
        return false;
    // Sub-blocks shorter than a code need more than one fill; each fill
    // reads a byte at least, or ends the data.
    do {
        FillFromNextSubBlock();
    } while (currentBit_ + bits > lastBit_ && !done_);
    return currentBit_ + bits <= lastBit_;  // else cut off inside a code
}

// The next code of codeSize_ bits, least significant bit first; -1 when the
// data has ended. The buffer is refilled as soon as the next code would
// reach its last bit.
inline int GifLzwDecoder::NextCode()
{
    const int bits = codeSize_;
    if (currentBit_ + bits >= lastBit_ && !Refill(bits))
        return -1;
    // A code of at most 12 bits spans at most three bytes, all inside the buffer.
    const int byte = currentBit_ / 8;
    const std::uint32_t window = static_cast<std::uint32_t>(buffer_[byte]) |
                                 (static_cast<std::uint32_t>(buffer_[byte + 1]) << 8) |
                                 (static_cast<std::uint32_t>(buffer_[byte + 2]) << 16);
    const int code = static_cast<int>((window >> (currentBit_ % 8)) & ((1u << bits) - 1));
    currentBit_ += bits;
    return code;
}

int GifLzwDecoder::End()
{
    ended_ = true;
    stringAt_ = kStringRoom;
    return -1;
}

// After the string of code: the old string followed by the first index of
// this one becomes the next free entry (the codes widen when the entries
// reach their limit), and code becomes the old code.
inline void GifLzwDecoder::FinishString(int code)
{
    const int old = oldCode_;
    oldCode_ = code;
    const std::uint32_t oldStart = oldStart_;
    oldStart_ = codeStart_;
    if (nextFree_ >= kTableSize)
        return;  // full: the table stays as it is until the next clear code
    // The old string and the first index of this one, which follows it in the stream.
    start_[nextFree_] = oldStart;
    prefix_[nextFree_] = static_cast<std::uint16_t>(old);
    suffix_[nextFree_] = static_cast<std::uint8_t>(firstCode_);
    length_[nextFree_] = static_cast<std::uint16_t>(length_[old] + 1);
    ++nextFree_;
    if (nextFree_ >= codeLimit_ && codeLimit_ < kTableSize) {
        codeLimit_ *= 2;
        ++codeSize_;
    }
}

// The first code of the data or after a clear code: handed out as it is,
// without a look at the table.
int GifLzwDecoder::StartString(int code, std::uint8_t* out)
{
    if (code < 0)
        return End();
    if (code >= clearCode_)
        regular_ = false;  // not a root: later strings may run through undefined entries
    firstCode_ = oldCode_ = code;
    oldStart_ = codeStart_;
    out[0] = static_cast<std::uint8_t>(code);
    return 1;
}

// Walks the string of code back into string_, each step checked: the table
// of an irregular stream may hold chains longer than any string, or loops.
int GifLzwDecoder::StageString(int code)
{
    const int incoming = code;
    int at = kStringRoom;
    if (code >= nextFree_) {
        if (oldCode_ < 0)
            return End();
        // Not in the table yet: the old string followed by its own first index.
        string_[--at] = static_cast<std::uint8_t>(firstCode_);
        code = oldCode_;
    }
    while (code >= clearCode_) {
        if (at == 0)
            return End();  // a chain longer than any real string
        string_[--at] = suffix_[code];
        if (prefix_[code] == code)
            return End();  // circular table entry
        code = prefix_[code];
    }
    if (at == 0)
        return End();
    firstCode_ = suffix_[code];
    string_[--at] = static_cast<std::uint8_t>(firstCode_);
    FinishString(incoming);
    stringAt_ = at;
    return 0;
}

// Decodes the next code: its string goes straight to out when it is known to
// fit the room there, else to string_. How many indices went to out; -1
// when the data has ended.
int GifLzwDecoder::DecodeNextCode(std::uint8_t* out, std::uint32_t room)
{
    codeStart_ = static_cast<std::uint32_t>(out - stream_);
    if (fresh_) {
        fresh_ = false;
        int code;
        do {
            code = NextCode();
        } while (code == clearCode_);
        return StartString(code, out);
    }

    const int code = NextCode();
    if (code < 0 || code == endCode_)
        return End();
    if (code == clearCode_) {
        ResetTable();
        return StartString(NextCode(), out);
    }
    if (code > nextFree_)
        regular_ = false;
    if (regular_) {
        const bool known = code < nextFree_;
        const std::uint32_t length = known ? length_[code] : length_[oldCode_] + 1u;
        if (length <= room) {
            if (code < clearCode_) {
                firstCode_ = suffix_[code];  // a root
                out[0] = static_cast<std::uint8_t>(firstCode_);
            } else {
                // A known entry lies where it was decoded; a code not in the
                // table yet is the old string, just decoded, and its own first index.
                const std::uint8_t* from = stream_ + (known ? start_[code] : oldStart_);
                const std::uint32_t copied = known ? length : length - 1;
                firstCode_ = from[0];
                // Sixteen bytes at a time, each loaded before it is stored: the
                // string ends before out, so the bytes a chunk reads past the
                // string are only ever written past the copy.
                for (std::uint32_t i = 0; i < copied; i += 16) {
                    std::uint8_t chunk[16];
                    std::memcpy(chunk, from + i, 16);
                    std::memcpy(out + i, chunk, 16);
                }
                if (!known)
                    out[length - 1] = static_cast<std::uint8_t>(firstCode_);
            }
            FinishString(code);
            return static_cast<int>(length);
        }
    }
    return StageString(code);
}

std::uint64_t GifLzwDecoder::Decode(std::uint8_t* stream, std::uint64_t count)
{
    stream_ = stream;
    std::uint64_t n = 0;
    while (n < count) {
        if (stringAt_ < kStringRoom) {
            // The rest of a string that did not fit the room left.
            const std::uint64_t take = std::min<std::uint64_t>(kStringRoom - stringAt_, count - n);
            std::memcpy(stream + n, string_ + stringAt_, take);
            stringAt_ += static_cast<int>(take);
            n += take;
            continue;
        }
        if (ended_)
            break;
        const auto room = static_cast<std::uint32_t>(std::min<std::uint64_t>(count - n, UINT32_MAX));
        const int written = DecodeNextCode(stream + n, room);
        if (written < 0)
            break;
        n += static_cast<std::uint32_t>(written);
    }
    return n;
}
