// The GIF image-data decoder: sub-blocks, variable-length codes and LZW.
// One decoder exists (static tables); it is set up anew for every image.
#pragma once

#include <cstdint>
#include <cstdio>

// Largest initial code size whose clear and end codes still fit the 4096-entry tables.
inline constexpr int kGifMaxInitialCodeSize = 11;

// Room for one sub-block behind the two bytes the code reader carries over.
inline constexpr int kGifBlockBufferBytes = 280;

// Reads one sub-block into buffer: its count, 0 at a terminator, -1 when the
// count byte or the data cannot be read.
int GifNextSubBlock(std::FILE* stream, std::uint8_t* buffer);

// The next codeSize-bit code of the image data, least significant bit first,
// running across sub-blocks; -1 when the data has ended. With initialise set
// it only resets the reader and returns 0.
int GifNextCode(std::FILE* stream, int codeSize, bool initialise);

// The next colour index of the image, one per call; -2 at the end code, -1
// when the data ends early or is corrupt. With initialise set it resets the
// tables for the initial code size (1 to kGifMaxInitialCodeSize) and returns 0.
int GifNextIndex(std::FILE* stream, bool initialise, int initialCodeSize);

// Up to count indices into out, each what one more GifNextIndex call would
// give (kept to its low 8 bits); the indices already decoded come off the
// stack without a call each. Returns how many were stored: fewer than count
// when the image data ended.
std::uint32_t GifNextIndices(std::FILE* stream, std::uint8_t* out, std::uint32_t count);
