/*
 * Holds the frame and client handles the program works with, and sets enabled and checked menu
 * attributes on the frame that owns a given window.
 */
#include "app/main_window_state.h"

pf::Window hwndFrame = 0;
pf::Window hwndClient = 0;

namespace {

// A window with no frame above it, such as the frame itself, is used as it is.
pf::Window FrameOfWindow(pf::Window window)
{
    const pf::Window frame = pf::FrameOf(window);
    return frame ? frame : window;
}

}  // namespace

void SetMenuEnable(pf::Window window, std::uint16_t itemId, bool enable)
{
    pf::SetMenuItemAttr(FrameOfWindow(window), itemId, pf::MIA_DISABLED, enable ? 0 : pf::MIA_DISABLED);
}

void SetMenuCheck(pf::Window window, std::uint16_t itemId, bool check)
{
    pf::SetMenuItemAttr(FrameOfWindow(window), itemId, pf::MIA_CHECKED, check ? pf::MIA_CHECKED : 0);
}
