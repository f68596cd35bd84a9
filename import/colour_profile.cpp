// Colour conversion through lcms2. Each conversion has its own lcms2
// context, whose error handler keeps the library's first message as the
// reason. Transforms are made without lcms2's one-pixel cache, so one
// transform serves every band of rows on the work pool at once; rows are
// converted in place (the formats in and out have the same size a pixel).
#include "import/colour_profile.h"

#include <lcms2.h>

#include <cmath>
#include <vector>

#include "image/work_pool.h"
#include "import/matrix_shaper.h"

namespace {

std::uint64_t WorkBytes(const Picture& picture)
{
    return 2 * picture.rowSize() * picture.height();
}

// Ties a profile, a transform and the context they live in to one scope;
// the context goes last.
class LcmsSession {
public:
    LcmsSession() : context_(cmsCreateContext(nullptr, this))
    {
        if (context_)
            cmsSetLogErrorHandlerTHR(context_, OnError);
    }
    ~LcmsSession()
    {
        if (transform_)
            cmsDeleteTransform(transform_);
        for (cmsHPROFILE profile : profiles_)
            cmsCloseProfile(profile);
        if (context_)
            cmsDeleteContext(context_);
    }
    LcmsSession(const LcmsSession&) = delete;
    LcmsSession& operator=(const LcmsSession&) = delete;

    cmsContext context() const { return context_; }

    // The reason for a failure: lcms2's message when it gave one, else fallback.
    std::string Reason(const char* fallback) const
    {
        return message_.empty() ? fallback : std::string(fallback) + " (" + message_ + ")";
    }

    // The profile, closed with the session.
    cmsHPROFILE Keep(cmsHPROFILE profile)
    {
        if (profile)
            profiles_.push_back(profile);
        return profile;
    }

    // lcms2's sRGB, made once a session.
    cmsHPROFILE Srgb()
    {
        if (!srgb_)
            srgb_ = Keep(cmsCreate_sRGBProfileTHR(context_));
        return srgb_;
    }

    cmsHTRANSFORM MakeTransform(cmsHPROFILE source, cmsUInt32Number sourceFormat, cmsUInt32Number outputFormat)
    {
        cmsHPROFILE srgb = Srgb();
        if (!srgb)
            return nullptr;
        transform_ = cmsCreateTransformTHR(context_, source, sourceFormat, srgb, outputFormat, INTENT_PERCEPTUAL,
                                           cmsFLAGS_NOCACHE);
        return transform_;
    }

private:
    static void OnError(cmsContext context, cmsUInt32Number, const char* text)
    {
        auto* self = static_cast<LcmsSession*>(cmsGetContextUserData(context));
        if (self && self->message_.empty() && text)
            self->message_ = text;
    }

