// LZW compression of GIF image data: variable-width codes up to 12 bits, a
// 5003-slot hash table with a secondary probe to find strings, a clear code
// whenever all 4096 codes are taken, and the output cut into data sub-blocks
// of 254 bytes and a shorter last one.
//
// Images of at most four colours (code size 2) also keep every string in a
// direct table of 4096 × 4 entries, found with one lookup instead of a probe
// sequence. The hash table is still kept, because it decides the output in
// one corner: a probe that stops at the slot of the string (0, 0), whose key
// is 0, overwrites that string, which is then no longer found and is added
// again. The direct table follows it there, so both give the same codes.
#pragma once

#include <cstddef>
#include <cstdint>

class SafeOutput;

class GifLzwEncoder {
public:
    // codeSize is the minimum code size written to the file (2 to 8).
    // directTable false keeps a code size of 2 on the hash table alone (the
    // tests compare the two).
    GifLzwEncoder(SafeOutput& out, int codeSize, bool directTable = true);

    // The pixel indices in order, each below 2^codeSize; the first call must
    // give at least one.
    void Encode(const std::uint8_t* indices, std::size_t count);
    // Ends the data: the last string, the end code and the last sub-block.
    void Finish();

private:
    static constexpr int kTableSize = 5003;
    static constexpr int kMaxBits = 12;
    static constexpr int kCodeLimit = 1 << kMaxBits;  // no code 4096 is ever assigned
    static constexpr int kProbeShift = 4;
    static constexpr int kPacketBytes = 254;

    static constexpr int kDirectSymbolBits = 2;

    template <bool Direct>
    void EncodeIndices(const std::uint8_t* indices, std::size_t count);
    int FreeSlot(int ent, int c) const;
    void AddString(int ent, int c, int slot);
    void ClearTable();
    void Output(int code);
    void PutPacketByte(std::uint8_t byte)
    {
        packet_[packetFill_++] = byte;
        if (packetFill_ >= kPacketBytes)
            FlushPacket();
    }
    void FlushPacket();

    SafeOutput& out_;
    int initBits_;
    int nBits_;
    int maxCode_;
    int clearCode_;
    int eofCode_;
    int freeEnt_;
    bool clearFlag_ = false;
    bool started_ = false;
    int ent_ = 0;

    std::int32_t key_[kTableSize];
    std::uint16_t code_[kTableSize];
    bool direct_;
    std::uint16_t directCode_[kCodeLimit << kDirectSymbolBits];  // 0: not in the table

    std::uint32_t accumulator_ = 0;
    int bitCount_ = 0;
    std::uint8_t packet_[256];
    int packetFill_ = 0;
};
