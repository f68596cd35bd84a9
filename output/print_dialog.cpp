// The Print dialog: size, margins, centring and unit of the printed image.
#include <string>

#include "app/dialog_fields.h"
#include "output/print.h"

std::int16_t printDialogUnit = PRINT_UNIT_IN_ID;

namespace {

constexpr double CM_PER_INCH = 2.54;
constexpr std::size_t ENTRY_MAX_CHARS = 19;

// A stored length (centimetres) as the dialog shows it in `unit`: one
// decimal for centimetres, two for inches, always with a decimal point.
std::string FormatLength(float centimetres, std::int16_t unit)
{
    if (unit == PRINT_UNIT_CM_ID)
        return FormatDialogFixed(centimetres, 1);
    return FormatDialogFixed(centimetres / CM_PER_INCH, 2);
}

// A typed length in `unit` as it is stored (centimetres). The text is read
// the same way whatever the user's locale.
float ParseLength(const std::string& text, std::int16_t unit)
{
    const float number = LeadingDecimal(text);
    if (unit == PRINT_UNIT_CM_ID)
        return number;
    return static_cast<float>(number * CM_PER_INCH);
}

void ShowLengths(pf::Window dialog, std::int16_t unit)
{
    pf::SetDialogItemText(dialog, PRINT_WIDTH_ID, FormatLength(viewerOptions.printWidth, unit));
    pf::SetDialogItemText(dialog, PRINT_HEIGHT_ID, FormatLength(viewerOptions.printHeight, unit));
    pf::SetDialogItemText(dialog, PRINT_LEFT_MARGIN_ID, FormatLength(viewerOptions.printLeftMargin, unit));
    pf::SetDialogItemText(dialog, PRINT_TOP_MARGIN_ID, FormatLength(viewerOptions.printTopMargin, unit));
}

// A check box's state as the options hold it: the low 16 bits.
void SetCheck(pf::Window dialog, std::uint16_t id, std::int32_t option)
{
    pf::SetDialogItemChecked(dialog, id, (option & 0xFFFF) != 0);
}

std::int32_t QueryCheck(pf::Window dialog, std::uint16_t id)
{
    return pf::QueryDialogItemChecked(dialog, id) ? 1 : 0;
}

void ApplyEnableRules(pf::Window dialog)
{
    pf::EnableDialogItem(dialog, PRINT_LEFT_MARGIN_ID, !pf::QueryDialogItemChecked(dialog, PRINT_CENTER_HORIZONTALLY_ID));
    pf::EnableDialogItem(dialog, PRINT_TOP_MARGIN_ID, !pf::QueryDialogItemChecked(dialog, PRINT_CENTER_VERTICALLY_ID));
    const bool ownSize = !pf::QueryDialogItemChecked(dialog, PRINT_USE_PRINTER_RESOLUTION_ID);
    pf::EnableDialogItem(dialog, PRINT_WIDTH_ID, ownSize);
    pf::EnableDialogItem(dialog, PRINT_HEIGHT_ID, ownSize);
    pf::EnableDialogItem(dialog, PRINT_KEEP_ASPECT_ID, ownSize);
}

void InitDialog(pf::Window dialog)
{
    ShowLengths(dialog, viewerOptions.printUnit);
    SetCheck(dialog, PRINT_CENTER_HORIZONTALLY_ID, viewerOptions.printCenterHorizontally);
    SetCheck(dialog, PRINT_CENTER_VERTICALLY_ID, viewerOptions.printCenterVertically);
    SetCheck(dialog, PRINT_KEEP_ASPECT_ID, viewerOptions.printKeepAspect);
    SetCheck(dialog, PRINT_USE_PRINTER_RESOLUTION_ID, viewerOptions.printUsePrinterResolution);
    printDialogUnit = viewerOptions.printUnit;
    pf::SetDialogItemChecked(dialog, static_cast<std::uint16_t>(printDialogUnit), true);
    // The rules hold from the start, whether or not a control notifies first.
    ApplyEnableRules(dialog);
}

void Control(pf::Window dialog, std::uint16_t id)
{
    ApplyEnableRules(dialog);
    if (id != PRINT_UNIT_CM_ID && id != PRINT_UNIT_IN_ID)
        return;
    pf::SetDialogItemChecked(dialog, static_cast<std::uint16_t>(printDialogUnit), false);
    printDialogUnit = static_cast<std::int16_t>(id);
    pf::SetDialogItemChecked(dialog, id, true);
    // The stored values, not what was typed, in the new unit.
    ShowLengths(dialog, printDialogUnit);
}

void Accept(pf::Window dialog)
{
    const std::string width = pf::QueryDialogItemText(dialog, PRINT_WIDTH_ID, ENTRY_MAX_CHARS);
    const std::string height = pf::QueryDialogItemText(dialog, PRINT_HEIGHT_ID, ENTRY_MAX_CHARS);
    const std::string left = pf::QueryDialogItemText(dialog, PRINT_LEFT_MARGIN_ID, ENTRY_MAX_CHARS);
    const std::string top = pf::QueryDialogItemText(dialog, PRINT_TOP_MARGIN_ID, ENTRY_MAX_CHARS);
    pf::DismissDialog(dialog, 1);
    viewerOptions.printUnit = printDialogUnit;
    viewerOptions.printWidth = ParseLength(width, printDialogUnit);
    viewerOptions.printHeight = ParseLength(height, printDialogUnit);
    viewerOptions.printLeftMargin = ParseLength(left, printDialogUnit);
    viewerOptions.printTopMargin = ParseLength(top, printDialogUnit);
    viewerOptions.printCenterHorizontally = QueryCheck(dialog, PRINT_CENTER_HORIZONTALLY_ID);
    viewerOptions.printCenterVertically = QueryCheck(dialog, PRINT_CENTER_VERTICALLY_ID);
    viewerOptions.printKeepAspect = QueryCheck(dialog, PRINT_KEEP_ASPECT_ID);
    viewerOptions.printUsePrinterResolution = QueryCheck(dialog, PRINT_USE_PRINTER_RESOLUTION_ID);
}

}  // namespace

pf::Param PrintDialogProc(pf::Window dialog, pf::Message msg, pf::Param mp1, pf::Param mp2)
{
    switch (msg) {
    case pf::WM_INITDLG:
        InitDialog(dialog);
        return 0;
    case pf::WM_CONTROL:
        Control(dialog, pf::LowWord(mp1));
        return 0;
    case pf::WM_COMMAND:
        if (pf::LowWord(mp1) == pf::DID_OK) {
            Accept(dialog);
            return 0;
        }
        if (pf::LowWord(mp1) == pf::DID_CANCEL) {
            pf::DismissDialog(dialog, 0);
            return 0;
        }
        break;
    default:
        break;
    }
    return pf::DefDialogProc(dialog, msg, mp1, mp2);
}
