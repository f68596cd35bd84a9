// The Resize image dialog (DLG_RESIZE): the New size choice, the custom size,
// the factor in per cent and Keep aspect ratio, kept in the options block.
#include <mutex>

#include "app/dialog_fields.h"
#include "app/image_record.h"
#include "app/options.h"
#include "app/resize.h"
#include "ops/resize.h"
#include "resources/ids.h"

namespace {

// The most characters read from each edit field when the values are stored.
constexpr std::size_t FIELD_CHARS = 9;

// The checked New size button while the dialog is open; the options block
// learns it only on OK.
std::uint16_t currentChoice = IDC_RESIZE_640_480;

// Custom size fields are enabled only with Custom checked and the percent field only with Factor
// checked; any other choice disables both groups.
void ApplyEnableRule(pf::Window dialog)
{
    const bool custom = currentChoice == IDC_RESIZE_CUSTOM;
    const bool factor = currentChoice == IDC_RESIZE_FACTOR;
    for (std::uint16_t id : {IDC_RESIZE_CUSTOM_WIDTH, IDC_RESIZE_CUSTOM_HEIGHT, IDC_RESIZE_CUSTOM_X})
        pf::EnableDialogItem(dialog, id, custom);
    for (std::uint16_t id : {IDC_RESIZE_FACTOR_PERCENT, IDC_RESIZE_PERCENT_SIGN})
        pf::EnableDialogItem(dialog, id, factor);
}

void InitDialog(pf::Window dialog)
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool known = false;
    {
        // A dithering run may be replacing the picture.
        std::lock_guard lock(RecordMutex());
        // Under the lock only the two sizes are copied; the fields are set after it is released.
        if (const Picture& picture = Record().picture()) {
            width = static_cast<std::int32_t>(picture.width());
            height = static_cast<std::int32_t>(picture.height());
            known = true;
        }
    }
    // Without a picture the current size fields keep the dialog's own text.
    if (known) {
        pf::SetDialogItemText(dialog, IDC_RESIZE_CURRENT_WIDTH, FormatDialogInteger(width));
        pf::SetDialogItemText(dialog, IDC_RESIZE_CURRENT_HEIGHT, FormatDialogInteger(height));
    }
    // The factor is shown as a percentage: 1.5 gives the value 150.
    pf::SetDialogItemText(dialog, IDC_RESIZE_FACTOR_PERCENT, FormatDialogDecimal(viewerOptions.resizeFactor * 100.0f));
    pf::SetDialogItemText(dialog, IDC_RESIZE_CUSTOM_WIDTH, FormatDialogInteger(viewerOptions.resizeWidth));
    pf::SetDialogItemText(dialog, IDC_RESIZE_CUSTOM_HEIGHT, FormatDialogInteger(viewerOptions.resizeHeight));
    currentChoice = static_cast<std::uint16_t>(viewerOptions.resizeChoice);
    pf::SetDialogItemChecked(dialog, currentChoice, true);
    pf::SetDialogFocus(dialog, currentChoice);
    // Only the low 16 bits count, so a stored 0x10000 shows unchecked.
    pf::SetDialogItemChecked(dialog, IDC_RESIZE_KEEP_ASPECT, (viewerOptions.resizeKeepAspect & 0xFFFF) != 0);
    ApplyEnableRule(dialog);
}

void StoreOptions(pf::Window dialog)
{
    viewerOptions.resizeChoice = static_cast<std::int16_t>(currentChoice);
    // The percent is parsed from the field's leading number and turned into the factor by
    // ResizeFactorFromPercent.
    const float percent = LeadingDecimal(pf::QueryDialogItemText(dialog, IDC_RESIZE_FACTOR_PERCENT, FIELD_CHARS));
    // Disabled fields are read too: what was typed there is kept.
    viewerOptions.resizeWidth = LeadingInteger(pf::QueryDialogItemText(dialog, IDC_RESIZE_CUSTOM_WIDTH, FIELD_CHARS));
    viewerOptions.resizeHeight = LeadingInteger(pf::QueryDialogItemText(dialog, IDC_RESIZE_CUSTOM_HEIGHT, FIELD_CHARS));
    viewerOptions.resizeKeepAspect = pf::QueryDialogItemChecked(dialog, IDC_RESIZE_KEEP_ASPECT) ? 1 : 0;
    viewerOptions.resizeFactor = ResizeFactorFromPercent(percent);
}

}  // namespace

pf::Param ResizeDialogProc(pf::Window dialog, pf::Message msg, pf::Param mp1, pf::Param mp2)
{
    switch (msg) {
    case pf::WM_INITDLG:
        InitDialog(dialog);
        return 0;
    case pf::WM_CONTROL: {
        const std::uint16_t id = pf::LowWord(mp1);
        // Only the New size buttons, whose ids lie in this range, move the check; other controls
        // just re-run the enable rule.
        if (id >= IDC_RESIZE_640_480 && id <= IDC_RESIZE_FACTOR) {
            // The old button is unchecked by hand before the new one is checked, keeping
            // currentChoice and the one checked button in step.
            pf::SetDialogItemChecked(dialog, currentChoice, false);
            currentChoice = id;
            pf::SetDialogItemChecked(dialog, currentChoice, true);
        }
        ApplyEnableRule(dialog);
        return 0;
    }
    case pf::WM_COMMAND:
        // EndSettingsDialog is given StoreOptions to save the fields; when it reports the command
        // handled, the default procedure is skipped.
        if (EndSettingsDialog(dialog, mp1, StoreOptions))
            return 0;
        break;
    default:
        break;
    }
    return pf::DefDialogProc(dialog, msg, mp1, mp2);
}
