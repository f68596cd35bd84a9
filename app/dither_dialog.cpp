// The Dither image dialog (dialog 300): algorithm, threshold, random factor,
// destination and "Let white be light grey", kept in the options block.
#include "app/dialog_fields.h"
#include "ops/dither.h"
#include "shell/commands.h"
#include "shell/options.h"

namespace {

constexpr std::uint16_t FIRST_ALGORITHM = 301;  // the button of algorithm 0
constexpr std::uint16_t LAST_ALGORITHM = 306;
constexpr std::uint16_t THRESHOLD = 307;
constexpr std::uint16_t RANDOM_FACTOR = 308;
constexpr std::uint16_t THRESHOLD_LABEL = 309;
constexpr std::uint16_t RANDOM_FACTOR_LABEL = 310;
constexpr std::uint16_t WHITE_LIGHT_GREY = 313;
constexpr std::size_t FIELD_CHARS = 19;

// The checked buttons while the dialog is open; the options block learns
// them only on OK.
std::uint16_t currentAlgorithm = FIRST_ALGORITHM;
std::uint16_t currentDestination = DITHER_TO_PRINTER;

void ApplyEnableRule(pf::Window dialog)
{
    // The threshold scales the matrix or is the constant itself; the random
    // factor only shakes the matrix.
    const bool threshold = currentAlgorithm == FIRST_ALGORITHM + DITHER_CONSTANT_THRESHOLD ||
                           currentAlgorithm == FIRST_ALGORITHM + DITHER_MATRIX ||
                           currentAlgorithm == FIRST_ALGORITHM + DITHER_MATRIX_RANDOM;
    const bool randomFactor = currentAlgorithm == FIRST_ALGORITHM + DITHER_MATRIX_RANDOM;
    pf::EnableDialogItem(dialog, THRESHOLD, threshold);
    pf::EnableDialogItem(dialog, THRESHOLD_LABEL, threshold);
    pf::EnableDialogItem(dialog, RANDOM_FACTOR, randomFactor);
    pf::EnableDialogItem(dialog, RANDOM_FACTOR_LABEL, randomFactor);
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
    pf::SetDialogItemText(dialog, THRESHOLD, FormatDialogDecimal(viewerOptions.ditherThreshold));
    pf::SetDialogItemText(dialog, RANDOM_FACTOR, FormatDialogDecimal(viewerOptions.ditherRandomFactor));
    currentAlgorithm = static_cast<std::uint16_t>(viewerOptions.ditherAlgorithm + FIRST_ALGORITHM);
    currentDestination = static_cast<std::uint16_t>(viewerOptions.ditherDestination);
    pf::SetDialogItemChecked(dialog, currentAlgorithm, true);
    pf::SetDialogItemChecked(dialog, currentDestination, true);
    pf::SetDialogFocus(dialog, currentAlgorithm);
    ApplyEnableRule(dialog);
    pf::SetDialogItemChecked(dialog, WHITE_LIGHT_GREY, (viewerOptions.ditherWhiteLightGrey & 0xFFFF) != 0);
}

void StoreOptions(pf::Window dialog)
{
    viewerOptions.ditherDestination = static_cast<std::int16_t>(currentDestination);
    viewerOptions.ditherAlgorithm = static_cast<std::uint16_t>(currentAlgorithm - FIRST_ALGORITHM);
    // No range is checked: the values are used as typed.
    viewerOptions.ditherThreshold = LeadingDecimal(pf::QueryDialogItemText(dialog, THRESHOLD, FIELD_CHARS));
    viewerOptions.ditherRandomFactor = LeadingDecimal(pf::QueryDialogItemText(dialog, RANDOM_FACTOR, FIELD_CHARS));
    viewerOptions.ditherWhiteLightGrey = pf::QueryDialogItemChecked(dialog, WHITE_LIGHT_GREY) ? 1 : 0;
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
        if (id == DITHER_TO_PRINTER || id == DITHER_TO_SCREEN)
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
