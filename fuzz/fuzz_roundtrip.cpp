// Load, one operation, then a save in every writable format: the path
// lumy-convert runs. The first two bytes choose the operation and its
// setting; the rest is the file.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "export/writers.h"
#include "fuzz/fuzz_input.h"
#include "import/decoders.h"
#include "formats/detect_format.h"
#include "ops/dither.h"
#include "ops/gray_invert.h"
#include "ops/mirror_rotate.h"
#include "ops/resize.h"
#include "formats/load_picture.h"

namespace {

// The chosen operation on source; false for none or when it refused.
bool RunOperation(const PictureView& source, std::uint8_t choice, std::uint8_t setting, Picture* edited)
{
    switch (choice % 9) {
    case 0:
        return false;  // none: the loaded image as it is
    case 1:
        return GrayPicture(source, edited);
    case 2:
        return InvertPicture(source, edited);
    case 3:
        return MirrorPicture(source, setting & 1, edited);
    case 4:
        return RotatePicture(source, setting & 1, edited);
    case 5: {
        // Factors from 0.05 to about 2.6: small inputs stay small.
        ResizeRequest request;
        request.choice = ResizeChoice::Factor;
        request.factor = 0.05f + static_cast<float>(setting) / 100.0f;
        return ResizePicture(source, request, edited);
    }
    case 6: {
        ResizeRequest request;
        request.choice = ResizeChoice::Custom;
        request.customWidth = 1 + (setting & 15) * 5;
        request.customHeight = 1 + (setting >> 4) * 5;
        request.keepAspect = setting & 1;
        return ResizePicture(source, request, edited);
    }
    default: {
        DitherSettings settings;
        settings.algorithm = static_cast<std::uint16_t>(setting % 6);
        settings.destination = (setting & 0x80) ? DitherDestination::Screen : DitherDestination::Printer;
        settings.whiteLightGrey = (setting >> 6) & 1;
        return DitherPicture(source, settings, edited);
    }
    }
}

// The writers take a path: one file per process, rewritten for every input.
const std::string& OutputPath()
{
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir ? dir : "/tmp") + "/lumy-fuzz-" + std::to_string(getpid()) + ".out";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::LowerImageLimit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint8_t choice = data[0];
    const std::uint8_t setting = data[1];
    const ByteSpan bytes = fuzz::Bytes(data + 2, size - 2);
    DecodeResult decoded = DecodeAs(DetectFormatFromBytes(bytes), bytes);
    // As the converter runs it: the picture as displayed, one edit, every writer.
    if (decoded.ok() && AsDisplayed(&decoded.picture)) {
        Picture edited;
        const bool changed = RunOperation(decoded.picture.View(), choice, setting, &edited);
        const PictureView view = changed ? edited.View() : decoded.picture.View();
        const std::string& output = OutputPath();
        for (const FormatRow& row : Formats())
            if (row.fuzzRoundTrip)
                row.encode(view, output, SaveSettings{});
        std::remove(output.c_str());
    }
    return 0;
}
