// The GIF image-data decoder: sub-blocks, variable-length codes and LZW, as
// one object per image over the file's bytes. The image's indices are decoded
// into one stream; while the data is regular, the string of every entry is a
// stretch of the stream already decoded, so a code's string is copied from
// there whole. Irregular data (codes past the table, a first code that is no
// root) is walked back through the table, each step checked.
#pragma once

#include <cstddef>
#include <cstdint>

#include "import/byte_source.h"

// Largest initial code size whose clear and end codes still fit the 4096-entry tables.
inline constexpr int kGifMaxInitialCodeSize = 11;

// Bytes the stream needs past its last index: strings are copied sixteen
// bytes at a time and may write that far past their end.
inline constexpr std::size_t kGifStreamSlack = 16;

class GifLzwDecoder {
public:
    // source stands at the first sub-block of the image data; initialCodeSize
    // is 1 to kGifMaxInitialCodeSize. The decoder reads source as it goes.
    GifLzwDecoder(ByteSource& source, int initialCodeSize);
    GifLzwDecoder(const GifLzwDecoder&) = delete;
    GifLzwDecoder& operator=(const GifLzwDecoder&) = delete;

    // The image's count colour indices into stream, each kept to its low 8
    // bits; stream holds count + kGifStreamSlack bytes, and what lies past the
    // indices returned is undefined. Fewer when the image data ends: at the
    // end code, when the sub-blocks or the file end, or at a corrupt code.
    // One call per decoder.
    std::uint64_t Decode(std::uint8_t* stream, std::uint64_t count);

private:
    static constexpr int kTableSize = 4096;
    // No real string is longer than the table; a corrupt chain stops here.
    static constexpr int kStringRoom = 2 * kTableSize;
    // One sub-block behind the two bytes carried over from the last one.
    static constexpr int kBlockBufferBytes = 280;

    int NextSubBlock(std::uint8_t* buffer);
    void FillFromNextSubBlock();
    bool Refill(int bits);
    int NextCode();
    void ResetTable();
    void FinishString(int code);
    int DecodeNextCode(std::uint8_t* out, std::uint32_t room);
    int StartString(int code, std::uint8_t* out);
    int StageString(int code);
    int End();

    ByteSource& source_;

    // Code reader: the bits of the current sub-block, the two bytes before it first.
    std::uint8_t buffer_[kBlockBufferBytes] = {};
    int currentBit_ = 0;
    int lastBit_ = 0;
    int keptBytes_ = 2;  // bytes of the last fill: its last two are carried over
    bool done_ = false;

    // LZW table. Only the low 8 bits of an index reach the picture, so that is
    // all a suffix keeps. While the stream is regular (every code at most the
    // next free entry, every code after a clear code a root) each entry's
    // prefix is an earlier entry and length_ is the length of its string.
    std::uint16_t prefix_[kTableSize];
    std::uint8_t suffix_[kTableSize];
    std::uint16_t length_[kTableSize];
    // Where each entry's string lies in the stream (regular data only).
    std::uint32_t start_[kTableSize];
    bool regular_ = true;
    int initialCodeSize_;
    int codeSize_ = 0;
    int clearCode_;
    int endCode_;
    int nextFree_ = 0;
    int codeLimit_ = 0;
    int firstCode_ = 0;
    int oldCode_ = 0;
    bool fresh_ = true;
    bool ended_ = false;

    std::uint8_t* stream_ = nullptr;
    std::uint32_t codeStart_ = 0;  // stream offset of the current code's string
    std::uint32_t oldStart_ = 0;   // and of the old code's

    // The indices of the last code not handed out yet: string_[stringAt_] onwards.
    std::uint8_t string_[kStringRoom];
    int stringAt_ = kStringRoom;
};
