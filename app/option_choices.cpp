/*
 * Maps the Resize and Dither dialogs' stored button ids to the operations' enums. The resize
 * mapping can fail and report nothing, while the dither mapping always gives a destination.
 */
#include "app/option_choices.h"

#include "resources/ids.h"

std::optional<ResizeChoice> ResizeChoiceOfButton(std::int32_t buttonId)
{
    switch (buttonId) {
    case IDC_RESIZE_640_480:
        return ResizeChoice::Size640x480;
    case IDC_RESIZE_800_600:
        return ResizeChoice::Size800x600;
    case IDC_RESIZE_1024_768:
        return ResizeChoice::Size1024x768;
    case IDC_RESIZE_1280_1024:
        return ResizeChoice::Size1280x1024;
    case IDC_RESIZE_DESKTOP:
        return ResizeChoice::Desktop;
    case IDC_RESIZE_CUSTOM:
        return ResizeChoice::Custom;
    case IDC_RESIZE_FACTOR:
        return ResizeChoice::Factor;
    default:
        return std::nullopt;
    }
}

DitherDestination DitherDestinationOfButton(std::int32_t buttonId)
{
    // Screen is the fallback for every value but the Printer button, so an unknown stored id never
    // fails here.
    return buttonId == IDC_DITHER_TO_PRINTER ? DitherDestination::Printer : DitherDestination::Screen;
}
