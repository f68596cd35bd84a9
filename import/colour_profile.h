// Embedded colour profiles. A reader finds the ICC profile a file carries
// and hands its bytes over with the decoded picture; the picture comes back
// in sRGB (perceptual intent, 8 bits a sample). A profile that cannot be
// used leaves the picture as it was, taken to be sRGB already, and says why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "image/picture.h"
#include "import/byte_source.h"

// Profiles larger than this are ignored.
inline constexpr std::size_t kMaxProfileBytes = std::size_t{4} << 20;

// The words a warning about an ignored profile starts with.
inline constexpr const char* kIgnoringProfile = "ignoring colour profile: ";

// What the picture's pixels are: colour (24-bit pixels, or a table of colours
// for 1 to 8 bits) or grey levels (the 8-bit grey ramp, whose levels are
// converted and which stays a ramp).
enum class PixelColours { Colour, Grey };

// Converts the picture from the profile's colours to sRGB. Empty when it was
// converted (or there was nothing to convert); else the reason the profile
// was ignored, the picture unchanged.
std::string ConvertToSrgb(ByteSpan profile, PixelColours colours, Picture* picture);

// Converts CMYK rows (32 bits a pixel: cyan, magenta, yellow, black, or the
// inks inverted as Adobe's files store them) through a CMYK profile into
// blue, green, red and one unused byte a pixel, in place. Empty when done,
// else the reason, the rows unchanged.
std::string ConvertCmykToSrgb(ByteSpan profile, bool inverted, Picture* cmyk);

// The same, with the reason turned into a warning of warnings when there is one.
void ConvertToSrgb(ByteSpan profile, PixelColours colours, Picture* picture, std::vector<std::string>* warnings);

// A colour space given by its primaries, white point and transfer curve, as
// AVIF, HEIF and JPEG XL can state one without an ICC profile.
struct Chromaticities {
    double redX = 0.64, redY = 0.33;
    double greenX = 0.30, greenY = 0.60;
    double blueX = 0.15, blueY = 0.06;
    double whiteX = 0.3127, whiteY = 0.3290;
};

enum class TransferCurve { Srgb, Linear, Gamma22, Gamma28, Unsupported };

// The curve of a transfer characteristics code of ISO/IEC 23091-2 (as the
// nclx colour boxes carry it). BT.709's family of camera curves and the
// unspecified codes are shown as sRGB, as displays do; PQ, HLG and the
// logarithmic curves are not supported.
TransferCurve TransferOfCode(unsigned code);

// The primaries and white of sRGB (and BT.709), within a small tolerance.
bool IsSrgbChromaticities(const Chromaticities& chromaticities);

// An ICC profile for the colour space (for grey, its white and curve), made
// with lcms2; empty on failure.
std::vector<std::uint8_t> MakeProfile(const Chromaticities& chromaticities, TransferCurve transfer,
                                      PixelColours colours);

// Converts a picture in the described colour space to sRGB: nothing to do
// when it is sRGB's already; a warning when the curve is not supported.
void ConvertDescribedToSrgb(const Chromaticities& chromaticities, unsigned transferCode, PixelColours colours,
                            Picture* picture, std::vector<std::string>* warnings);

// A profile's size against our limit: false with the warning added when it
// is larger.
bool ProfileSizeAllowed(std::uint64_t bytes, std::vector<std::string>* warnings);
