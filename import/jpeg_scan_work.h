// The work a JPEG file's scans ask of the decoder, counted from its markers
// before anything is decoded. Each scan is a pass over the 8 × 8 blocks of
// the components it names, so a progressive file of a few hundred kilobytes
// (a large frame, one DC scan and hundreds of copies of an empty AC scan) can
// ask for minutes of work that no photograph needs.
#pragma once

#include <cstdint>

#include "import/byte_source.h"

struct JpegScanWork {
    std::uint32_t scans = 0;
    std::uint64_t blockPasses = 0;  // over every scan, the blocks of each component it names
};

// The scans up to the end of the first image (or of the bytes, or of the
// first segment that does not fit in them). Components come from the first
// frame header; a scan before it, or naming a component it lacks, adds no blocks.
JpegScanWork CountJpegScanWork(ByteSpan bytes);

// The most block passes a file may ask for: sixteen passes over the largest
// picture the size limit allows (one 8 × 8 block per 64 bytes of 8-bit
// samples). A photograph's progressive scans make five to ten passes.
std::uint64_t JpegBlockPassBudget();
