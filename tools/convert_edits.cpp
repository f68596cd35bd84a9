/*
 * Parses lumy-convert's edit options into an ordered list of edits plus settings shared by all
 * resizes and dithers, then applies them to a picture. ParseEditOption appends each plain edit,
 * resize or dither in command-line order, while --keep-aspect, --threshold, --random-factor,
 * --destination and --white-light-grey change the shared settings. The settings are read only when
 * an edit is applied, so where such an option stands does not matter. ApplyEdits runs the list as
 * a chain of pictures, and EditsAsTurn instead folds a list made only of mirrors and rotations
 * into one Turn. The list and settings are namespace-scope state that ClearEdits resets.
 */
#include "tools/convert_edits.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ops/dither.h"
#include "ops/gray_invert.h"
#include "ops/mirror_rotate.h"
#include "ops/resize.h"

namespace {

enum class EditKind { Gray, Invert, MirrorHorizontal, MirrorVertical, RotateLeft, RotateRight, Resize, Dither };

// Only Resize uses `resize` and only Dither uses `algorithm`; other kinds leave them at their
// defaults.
struct Edit {
    EditKind kind;
    ResizeRequest resize;         // Resize: choice and size or factor
    std::uint16_t algorithm = 0;  // Dither
};

// Settings that hold for every resize and dither of the command line,
// wherever they stand in it.
struct EditSettings {
    bool keepAspect = false;
    DitherSettings dither;
};

std::vector<Edit> edits;
EditSettings settings;

// Rejects empty text, trailing characters ("12x"), overflow (errno set by strtol) and values
// outside [minimum, maximum]; strtol itself still accepts leading blanks and a sign.
bool ParseInteger(const char* text, long minimum, long maximum, long* value)
{
    if (!*text)
        return false;
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || parsed < minimum || parsed > maximum)
        return false;
    *value = parsed;
    return true;
}

bool ParseFloat(const char* text, float* value)
{
    if (!*text)
        return false;
    char* end = nullptr;
    errno = 0;
    // "inf" and "nan" parse, but the isfinite check below rejects them.
    const float parsed = std::strtof(text, &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(parsed))
        return false;
    *value = parsed;
    return true;
}

// "WxH" as the dialog's custom size, "N%" as its resizing factor.
bool ParseResize(const std::string& text, ResizeRequest* request, std::string& error)
{
    if (!text.empty() && text.back() == '%') {
        const std::string number = text.substr(0, text.size() - 1);
        float percent;
        // "50%" parses 50 from the text before the sign; the bounds are strict, so "5%" and "500%"
        // are refused.
        if (!ParseFloat(number.c_str(), &percent) || !(percent > 5 && percent < 500)) {
            error = "--resize N% needs a percentage above 5 and below 500, not " + text;
            return false;
        }
        request->choice = ResizeChoice::Factor;
        request->factor = ResizeFactorFromPercent(percent);
        return true;
    }
    // The first x or X splits the text: "640x480" gives 640 and 480, while "640x", "x480" and
    // "640x480x2" fail because a part is empty or has trailing text.
    const std::size_t cross = text.find_first_of("xX");
    long width;
    long height;
    // The upper bound 0x7fffffff keeps the casts to int32 below exact.
    if (cross == std::string::npos || !ParseInteger(text.substr(0, cross).c_str(), 1, 0x7fffffff, &width) ||
        !ParseInteger(text.substr(cross + 1).c_str(), 1, 0x7fffffff, &height)) {
        error = "--resize needs WIDTHxHEIGHT (whole numbers from 1) or N%, not " + text;
        return false;
    }
    request->choice = ResizeChoice::Custom;
    request->customWidth = static_cast<std::int32_t>(width);
    request->customHeight = static_cast<std::int32_t>(height);
    return true;
}

