// The options block keeps the Resize and Dither dialogs' choices as the ids
// of their buttons (the numbers the options file stores); the operations take
// their own enums. These turn the one into the other.
#pragma once

#include <cstdint>
#include <optional>

#include "ops/dither.h"
#include "ops/resize.h"

// The New size button `buttonId` (IDC_RESIZE_640_480 to IDC_RESIZE_FACTOR) as
// the resize's choice; nothing for a value that is no such button (a damaged
// options file).
std::optional<ResizeChoice> ResizeChoiceOfButton(std::int32_t buttonId);

// The Destination button `buttonId` as the dither's destination: the Printer
// button gives the printer's tones, any other value the screen's.
DitherDestination DitherDestinationOfButton(std::int32_t buttonId);
