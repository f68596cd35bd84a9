// Run-length encoding of one PCX plane line: runs of up to 63 equal bytes as
// a count byte (0xC0 | count) and the byte; a single byte below 0xC0 as itself.
// A run never continues into the next line.
#pragma once

#include <cstdint>

inline constexpr int kPcxMaxRun = 63;

template <class Sink>
void PcxEndRun(Sink& out, std::uint8_t byte, int count)
{
    if (count > 1 || (byte & 0xC0) == 0xC0)
        out.Put(static_cast<std::uint8_t>(0xC0 | count));
    out.Put(byte);
}

// size is at least 1.
template <class Sink>
void EncodePcxLine(Sink& out, const std::uint8_t* line, std::uint32_t size)
{
    std::uint8_t run = line[0];
    int count = 1;
    for (std::uint32_t i = 1; i < size; ++i) {
        if (line[i] == run && count < kPcxMaxRun) {
            ++count;
        } else {
            PcxEndRun(out, run, count);
            run = line[i];
            count = 1;
        }
    }
    PcxEndRun(out, run, count);
}