// Options that take a value: the value at argv[i + 1], i moved onto it.
int ParseValueOption(const std::string& option, const char* value, std::string& error)
{
    if (option == "--resize") {
        Edit edit{EditKind::Resize, {}, 0};
        if (!ParseResize(value, &edit.resize, error))
            return -1;
        edits.push_back(edit);
        return 1;
    }
    if (option == "--dither") {
        long algorithm;
        if (!ParseInteger(value, 0, 5, &algorithm)) {
            error = std::string("--dither needs an algorithm from 0 to 5, not ") + value;
            return -1;
        }
        // Only the algorithm is stored per edit; threshold, random factor and the other dither
        // settings come from `settings` when the edit is applied.
        edits.push_back(Edit{EditKind::Dither, {}, static_cast<std::uint16_t>(algorithm)});
        return 1;
    }
    if (option == "--threshold" || option == "--random-factor") {
        float number;
        if (!ParseFloat(value, &number)) {
            error = option + " needs a number, not " + value;
            return -1;
        }
        (option == "--threshold" ? settings.dither.threshold : settings.dither.randomFactor) = number;
        return 1;
    }
    if (option == "--destination") {
        if (std::strcmp(value, "printer") == 0) {
            settings.dither.destination = DitherDestination::Printer;
        } else if (std::strcmp(value, "screen") == 0) {
            settings.dither.destination = DitherDestination::Screen;
        } else {
            error = std::string("--destination needs printer or screen, not ") + value;
            return -1;
        }
        return 1;
    }
    // --white-light-grey
    if (std::strcmp(value, "on") == 0) {
        settings.dither.whiteLightGrey = 1;
    } else if (std::strcmp(value, "off") == 0) {
        settings.dither.whiteLightGrey = 0;
    } else {
        error = std::string("--white-light-grey needs on or off, not ") + value;
        return -1;
    }
    return 1;
}

bool ApplyEdit(const Edit& edit, const PictureView& source, Picture* edited)
{
    switch (edit.kind) {
    case EditKind::Gray:
        return GrayPicture(source, edited);
    case EditKind::Invert:
        return InvertPicture(source, edited);
    case EditKind::MirrorHorizontal:
        return MirrorPicture(source, 1, edited);
    case EditKind::MirrorVertical:
        return MirrorPicture(source, 0, edited);
    case EditKind::RotateLeft:
        return RotatePicture(source, 0, edited);
    case EditKind::RotateRight:
        return RotatePicture(source, 1, edited);
    // keepAspect is added at apply time, so --keep-aspect counts even after the --resize it
    // affects.
    case EditKind::Resize: {
        ResizeRequest request = edit.resize;
        request.keepAspect = settings.keepAspect ? 1 : 0;
        return ResizePicture(source, request, edited);
    }
    case EditKind::Dither: {
        DitherSettings dither = settings.dither;
        dither.algorithm = edit.algorithm;
        return DitherPicture(source, dither, edited);
    }
    }
    // Reached only for a kind outside the enumeration.
    return false;
}

// Every edit in turn, the first reading source and each next one the
// picture the one before made. Needs at least one edit.
bool ApplyEditsFrom(const PictureView& source, Picture* edited)
{
    Picture current;
    for (const Edit& edit : edits) {
        Picture next;
        // `current` is empty before the first edit, so that edit reads `source` directly. After
        // that, each edit reads the picture the one before it made.
        if (!ApplyEdit(edit, current ? current.View() : source, &next))
            return false;
        // Moving the new picture in frees the previous intermediate, so at most two edited
        // pictures live at once; on failure *edited is untouched.
        current = std::move(next);
    }
    *edited = std::move(current);
    return true;
}

}  // namespace

