// The Dither image dialog (DLG_DITHER): algorithm, threshold, random factor,
// destination and "Let white be light grey", kept in the options block.
#include "app/dialog_fields.h"
#include "app/dither_job.h"
#include "app/options.h"
#include "ops/dither.h"
#include "resources/ids.h"

namespace {

// The algorithm buttons in the algorithms' order: the button of algorithm 0 first.
constexpr std::uint16_t FIRST_ALGORITHM = IDC_DITHER_CONSTANT_THRESHOLD;
constexpr std::uint16_t LAST_ALGORITHM = IDC_DITHER_FLOYD_STEINBERG;
static_assert(LAST_ALGORITHM - FIRST_ALGORITHM == DITHER_FLOYD_STEINBERG);
constexpr std::size_t FIELD_CHARS = 19;

// The checked buttons while the dialog is open; the options block learns
// them only on OK.
std::uint16_t currentAlgorithm = FIRST_ALGORITHM;
std::uint16_t currentDestination = IDC_DITHER_TO_PRINTER;

void ApplyEnableRule(pf::Window dialog)
{
    // The threshold scales the matrix or is the constant itself; the random
    // factor only shakes the matrix.
    const bool threshold = currentAlgorithm == FIRST_ALGORITHM + DITHER_CONSTANT_THRESHOLD ||
                           currentAlgorithm == FIRST_ALGORITHM + DITHER_MATRIX ||
                           currentAlgorithm == FIRST_ALGORITHM + DITHER_MATRIX_RANDOM;
    const bool randomFactor = currentAlgorithm == FIRST_ALGORITHM + DITHER_MATRIX_RANDOM;
    pf::EnableDialogItem(dialog, IDC_DITHER_THRESHOLD, threshold);
    pf::EnableDialogItem(dialog, IDC_DITHER_THRESHOLD_LABEL, threshold);
    pf::EnableDialogItem(dialog, IDC_DITHER_RANDOM_FACTOR, randomFactor);
    pf::EnableDialogItem(dialog, IDC_DITHER_RANDOM_FACTOR_LABEL, randomFactor);
}

// Moves the check of a button group from `*current` to `id`.
void CheckInstead(pf::Window dialog, std::uint16_t* current, std::uint16_t id)
{
    pf::SetDialogItemChecked(dialog, *current, false);
    *current = id;
    pf::SetDialogItemChecked(dialog, *current, true);
}

void InitDialog(pf::Window dialog)
{
    pf::SetDialogItemText(dialog, IDC_DITHER_THRESHOLD, FormatDialogDecimal(viewerOptions.ditherThreshold));
    pf::SetDialogItemText(dialog, IDC_DITHER_RANDOM_FACTOR, FormatDialogDecimal(viewerOptions.ditherRandomFactor));
    currentAlgorithm = static_cast<std::uint16_t>(viewerOptions.ditherAlgorithm + FIRST_ALGORITHM);
    currentDestination = static_cast<std::uint16_t>(viewerOptions.ditherDestination);
    pf::SetDialogItemChecked(dialog, currentAlgorithm, true);
    pf::SetDialogItemChecked(dialog, currentDestination, true);
    pf::SetDialogFocus(dialog, currentAlgorithm);
    ApplyEnableRule(dialog);
    pf::SetDialogItemChecked(dialog, IDC_DITHER_WHITE_LIGHT_GREY, (viewerOptions.ditherWhiteLightGrey & 0xFFFF) != 0);
}

void StoreOptions(pf::Window dialog)
{
    viewerOptions.ditherDestination = static_cast<std::int16_t>(currentDestination);
    viewerOptions.ditherAlgorithm = static_cast<std::uint16_t>(currentAlgorithm - FIRST_ALGORITHM);
    // No range is checked: the values are used as typed.
    viewerOptions.ditherThreshold = LeadingDecimal(pf::QueryDialogItemText(dialog, IDC_DITHER_THRESHOLD, FIELD_CHARS));
    viewerOptions.ditherRandomFactor =
        LeadingDecimal(pf::QueryDialogItemText(dialog, IDC_DITHER_RANDOM_FACTOR, FIELD_CHARS));
    viewerOptions.ditherWhiteLightGrey = pf::QueryDialogItemChecked(dialog, IDC_DITHER_WHITE_LIGHT_GREY) ? 1 : 0;
}

}  // namespace

pf::Param DitherDialogProc(pf::Window dialog, pf::Message msg, pf::Param mp1, pf::Param mp2)
{
    switch (msg) {
    case pf::WM_INITDLG:
        InitDialog(dialog);
        return 0;
    case pf::WM_CONTROL: {
        const std::uint16_t id = pf::LowWord(mp1);
        if (id == IDC_DITHER_TO_PRINTER || id == IDC_DITHER_TO_SCREEN)
            CheckInstead(dialog, &currentDestination, id);
        else if (id >= FIRST_ALGORITHM && id <= LAST_ALGORITHM)
            CheckInstead(dialog, &currentAlgorithm, id);
        ApplyEnableRule(dialog);
        return 0;
    }
    case pf::WM_COMMAND:
        if (EndSettingsDialog(dialog, mp1, StoreOptions))
            return 0;
        break;
    default:
        break;
    }
    return pf::DefDialogProc(dialog, msg, mp1, mp2);
}
