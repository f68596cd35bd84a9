// Saving the options: the frame's placement goes into the live block first.
// Kept apart from the file format so the options file code needs no window.
#include <algorithm>
#include <limits>

#include "app/options.h"

namespace {

std::int16_t Clamp16(int v)
{
    return static_cast<std::int16_t>(
        std::clamp(v, int{std::numeric_limits<std::int16_t>::min()}, int{std::numeric_limits<std::int16_t>::max()}));
}

}  // namespace

int SaveOptions(pf::Window frame)
{
    // Positions beyond the 16-bit range are kept at its edge rather than wrapped.
    const pf::Rect rect = pf::QueryWindowRect(frame);
    const pf::Point corner = pf::MapToScreen(frame, {rect.left, rect.bottom});
    viewerOptions.windowX = Clamp16(corner.x);
    viewerOptions.windowY = Clamp16(corner.y);
    viewerOptions.windowCx = Clamp16(rect.right - rect.left);
    viewerOptions.windowCy = Clamp16(rect.top - rect.bottom);
    viewerOptions.placementSaved = 1;
    return WriteOptionsFile();
}
