#include "app/dialog_fields.h"

#include <locale.h>

#include <charconv>
#include <cstdlib>
#include <limits>

#include "resources/ids.h"

// The templates name their buttons IDC_OK and IDC_CANCEL; the platform ends
// a dialog through DID_OK and DID_CANCEL. They are the same buttons.
static_assert(IDC_OK == pf::DID_OK && IDC_CANCEL == pf::DID_CANCEL);

namespace {

// The "C" locale, made once: the window system may have set the user's
// locale, whose decimal separator can be a comma.
locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
    return c;
}

}  // namespace

std::string FormatDialogInteger(std::int32_t value)
{
    return std::to_string(value);
}

std::string FormatDialogDecimal(float value)
{
    return FormatDialogFixed(double{value}, 1);
}

std::string FormatDialogFixed(double value, int decimals)
{
    // to_chars never consults the locale.
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (error != std::errc{})
        return "0";  // only a value beyond the buffer, which no option holds
    return std::string(buffer, end);
}

float LeadingDecimal(const std::string& text)
{
    // A comma typed for the decimal point reads as one; the conversion stops
    // at a second separator as it would at a second point.
    std::string number = text;
    for (char& ch : number)
        if (ch == ',')
            ch = '.';
    // The text is a std::string, so it ends with a null character.
    const locale_t c = CLocale();
    const double value = c ? strtod_l(number.c_str(), nullptr, c) : std::strtod(number.c_str(), nullptr);
    // Beyond the float range the field holds an infinity, as typed.
    if (value > std::numeric_limits<float>::max())
        return std::numeric_limits<float>::infinity();
    if (value < -std::numeric_limits<float>::max())
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

std::int32_t LeadingInteger(const std::string& text)
{
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

bool EndSettingsDialog(pf::Window dialog, pf::Param mp1, void (*storeOptions)(pf::Window))
{
    switch (pf::LowWord(mp1)) {
    case pf::DID_OK:
        storeOptions(dialog);
        pf::DismissDialog(dialog, 1);
        return true;
    case pf::DID_CANCEL:
        pf::DismissDialog(dialog, 0);
        return true;
    default:
        return false;
    }
}
