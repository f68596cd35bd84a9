// The Print dialog: size, margins, centring and unit of the printed image.
#include <string>

#include "app/dialog_fields.h"
#include "output/print.h"
#include "resources/ids.h"

// InitDialog overwrites this from the options each time the dialog opens, Control moves it to the
// unit button pressed, and Accept stores it back into the options.
std::int16_t printDialogUnit = IDC_PRINT_UNIT_IN;

namespace {

constexpr double CM_PER_INCH = 2.54;
// Passed as the text limit when each of the four length fields is read.
constexpr std::size_t ENTRY_MAX_CHARS = 19;

// A stored length (centimetres) as the dialog shows it in `unit`: one
// decimal for centimetres, two for inches, always with a decimal point.
std::string FormatLength(float centimetres, std::int16_t unit)
{
    if (unit == IDC_PRINT_UNIT_CM)
        return FormatDialogFixed(centimetres, 1);
    return FormatDialogFixed(centimetres / CM_PER_INCH, 2);
}

// A typed length in `unit` as it is stored (centimetres). The text is read
// the same way whatever the user's locale.
float ParseLength(const std::string& text, std::int16_t unit)
{
    const float number = LeadingDecimal(text);
    if (unit == IDC_PRINT_UNIT_CM)
        return number;
    // Inches become centimetres, so 2 typed in inches is stored as 5.08.
    return static_cast<float>(number * CM_PER_INCH);
}

// Fills the four length fields from the stored options, converted into unit.
void ShowLengths(pf::Window dialog, std::int16_t unit)
{
    pf::SetDialogItemText(dialog, IDC_PRINT_WIDTH, FormatLength(viewerOptions.printWidth, unit));
    pf::SetDialogItemText(dialog, IDC_PRINT_HEIGHT, FormatLength(viewerOptions.printHeight, unit));
    pf::SetDialogItemText(dialog, IDC_PRINT_LEFT_MARGIN, FormatLength(viewerOptions.printLeftMargin, unit));
    pf::SetDialogItemText(dialog, IDC_PRINT_TOP_MARGIN, FormatLength(viewerOptions.printTopMargin, unit));
}

// A check box's state as the options hold it: the low 16 bits.
void SetCheck(pf::Window dialog, std::uint16_t id, std::int32_t option)
{
    // Only the low 16 bits count, so an option of 0x10000 shows as unchecked.
    pf::SetDialogItemChecked(dialog, id, (option & 0xFFFF) != 0);
}

std::int32_t QueryCheck(pf::Window dialog, std::uint16_t id)
{
    // Stored back as exactly 0 or 1, so after OK any higher bits of the option are gone.
    return pf::QueryDialogItemChecked(dialog, id) ? 1 : 0;
}

// Centring disables the matching margin field. Printing at printer resolution disables width,
// height and keep-aspect, because PlaceOnPage then takes the image's own size.
void ApplyEnableRules(pf::Window dialog)
{
    pf::EnableDialogItem(dialog, IDC_PRINT_LEFT_MARGIN,
                         !pf::QueryDialogItemChecked(dialog, IDC_PRINT_CENTER_HORIZONTALLY));
    pf::EnableDialogItem(dialog, IDC_PRINT_TOP_MARGIN,
                         !pf::QueryDialogItemChecked(dialog, IDC_PRINT_CENTER_VERTICALLY));
    const bool ownSize = !pf::QueryDialogItemChecked(dialog, IDC_PRINT_USE_PRINTER_RESOLUTION);
    pf::EnableDialogItem(dialog, IDC_PRINT_WIDTH, ownSize);
    pf::EnableDialogItem(dialog, IDC_PRINT_HEIGHT, ownSize);
    pf::EnableDialogItem(dialog, IDC_PRINT_KEEP_ASPECT, ownSize);
}

void InitDialog(pf::Window dialog)
{
    ShowLengths(dialog, viewerOptions.printUnit);
    SetCheck(dialog, IDC_PRINT_CENTER_HORIZONTALLY, viewerOptions.printCenterHorizontally);
    SetCheck(dialog, IDC_PRINT_CENTER_VERTICALLY, viewerOptions.printCenterVertically);
    SetCheck(dialog, IDC_PRINT_KEEP_ASPECT, viewerOptions.printKeepAspect);
    SetCheck(dialog, IDC_PRINT_USE_PRINTER_RESOLUTION, viewerOptions.printUsePrinterResolution);
    printDialogUnit = viewerOptions.printUnit;
    pf::SetDialogItemChecked(dialog, static_cast<std::uint16_t>(printDialogUnit), true);
    // The rules hold from the start, whether or not a control notifies first.
    ApplyEnableRules(dialog);
}

// Runs for every control notification, so the enable rules follow each check-box change.
void Control(pf::Window dialog, std::uint16_t id)
{
    ApplyEnableRules(dialog);
    if (id != IDC_PRINT_UNIT_CM && id != IDC_PRINT_UNIT_IN)
        return;
    // The old button is cleared and the new one set here, so the checked button follows
    // printDialogUnit.
    pf::SetDialogItemChecked(dialog, static_cast<std::uint16_t>(printDialogUnit), false);
    printDialogUnit = static_cast<std::int16_t>(id);
    pf::SetDialogItemChecked(dialog, id, true);
    // The stored values, not what was typed, in the new unit.
    ShowLengths(dialog, printDialogUnit);
}

// The four texts are read before DismissDialog and parsed in the unit current at OK, so 2 typed
// with inches checked is stored as 5.08 cm.
void Accept(pf::Window dialog)
{
    const std::string width = pf::QueryDialogItemText(dialog, IDC_PRINT_WIDTH, ENTRY_MAX_CHARS);
    const std::string height = pf::QueryDialogItemText(dialog, IDC_PRINT_HEIGHT, ENTRY_MAX_CHARS);
    const std::string left = pf::QueryDialogItemText(dialog, IDC_PRINT_LEFT_MARGIN, ENTRY_MAX_CHARS);
    const std::string top = pf::QueryDialogItemText(dialog, IDC_PRINT_TOP_MARGIN, ENTRY_MAX_CHARS);
    pf::DismissDialog(dialog, 1);
    viewerOptions.printUnit = printDialogUnit;
    viewerOptions.printWidth = ParseLength(width, printDialogUnit);
    viewerOptions.printHeight = ParseLength(height, printDialogUnit);
    viewerOptions.printLeftMargin = ParseLength(left, printDialogUnit);
    viewerOptions.printTopMargin = ParseLength(top, printDialogUnit);
    viewerOptions.printCenterHorizontally = QueryCheck(dialog, IDC_PRINT_CENTER_HORIZONTALLY);
    viewerOptions.printCenterVertically = QueryCheck(dialog, IDC_PRINT_CENTER_VERTICALLY);
    viewerOptions.printKeepAspect = QueryCheck(dialog, IDC_PRINT_KEEP_ASPECT);
    viewerOptions.printUsePrinterResolution = QueryCheck(dialog, IDC_PRINT_USE_PRINTER_RESOLUTION);
}

}  // namespace

// OK stores the fields and ends the dialog with 1, and Cancel ends it with 0 and leaves the
// options unchanged; every other command and message goes to DefDialogProc.
pf::Param PrintDialogProc(pf::Window dialog, pf::Message msg, pf::Param mp1, pf::Param mp2)
{
    switch (msg) {
    case pf::WM_INITDLG:
        InitDialog(dialog);
        return 0;
    case pf::WM_CONTROL:
        // The low word of mp1 carries the id of the control that notified.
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