    cmsContext context_ = nullptr;
    std::vector<cmsHPROFILE> profiles_;
    cmsHPROFILE srgb_ = nullptr;
    cmsHTRANSFORM transform_ = nullptr;
    std::string message_;
};

// A colour space signature as the file gave it: any 32 bits, kept out of
// lcms2's enum, which holds only the ones it names.
const char* SpaceName(std::uint32_t space)
{
    switch (space) {
    case cmsSigRgbData:
        return "RGB";
    case cmsSigGrayData:
        return "grey";
    case cmsSigCmykData:
        return "CMYK";
    case cmsSigLabData:
        return "Lab";
    case cmsSigXYZData:
        return "XYZ";
    case cmsSigYCbCrData:
        return "YCbCr";
    default:
        return "another colour space";
    }
}

// Opens the profile and checks that it describes pixels of the expected
// colour space; null with the reason otherwise.
cmsHPROFILE OpenProfile(LcmsSession& session, ByteSpan bytes, cmsColorSpaceSignature expected, const char* pixels,
                        std::string* reason)
{
    if (bytes.size() > kMaxProfileBytes) {
        *reason = "larger than 4 MiB";
        return nullptr;
    }
    if (!session.context()) {
        *reason = "out of memory";
        return nullptr;
    }
    cmsHPROFILE profile = session.Keep(
        cmsOpenProfileFromMemTHR(session.context(), bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
    if (!profile) {
        *reason = session.Reason("the profile cannot be read");
        return nullptr;
    }
    const auto space = static_cast<std::uint32_t>(cmsGetColorSpace(profile));
    if (space != static_cast<std::uint32_t>(expected)) {
        *reason = std::string("a profile for ") + SpaceName(space) + " on " + pixels + " pixels";
        return nullptr;
    }
    return profile;
}

// Runs the transform over every row of the picture in place, in bands on the work pool.
void TransformRows(cmsHTRANSFORM transform, Picture* picture)
{
    const std::uint32_t width = picture->width();
    work::RunBands(picture->height(), WorkBytes(*picture), [&](std::uint32_t begin, std::uint32_t end) {
        for (std::uint32_t y = begin; y < end; ++y)
            cmsDoTransform(transform, picture->Row(y), picture->Row(y), width);
    });
}

// 24-bit rows of a profile of three curves and a matrix, the quick way;
// false for any other profile.
bool ConvertMatrixShaper(LcmsSession& session, cmsHPROFILE profile, Picture* picture)
{
    cmsHPROFILE srgb = session.Srgb();
    MatrixShaperToSrgb conversion;
    if (!srgb || !conversion.Build(profile, srgb))
        return false;
    if (conversion.Identity())
        return true;
    const std::uint32_t width = picture->width();
    work::RunBands(picture->height(), WorkBytes(*picture), [&](std::uint32_t begin, std::uint32_t end) {
        for (std::uint32_t y = begin; y < end; ++y)
            conversion.ConvertRow(picture->Row(y), width);
    });
    return true;
}

std::string ConvertColour(LcmsSession& session, cmsHPROFILE profile, Picture* picture)
{
    const bool table = picture->bitCount() <= 8;
    if (!table && ConvertMatrixShaper(session, profile, picture))
        return "";
    // Table entries are blue, green, red and a byte lcms2 leaves alone.
    const cmsUInt32Number format = table ? TYPE_BGRA_8 : TYPE_BGR_8;
    cmsHTRANSFORM transform = session.MakeTransform(profile, format, format);
    if (!transform)
        return session.Reason("no conversion from the profile");
    if (table) {
        cmsDoTransform(transform, picture->colors.data(), picture->colors.data(),
                       static_cast<cmsUInt32Number>(picture->colors.size()));
        return "";
    }
    TransformRows(transform, picture);
    return "";
}

// Grey levels go through the profile to sRGB colour; the grey of sRGB they
// become is the green sample (red and blue agree with it but for rounding).
std::string ConvertGrey(LcmsSession& session, cmsHPROFILE profile, Picture* picture)
{
    cmsHTRANSFORM transform = session.MakeTransform(profile, TYPE_GRAY_8, TYPE_RGB_8);
    if (!transform)
        return session.Reason("no conversion from the profile");
    std::uint8_t levels[256];
    std::uint8_t colours[256 * 3];
    for (unsigned i = 0; i < 256; ++i)
        levels[i] = static_cast<std::uint8_t>(i);
    cmsDoTransform(transform, levels, colours, 256);
    for (unsigned i = 0; i < 256; ++i)
        levels[i] = colours[3 * i + 1];
    const std::uint32_t width = picture->width();
    work::RunBands(picture->height(), WorkBytes(*picture), [&](std::uint32_t begin, std::uint32_t end) {
        for (std::uint32_t y = begin; y < end; ++y) {
            std::uint8_t* row = picture->Row(y);
            for (std::uint32_t x = 0; x < width; ++x)
                row[x] = levels[row[x]];
        }
    });
    return "";
}

cmsToneCurve* MakeCurve(cmsContext context, TransferCurve transfer)
{
    switch (transfer) {
    case TransferCurve::Srgb: {
        // IEC 61966-2-1: ((x + 0.055) / 1.055)^2.4 above 0.04045, x / 12.92 below.
        const cmsFloat64Number parameters[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
        return cmsBuildParametricToneCurve(context, 4, parameters);
    }
    case TransferCurve::Linear:
        return cmsBuildGamma(context, 1.0);
    case TransferCurve::Gamma22:
        return cmsBuildGamma(context, 2.2);
    case TransferCurve::Gamma28:
        return cmsBuildGamma(context, 2.8);
    case TransferCurve::Unsupported:
        break;
    }
    return nullptr;
}

}  // namespace

std::string ConvertToSrgb(ByteSpan profileBytes, PixelColours colours, Picture* picture)
{
    if (!*picture)
        return "";
    const bool grey = colours == PixelColours::Grey;
    // A 1-bit picture's white and black stay as they are.
    if (picture->bitCount() == 1 || (grey && picture->bitCount() != 8))
        return "";
    LcmsSession session;
    std::string reason;
    cmsHPROFILE profile =
        OpenProfile(session, profileBytes, grey ? cmsSigGrayData : cmsSigRgbData, grey ? "grey" : "RGB", &reason);
    if (!profile)
        return reason;
    return grey ? ConvertGrey(session, profile, picture) : ConvertColour(session, profile, picture);
}

std::string ConvertCmykToSrgb(ByteSpan profileBytes, bool inverted, Picture* cmyk)
{
    if (!*cmyk || cmyk->bitCount() != 32)
        return "";
    LcmsSession session;
    std::string reason;
    cmsHPROFILE profile = OpenProfile(session, profileBytes, cmsSigCmykData, "CMYK", &reason);
    if (!profile)
        return reason;
    // lcms2's default flags but for the cache, as for every transform here.
    cmsHTRANSFORM transform = session.MakeTransform(profile, inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8, TYPE_BGRA_8);
    if (!transform)
        return session.Reason("no conversion from the profile");
    TransformRows(transform, cmyk);
    return "";
}

void ConvertToSrgb(ByteSpan profile, PixelColours colours, Picture* picture, std::vector<std::string>* warnings)
{
    if (std::string reason = ConvertToSrgb(profile, colours, picture); !reason.empty())
        warnings->push_back(kIgnoringProfile + reason);
}

bool IsSrgbChromaticities(const Chromaticities& c)
{
    const Chromaticities srgb;
    const double values[] = {c.redX - srgb.redX,     c.redY - srgb.redY,    c.greenX - srgb.greenX,
                             c.greenY - srgb.greenY, c.blueX - srgb.blueX,  c.blueY - srgb.blueY,
                             c.whiteX - srgb.whiteX, c.whiteY - srgb.whiteY};
    for (double difference : values)
        if (!(std::fabs(difference) < 0.002))
            return false;
    return true;
}

TransferCurve TransferOfCode(unsigned code)
{
    switch (code) {
    case 0:   // unknown
    case 1:   // BT.709
    case 2:   // unspecified
    case 6:   // BT.601
    case 13:  // sRGB
    case 14:  // BT.2020, 10 bits
    case 15:  // BT.2020, 12 bits
        return TransferCurve::Srgb;
    case 4:
        return TransferCurve::Gamma22;
    case 5:
        return TransferCurve::Gamma28;
    case 8:
        return TransferCurve::Linear;
    default:
        return TransferCurve::Unsupported;
    }
}

void ConvertDescribedToSrgb(const Chromaticities& chromaticities, unsigned transferCode, PixelColours colours,
                            Picture* picture, std::vector<std::string>* warnings)
{
    const TransferCurve transfer = TransferOfCode(transferCode);
    if (transfer == TransferCurve::Unsupported) {
        warnings->push_back(std::string(kIgnoringProfile) + "transfer characteristics " + std::to_string(transferCode) +
                            " not supported");
        return;
    }
    const bool srgbPrimaries = colours == PixelColours::Grey || IsSrgbChromaticities(chromaticities);
    if (transfer == TransferCurve::Srgb && srgbPrimaries)
        return;
    const std::vector<std::uint8_t> profile = MakeProfile(chromaticities, transfer, colours);
    if (profile.empty()) {
        warnings->push_back(std::string(kIgnoringProfile) + "no profile for the stated colour space");
        return;
    }
    ConvertToSrgb(profile, colours, picture, warnings);
}

std::vector<std::uint8_t> MakeProfile(const Chromaticities& c, TransferCurve transfer, PixelColours colours)
{
    LcmsSession session;
    if (!session.context())
        return {};
    cmsToneCurve* curve = MakeCurve(session.context(), transfer);
    if (!curve)
        return {};
    const cmsCIExyY white{c.whiteX, c.whiteY, 1.0};
    const cmsCIExyYTRIPLE primaries{{c.redX, c.redY, 1.0}, {c.greenX, c.greenY, 1.0}, {c.blueX, c.blueY, 1.0}};
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = session.Keep(colours == PixelColours::Grey
                                           ? cmsCreateGrayProfileTHR(session.context(), &white, curve)
                                           : cmsCreateRGBProfileTHR(session.context(), &white, &primaries, curves));
    cmsFreeToneCurve(curve);
    cmsUInt32Number size = 0;
    if (!profile || !cmsSaveProfileToMem(profile, nullptr, &size) || size == 0 || size > kMaxProfileBytes)
        return {};
    std::vector<std::uint8_t> bytes(size);
    if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
        return {};
    bytes.resize(size);
    return bytes;
}

bool ProfileSizeAllowed(std::uint64_t bytes, std::vector<std::string>* warnings)
{
    if (bytes <= kMaxProfileBytes)
        return true;
    warnings->push_back(std::string(kIgnoringProfile) + "larger than 4 MiB");
    return false;
}
