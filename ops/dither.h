// Dithering a picture to black and white, 1 bit per pixel, by one of six
// algorithms. In the viewer the job runs off the window's thread
// (DitherThread); the converter runs it in line.
#pragma once

#include <atomic>
#include <cstdint>

#include "image/picture.h"
#include "image/work_pool.h"

enum DitherAlgorithm : std::uint16_t {
    DITHER_CONSTANT_THRESHOLD = 0,
    DITHER_RANDOM = 1,
    DITHER_MATRIX = 2,
    DITHER_MATRIX_RANDOM = 3,
    DITHER_ERROR_1D = 4,
    DITHER_FLOYD_STEINBERG = 5,
};

// What the dots are meant for; it picks the tone table (BuildToneTable).
enum class DitherDestination : std::uint8_t {
    Printer,
    Screen,
};

// What one run reads besides the image; the app fills it from the options
// block (ditherAlgorithm, ditherThreshold, ditherRandomFactor,
// ditherDestination, ditherWhiteLightGrey). The defaults are the block's.
struct DitherSettings {
    std::uint16_t algorithm = DITHER_MATRIX_RANDOM;
    float threshold = 127.5f;
    float randomFactor = 10.0f;
    DitherDestination destination = DitherDestination::Printer;
    std::int32_t whiteLightGrey = 1;  // 0: pure white stays white whatever the algorithm decides
};

// The 8 × 8 ordered-dither matrix, indexed [row mod 8][column mod 8].
extern const std::uint8_t ditherMatrix[8][8];

// Gray level to compared level: for the printer trunc(√g × 15.98), else g.
void BuildToneTable(DitherDestination destination, std::uint8_t toneTable[256]);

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

// Lets another thread follow a run and stop it. The run stores how far it
// is and looks at cancel once per row, so neither costs anything per pixel.
struct DitherProgress {
    std::atomic<int> percent{0};      // 0 to 100; 100 once every row is done
    std::atomic<bool> cancel{false};  // set by anyone; the run then gives up
    // Called on the running thread each time percent changes (at most 101
    // times a run), e.g. to have the window repainted; may be null.
    void (*changed)(void* context) = nullptr;
    void* context = nullptr;
};

// The source converted to gray (GrayPicture) and dithered: the 1-bit picture
// with entry 0 white and entry 1 black (a set bit a black dot), cclrUsed and
// cclrImportant 2, the rest of the header kept. False when the size limit
// refuses the gray or the 1-bit rows or memory is short, or when progress
// asked to cancel (*dithered is then left as it was).
bool DitherPicture(const PictureView& source, const DitherSettings& settings, Picture* dithered,
                   DitherProgress* progress = nullptr, work::Sharing sharing = {});
