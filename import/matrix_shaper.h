// The common RGB profile, three curves and a matrix (cameras' Adobe RGB,
// screens' Display P3, ProPhoto), converted to sRGB without lcms2's
// general pipeline: each channel's level goes through its curve to linear
// light and its column of the matrix into sRGB's primaries, all in one
// table a channel whose entries pack the three outputs' shares; each of
// the three sums indexes a table back to sRGB's curve, which clips too. It gives lcms2's colours within a
// level at a fraction of its time; lcms2 reads the profile for the tables.
#pragma once

#include <lcms2.h>

#include <cstdint>
#include <vector>

class MatrixShaperToSrgb {
public:
    // False when the profile is not one of three curves and a matrix (a
    // table-based one, or tags lcms2 cannot read): lcms2 converts it then.
    bool Build(cmsHPROFILE source, cmsHPROFILE srgb);

    // True when the profile is sRGB's own, or as near as makes every level
    // come back unchanged: there is nothing to convert.
    bool Identity() const { return identity_; }

    // Blue, green, red pixels converted in place.
    void ConvertRow(std::uint8_t* bgr, std::uint32_t width) const;

private:
    bool IsIdentity() const;

    // Linear light in steps of 1/kSteps: fine enough that sRGB's steepest
    // part (12.92 at black) moves less than half a level a step.
    static constexpr int kSteps = 16384;

    // The input channel's level in linear light times its share of each
    // output channel, in steps, plus kBias: red in bits 0 to 20, green in
    // 21 to 41, blue in 42 to 62. A share is within ±2^16 steps, so each
    // biased share lies in [0, 2^18) and the sum of three in [0, 2^20): the
    // fields add without carrying into one another.
    static constexpr std::int64_t kBias = std::int64_t{1} << 17;
    static constexpr int kFieldBits = 21;
    std::uint64_t packed_[3][256] = {};   // [input: red, green, blue][level]
    std::int32_t share_[3][3][256] = {};  // [output][input][level], unbiased
    // Every sum of three biased shares, [0, 3 × 2^18), to sRGB's level: those
    // below 3 × kBias are black, those above it by more than kSteps white.
    static constexpr std::size_t kSums = 3 * (std::size_t{1} << 18);
    std::vector<std::uint8_t> encode_;
    bool identity_ = false;
};
