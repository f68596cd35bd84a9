// ZSoft PCX files: the scan-line unpackers the decoder is built from.
#pragma once

#include <cstdint>

// One index per field of a single-plane scan line, most significant first:
// 8 × bytesPerLine / bitsPerPixel indices.
void PcxUnpackIndices(std::uint8_t* indices, const std::uint8_t* line, std::uint32_t bytesPerLine, int bitsPerPixel);

// Gathers bit i of every index from plane i of a 1-bit scan line: 8 × bytesPerLine indices.
void PcxPlanesToIndices(std::uint8_t* indices, const std::uint8_t* line, std::uint32_t bytesPerLine, int planes);
