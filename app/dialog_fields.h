// Numbers in the entry fields of the operations' dialogs. The texts are
// written and read the same way whatever locale the window system set: a
// point is always the decimal separator.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

// "%d".
std::string FormatDialogInteger(std::int32_t value);

// "%.1f": 150.0 for 150, 127.5 for 127.5.
std::string FormatDialogDecimal(float value);

// The value with this many decimals, rounded: "%.2f" for 2.
std::string FormatDialogFixed(double value, int decimals);

// The decimal number the text starts with, after any blanks; 0 when it starts
// with none ("12abc" gives 12, "abc" 0). A comma counts as the decimal point,
// as users of decimal-comma locales type it ("2,5" gives 2.5). Beyond the
// float range: an infinity.
float LeadingDecimal(const std::string& text);

// The whole number the text starts with, after any blanks; 0 when it starts
// with none. Values beyond 32 bits become the nearest 32-bit value.
std::int32_t LeadingInteger(const std::string& text);

// WM_COMMAND of a settings dialog: OK stores the fields through storeOptions
// and ends the dialog with 1, Cancel ends it with 0 and stores nothing.
// False for any other button.
bool EndSettingsDialog(pf::Window dialog, pf::Param mp1, void (*storeOptions)(pf::Window));