// Returns 1 for an edit option it used, 0 for an option it does not know (left to the caller), and
// −1 with `error` set. For options with a value, i is moved onto that value.
int ParseEditOption(int argc, char** argv, int& i, std::string& error)
{
    const std::string option = argv[i];
    static const struct {
        const char* name;
        EditKind kind;
    } kPlainEdits[] = {
        {"--gray", EditKind::Gray},
        {"--invert", EditKind::Invert},
        {"--mirror-horizontal", EditKind::MirrorHorizontal},
        {"--mirror-vertical", EditKind::MirrorVertical},
        {"--rotate-left", EditKind::RotateLeft},
        {"--rotate-right", EditKind::RotateRight},
    };
    for (const auto& plain : kPlainEdits) {
        if (option == plain.name) {
            edits.push_back(Edit{plain.kind, {}, 0});
            return 1;
        }
    }
    if (option == "--keep-aspect") {
        settings.keepAspect = true;
        return 1;
    }
    if (option == "--resize" || option == "--dither" || option == "--threshold" || option == "--random-factor" ||
        option == "--destination" || option == "--white-light-grey") {
        // A value option as the last argument, e.g. a trailing "--dither", is an error rather than
        // a read past argv.
        if (i + 1 >= argc) {
            error = option + " needs a value";
            return -1;
        }
        ++i;
        return ParseValueOption(option, argv[i], error);
    }
    return 0;
}

bool ApplyEdits(Picture* picture)
{
    // With no edits the picture, including its edited flag, stays exactly as loaded.
    if (edits.empty())
        return true;
    Picture edited;
    if (!ApplyEditsFrom(picture->View(), &edited))
        return false;
    // The original metadata moves over to the edited picture, and the picture is marked as having
    // edited pixels.
    edited.metadata = std::move(picture->metadata);
    edited.pixelsEdited = true;
    *picture = std::move(edited);
    return true;
}

// Succeeds only when every edit is a mirror or rotation, combined with Then in command-line order.
// Any other kind returns false and leaves *turn unchanged; an empty list gives a default Turn and
// true.
bool EditsAsTurn(Turn* turn)
{
    Turn composed;
    for (const Edit& edit : edits) {
        switch (edit.kind) {
        case EditKind::MirrorHorizontal:
            // The horizontal mirror is the upside-down one, as the usage text says, hence
            // MirrorTopBottom.
            composed = composed.Then(Turn(Turn::MirrorTopBottom));
            break;
        case EditKind::MirrorVertical:
            composed = composed.Then(Turn(Turn::MirrorLeftRight));
            break;
        case EditKind::RotateLeft:
            composed = composed.Then(Turn(Turn::Left));
            break;
        case EditKind::RotateRight:
            composed = composed.Then(Turn(Turn::Right));
            break;
        default:
            return false;
        }
    }
    *turn = composed;
    return true;
}

bool HasEdits()
{
    return !edits.empty();
}

const char* EditUsage()
{
    return "\n"
           "Edits, applied in the order given before the file is saved:\n"
           "  --gray                    convert to 256 gray levels\n"
           "  --invert                  make the negative\n"
           "  --mirror-horizontal       turn the picture upside down\n"
           "  --mirror-vertical         reverse every row left to right\n"
           "  --rotate-left             a quarter turn counter-clockwise\n"
           "  --rotate-right            a quarter turn clockwise\n"
           "  --resize WxH | N%         resize to W x H pixels, or by N per cent (above 5, below 500)\n"
           "  --keep-aspect             resize within W x H keeping the proportions\n"
           "  --dither ALGORITHM        dither to black and white: 0 constant threshold,\n"
           "                            1 random numbers, 2 dithering matrix, 3 matrix and\n"
           "                            random numbers, 4 1-dimensional error recovery,\n"
           "                            5 Floyd-Steinberg\n"
           "  --threshold T             threshold of algorithms 0, 2 and 3 (127.5)\n"
           "  --random-factor R         random factor of algorithm 3 (10.0)\n"
           "  --destination printer|screen  the tones the dots are meant for (printer)\n"
           "  --white-light-grey on|off     off keeps pure white free of dots (on)\n";
}

void ClearEdits()
{
    edits.clear();
    // Resets every shared setting to its default along with the list, so a later parse starts from
    // nothing.
    settings = EditSettings{};
}
