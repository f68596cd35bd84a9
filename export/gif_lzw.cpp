#include "export/gif_lzw.h"

#include "export/safe_output.h"

#include <cstring>

GifLzwEncoder::GifLzwEncoder(SafeOutput& out, int codeSize, bool directTable)
    : out_(out), initBits_(codeSize + 1), nBits_(codeSize + 1), maxCode_((1 << (codeSize + 1)) - 1),
      clearCode_(1 << codeSize), eofCode_((1 << codeSize) + 1), freeEnt_((1 << codeSize) + 2),
      direct_(directTable && codeSize <= kDirectSymbolBits)
{
}

void GifLzwEncoder::ClearTable()
{
    for (std::int32_t& key : key_)
        key = -1;
    if (direct_)
        std::memset(directCode_, 0, sizeof directCode_);
}

// The hash slot a failed probe for ent followed by c stops at: the primary
// slot when it is empty, else the first slot of the secondary probe that is
// empty or holds key 0.
int GifLzwEncoder::FreeSlot(int ent, int c) const
{
    int i = (c << kProbeShift) ^ ent;
    if (key_[i] >= 0) {
        const int disp = i == 0 ? 1 : kTableSize - i;
        do {
            i -= disp;
            if (i < 0)
                i += kTableSize;
        } while (key_[i] > 0);
    }
    return i;
}

// The string ent followed by c gets the next free code, in hash slot slot.
void GifLzwEncoder::AddString(int ent, int c, int slot)
{
    if (direct_ && key_[slot] == 0)
        directCode_[0] = 0;  // the string (0, 0) is overwritten
    code_[slot] = static_cast<std::uint16_t>(freeEnt_);
    key_[slot] = (static_cast<std::int32_t>(c) << kMaxBits) + ent;
    if (direct_)
        directCode_[(ent << kDirectSymbolBits) | c] = static_cast<std::uint16_t>(freeEnt_);
    ++freeEnt_;
}

void GifLzwEncoder::Encode(const std::uint8_t* indices, std::size_t count)
{
    std::size_t n = 0;
    if (!started_) {
        if (count == 0)
            return;
        started_ = true;
        ent_ = indices[n++];
        ClearTable();
        Output(clearCode_);
    }
    if (direct_)
        EncodeIndices<true>(indices + n, count - n);
    else
        EncodeIndices<false>(indices + n, count - n);
}

template <bool Direct>
void GifLzwEncoder::EncodeIndices(const std::uint8_t* indices, std::size_t count)
{
    int ent = ent_;
    for (std::size_t n = 0; n < count; ++n) {
        const int c = indices[n];
        int slot;  // where a string not found goes
        if constexpr (Direct) {
            const int next = directCode_[(ent << kDirectSymbolBits) | (c & ((1 << kDirectSymbolBits) - 1))];
            if (next != 0) {
                ent = next;
                continue;
            }
            slot = FreeSlot(ent, c);
        } else {
            const std::int32_t fcode = (static_cast<std::int32_t>(c) << kMaxBits) + ent;
            int i = (c << kProbeShift) ^ ent;
            if (key_[i] == fcode) {
                ent = code_[i];
                continue;
            }
            if (key_[i] >= 0) {
                // Secondary probe: steps of 5003 - i, wrapping; a slot holding 0
                // or an empty slot ends the search. The table is never full, so
                // an empty slot is always reached.
                const int disp = i == 0 ? 1 : kTableSize - i;
                bool found = false;
                for (;;) {
                    i -= disp;
                    if (i < 0)
                        i += kTableSize;
                    if (key_[i] == fcode) {
                        found = true;
                        break;
                    }
                    if (key_[i] <= 0)
                        break;
                }
                if (found) {
                    ent = code_[i];
                    continue;
                }
            }
            slot = i;
        }
        Output(ent);
        if (freeEnt_ < kCodeLimit) {
            AddString(ent, c, slot);
        } else {
            ClearTable();
            freeEnt_ = clearCode_ + 2;
            clearFlag_ = true;
            Output(clearCode_);
        }
        ent = c;
    }
    ent_ = ent;
}

void GifLzwEncoder::Finish()
{
    if (started_)
        Output(ent_);
    Output(eofCode_);
}

void GifLzwEncoder::Output(int code)
{
    accumulator_ &= (std::uint32_t{1} << bitCount_) - 1;
    if (bitCount_ > 0)
        accumulator_ |= static_cast<std::uint32_t>(code) << bitCount_;
    else
        accumulator_ = static_cast<std::uint32_t>(code);
    bitCount_ += nBits_;
    while (bitCount_ >= 8) {
        PutPacketByte(static_cast<std::uint8_t>(accumulator_));
        accumulator_ >>= 8;
        bitCount_ -= 8;
    }

    // The width changes after the code just sent: a clear code goes out at the old width.
    if (freeEnt_ > maxCode_ || clearFlag_) {
        if (clearFlag_) {
            nBits_ = initBits_;
            maxCode_ = (1 << nBits_) - 1;
            clearFlag_ = false;
        } else {
            ++nBits_;
            maxCode_ = nBits_ == kMaxBits ? kCodeLimit : (1 << nBits_) - 1;
        }
    }

    if (code == eofCode_) {
        while (bitCount_ > 0) {
            PutPacketByte(static_cast<std::uint8_t>(accumulator_));
            accumulator_ >>= 8;
            bitCount_ -= 8;
        }
        FlushPacket();
    }
}

void GifLzwEncoder::FlushPacket()
{
    if (packetFill_ == 0)
        return;
    out_.Put(static_cast<std::uint8_t>(packetFill_));
    out_.Write(packet_, static_cast<std::size_t>(packetFill_));
    packetFill_ = 0;
}
