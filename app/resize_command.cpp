// The Resize commands' entry: the request from the options block and the
// screen, then the window sized to the new image.
#include "app/edit_commands.h"
#include "app/option_choices.h"
#include "app/options.h"
#include "app/resize.h"
#include "app/window_display.h"

void ResizeImage(pf::Window client, std::int16_t choice, float factor)
{
    // Choices are the New size buttons' ids; anything else (a damaged
    // options file) is refused and the image stays as it is.
    const std::optional<ResizeChoice> resizeChoice = ResizeChoiceOfButton(choice);
    if (!resizeChoice)
        return;
    ResizeRequest request;
    request.choice = *resizeChoice;
    request.factor = factor;
    request.customWidth = viewerOptions.resizeWidth;
    request.customHeight = viewerOptions.resizeHeight;
    request.keepAspect = viewerOptions.resizeKeepAspect;
    request.screenWidth = pf::ScreenWidth();
    request.screenHeight = pf::ScreenHeight();
    if (ResizeDisplayImage(client, request) && viewerOptions.adjustWindowSize)
        SizeWindowToImage(client, 1.0f);
}
