#include "import/matrix_shaper.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The matrix taking linear red, green, blue to the profile's connection
// space (XYZ, D50): the colorant tags are its columns. False when a tag is missing.
bool ColorantMatrix(cmsHPROFILE profile, double m[3][3])
{
    const cmsTagSignature tags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
    for (int c = 0; c < 3; ++c) {
        const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, tags[c]));
        if (!xyz)
            return false;
        m[0][c] = xyz->X;
        m[1][c] = xyz->Y;
        m[2][c] = xyz->Z;
    }
    return true;
}

// A curve's value held to [0, 1]; a curve of a damaged profile may give anything, NaN too.
float Unit(float value)
{
    return value >= 0.0f ? std::min(value, 1.0f) : 0.0f;
}

bool Invert(const double m[3][3], double inverse[3][3])
{
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (!(std::fabs(det) > 1e-12))
        return false;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // The cofactor of (c, r), from the rows and columns after each.
            const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
            inverse[r][c] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / det;
        }
    return true;
}

}  // namespace

bool MatrixShaperToSrgb::Build(cmsHPROFILE source, cmsHPROFILE srgb)
{
    if (!cmsIsMatrixShaper(source) || cmsIsCLUT(source, INTENT_PERCEPTUAL, LCMS_USED_AS_INPUT) ||
        static_cast<std::uint32_t>(cmsGetPCS(source)) != static_cast<std::uint32_t>(cmsSigXYZData))
        return false;
    double toXyz[3][3];
    double matrix[3][3];
    double srgbToXyz[3][3];
    double fromXyz[3][3];
    if (!ColorantMatrix(source, toXyz) || !ColorantMatrix(srgb, srgbToXyz) || !Invert(srgbToXyz, fromXyz))
        return false;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += fromXyz[r][k] * toXyz[k][c];
            matrix[r][c] = sum;
        }

    const cmsTagSignature curves[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    double linear[3][256];
    for (int c = 0; c < 3; ++c) {
        const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(source, curves[c]));
        if (!curve)
            return false;
        for (int i = 0; i < 256; ++i)
            linear[c][i] = Unit(cmsEvalToneCurveFloat(curve, static_cast<float>(i) / 255.0f));
    }
    for (int out = 0; out < 3; ++out)
        for (int in = 0; in < 3; ++in) {
            // A matrix this strong is no real profile's, and its shares would not fit their fields.
            if (!(std::fabs(matrix[out][in]) < 3.9))
                return false;
            for (int i = 0; i < 256; ++i)
                share_[out][in][i] = static_cast<std::int32_t>(std::lround(matrix[out][in] * linear[in][i] * kSteps));
        }
    for (int in = 0; in < 3; ++in)
        for (int i = 0; i < 256; ++i) {
            packed_[in][i] = 0;
            for (int out = 0; out < 3; ++out)
                packed_[in][i] |= static_cast<std::uint64_t>(share_[out][in][i] + kBias) << (kFieldBits * out);
        }
    const auto* srgbCurve = static_cast<const cmsToneCurve*>(cmsReadTag(srgb, cmsSigGreenTRCTag));
    cmsToneCurve* reverse = srgbCurve ? cmsReverseToneCurve(srgbCurve) : nullptr;
    if (!reverse)
        return false;
    std::vector<std::uint8_t> levels(kSteps + 1);
    for (int i = 0; i <= kSteps; ++i) {
        const float level = cmsEvalToneCurveFloat(reverse, static_cast<float>(i) / kSteps);
        levels[i] = static_cast<std::uint8_t>(std::lround(Unit(level) * 255.0f));
    }
    encode_.resize(kSums);
    for (std::size_t sum = 0; sum < kSums; ++sum)
        encode_[sum] = levels[std::clamp<std::int64_t>(static_cast<std::int64_t>(sum) - 3 * kBias, 0, kSteps)];
    cmsFreeToneCurve(reverse);
    identity_ = IsIdentity();
    return true;
}

bool MatrixShaperToSrgb::IsIdentity() const
{
    // Every level of each channel alone comes back as it was, and the
    // others add nothing to it at full level.
    for (int out = 0; out < 3; ++out)
        for (int in = 0; in < 3; ++in) {
            if (out != in && std::abs(share_[out][in][255]) > kSteps / 1000)
                return false;
            if (out == in)
                for (int i = 0; i < 256; ++i)
                    if (encode_[share_[out][in][i] + 3 * kBias] != i)
                        return false;
        }
    return true;
}

void MatrixShaperToSrgb::ConvertRow(std::uint8_t* bgr, std::uint32_t width) const
{
    const std::uint8_t* encode = encode_.data();
    constexpr std::uint64_t kField = (std::uint64_t{1} << kFieldBits) - 1;
    // No branch and no clamp a pixel: the sums index the table as they are.
    for (std::uint32_t x = 0; x < width; ++x, bgr += 3) {
        const std::uint64_t sum = packed_[0][bgr[2]] + packed_[1][bgr[1]] + packed_[2][bgr[0]];
        bgr[2] = encode[sum & kField];
        bgr[1] = encode[(sum >> kFieldBits) & kField];
        bgr[0] = encode[sum >> (2 * kFieldBits)];
    }
}
