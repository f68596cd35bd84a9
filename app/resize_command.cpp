// The Resize commands' entry: the request from the options block and the
// screen, then the window sized to the new image.
#include "app/edit_commands.h"
#include "shell/commands.h"
#include "shell/display.h"
#include "shell/options.h"

void ResizeImage(pf::Window client, std::int16_t choice, float factor)
{
    ResizeRequest request;
    // Choices are ids 323 to 329; anything else (a damaged options file) is refused.
    request.choice = choice < 0 ? 0 : static_cast<std::uint16_t>(choice);
    request.factor = factor;
    request.customWidth = viewerOptions.resizeWidth;
    request.customHeight = viewerOptions.resizeHeight;
    request.keepAspect = viewerOptions.resizeKeepAspect;
    request.screenWidth = pf::ScreenWidth();
    request.screenHeight = pf::ScreenHeight();
    if (ResizeDisplayImage(client, request) && viewerOptions.adjustWindowSize)
        SizeWindowToImage(client, 1.0f);
}
