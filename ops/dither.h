// Dithering the display image to black and white, 1 bit per pixel, by one of
// six algorithms. In the viewer the job runs off the window's thread
// (DitherThread, ops/dither_job.cpp); the converter runs it in line.
#pragma once

#include <cstdint>
#include <mutex>

#include "shell/platform.h"

enum DitherAlgorithm : std::uint16_t {
    DITHER_CONSTANT_THRESHOLD = 0,
    DITHER_RANDOM = 1,
    DITHER_MATRIX = 2,
    DITHER_MATRIX_RANDOM = 3,
    DITHER_ERROR_1D = 4,
    DITHER_FLOYD_STEINBERG = 5,
};

// Ids of the Destination choices: the tone table favours the printer's dots
// for 311 and passes gray levels through for any other value.
enum DitherDestination : std::int16_t {
    DITHER_TO_PRINTER = 311,
    DITHER_TO_SCREEN = 312,
};

// What one run reads besides the image; the shell fills it from the options
// block (ditherAlgorithm, ditherThreshold, ditherRandomFactor,
// ditherDestination, ditherWhiteLightGrey). The defaults are the block's.
struct DitherSettings {
    std::uint16_t algorithm = DITHER_MATRIX_RANDOM;
    float threshold = 127.5f;
    float randomFactor = 10.0f;
    std::int16_t destination = DITHER_TO_PRINTER;
    std::int32_t whiteLightGrey = 1;  // 0: pure white stays white whatever the algorithm decides
};

// The 8 × 8 ordered-dither matrix, indexed [row mod 8][column mod 8].
extern const std::uint8_t ditherMatrix[8][8];

// Gray level to compared level: for the printer trunc(√g × 15.98), else g.
void BuildToneTable(std::int32_t destination, std::uint8_t toneTable[256]);

// The dithering's own pseudo-random generator, seeded with 1 for every run:
// state = state × 1103515245 + 12345 (mod 2^32), each draw state & 0x7fffffff.
class DitherRandom {
public:
    explicit DitherRandom(std::uint32_t seed = 1) : state_(seed) {}
    std::uint32_t Next()
    {
        state_ = state_ * 1103515245u + 12345u;
        return state_ & 0x7fffffffu;
    }

private:
    std::uint32_t state_;
};

// Converts the image to gray, dithers it and makes it the 1-bit image (entry 0
// white, entry 1 black, a set bit a black dot). False (the image unchanged)
// when no image is loaded or memory is short. A run off the window's thread
// passes the lock that painting holds: it is taken while the gray image and
// then the 1-bit image replace the display side, and the dithering between
// only reads.
bool DitherImage(pf::Window window, const DitherSettings& settings, std::mutex* displayLock = nullptr);
