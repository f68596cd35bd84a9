// Size and position of the printed image in printer pels.
#include <cmath>
#include <limits>

#include "output/print.h"

namespace {

// Truncation toward zero that stays defined for any input: lengths typed
// into the dialog are not range-checked, so a product can be huge, infinite
// or not a number. Such values are pinned to the int range (NaN to 0).
int Truncate(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double low = std::numeric_limits<int>::min();
    constexpr double high = std::numeric_limits<int>::max();
    if (value <= low)
        return std::numeric_limits<int>::min();
    if (value >= high)
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

}  // namespace

PrintPlacement PlaceOnPage(const ViewerOptions& options, const pf::PrinterCaps& caps, std::uint32_t cx,
                           std::uint32_t cy)
{
    PrintPlacement place;
    // Lengths are centimetres; the resolution is pels per metre.
    place.w = Truncate(double(caps.resX) * options.printWidth / 100);
    place.h = Truncate(double(caps.resY) * options.printHeight / 100);
    if (options.printKeepAspect && cx && cy) {
        const double sx = double(place.w) / cx;
        const double sy = double(place.h) / cy;
        if (sy > sx)
            place.h = Truncate(sx * cy);
        else
            place.w = Truncate(sy * cx);
    }
    if (options.printUsePrinterResolution) {
        // One image pixel per printer pel.
        place.w = Truncate(cx);
        place.h = Truncate(cy);
    }

    if (options.printCenterHorizontally)
        place.x = Truncate((double(caps.pageWidth) - place.w) / 2.0);
    else
        place.x = Truncate(double(caps.resX) * options.printLeftMargin / 100);
    // The origin is at the bottom: the top margin is measured down from the page's top edge.
    if (options.printCenterVertically)
        place.y = Truncate((double(caps.pageHeight) - place.h) / 2.0);
    else
        place.y = Truncate((double(caps.pageHeight) - place.h) - double(caps.resY) * options.printTopMargin / 100);
    return place;
}
