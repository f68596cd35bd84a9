/*
 * Holds the layouts of the program's five dialogs as constant tables and finds one of them by its
 * dialog id. Each control row gives a kind, an id, a text, four numbers that place and size the
 * control, and flags. Every group box, and most plain labels, carry NO_ID. CTL_GROUP sits on the
 * first control of each run of related fields, radio buttons, check boxes or push buttons, and
 * CTL_DISABLED marks fields and labels that start greyed out. In every table the push buttons have
 * the smallest second number (10 or 12). The arrays stay inside this file, and FindDialog is the
 * only way to reach them.
 */
#include "resources/ids.h"
#include "resources/resources.h"

namespace res {

namespace {

using K = ControlKind;

// Print (positions as laid out for the print settings).
constexpr DialogControl printControls[] = {
    {K::GroupBox, NO_ID, "Margins", 21, 38, 189, 39, 0},
    {K::Text, NO_ID, "Left", 29, 58, 20, 8, 0},
    {K::Text, NO_ID, "Top", 28, 44, 20, 8, 0},
    {K::EntryField, IDC_PRINT_LEFT_MARGIN, "", 60, 58, 32, 8, CTL_GROUP},
    {K::EntryField, IDC_PRINT_TOP_MARGIN, "", 60, 44, 32, 8, 0},
    {K::AutoCheckBox, IDC_PRINT_CENTER_HORIZONTALLY, "Center Horizontally", 108, 57, 93, 10, CTL_GROUP},
    {K::AutoCheckBox, IDC_PRINT_CENTER_VERTICALLY, "Center Vertically", 108, 44, 93, 10, 0},
    {K::GroupBox, NO_ID, "Bitmap Size", 21, 82, 135, 68, 0},
    {K::Text, NO_ID, "Bitmap Width:", 34, 129, 100, 8, 0},
    {K::Text, NO_ID, "Bitmap Height:", 34, 116, 100, 8, 0},
    {K::EntryField, IDC_PRINT_WIDTH, "", 110, 129, 32, 8, CTL_GROUP},
    {K::EntryField, IDC_PRINT_HEIGHT, "", 110, 116, 32, 8, 0},
    {K::AutoCheckBox, IDC_PRINT_KEEP_ASPECT, "Preserve Aspect Ratio", 38, 100, 110, 10, CTL_GROUP},
    {K::AutoCheckBox, IDC_PRINT_USE_PRINTER_RESOLUTION, "Use Printer Resolution", 38, 88, 110, 10, 0},
    {K::GroupBox, NO_ID, "Unit", 170, 109, 40, 41, 0},
    {K::AutoRadioButton, IDC_PRINT_UNIT_CM, "cm", 178, 129, 25, 10, CTL_GROUP},
    {K::AutoRadioButton, IDC_PRINT_UNIT_IN, "in", 178, 116, 25, 10, 0},
    {K::GroupBox, NO_ID, "", 170, 82, 40, 22, 0},
    {K::DefaultPushButton, IDC_OK, "~OK", 42, 12, 50, 14, CTL_GROUP},
    {K::PushButton, IDC_CANCEL, "~Cancel", 132, 12, 50, 14, 0},
};

// Image information: the value texts are filled in by the dialog procedure.
constexpr DialogControl infoControls[] = {
    {K::Text, NO_ID, "File format", 10, 100, 80, 8, 0},
    {K::Text, IDC_INFO_FORMAT, "", 95, 100, 90, 8, 0},
    {K::Text, NO_ID, "Bitmap width", 10, 88, 80, 8, 0},
    {K::Text, IDC_INFO_WIDTH, "", 95, 88, 90, 8, 0},
    {K::Text, NO_ID, "Bitmap heigth", 10, 76, 80, 8, 0},
    {K::Text, IDC_INFO_HEIGHT, "", 95, 76, 90, 8, 0},
    {K::Text, NO_ID, "Number of planes", 10, 64, 80, 8, 0},
    {K::Text, IDC_INFO_PLANES, "", 95, 64, 90, 8, 0},
    {K::Text, NO_ID, "Bits per Pixel", 10, 52, 80, 8, 0},
    {K::Text, IDC_INFO_BITS, "", 95, 52, 90, 8, 0},
    {K::Text, NO_ID, "Colors used", 10, 40, 80, 8, 0},
    {K::Text, IDC_INFO_COLORS, "", 95, 40, 90, 8, 0},
    {K::DefaultPushButton, IDC_INFO_OK, "~OK", 70, 10, 50, 14, CTL_GROUP},
};

// Dither image: Threshold and Random Factor start disabled until an
// algorithm that uses them is chosen.
constexpr DialogControl ditherControls[] = {
    {K::GroupBox, NO_ID, "Algorithm", 8, 60, 170, 92, 0},
    {K::AutoRadioButton, IDC_DITHER_CONSTANT_THRESHOLD, "Constant Threshold", 14, 130, 160, 10, CTL_GROUP},
    {K::AutoRadioButton, IDC_DITHER_RANDOM, "Random Numbers", 14, 118, 160, 10, 0},
    {K::AutoRadioButton, IDC_DITHER_MATRIX, "Dithering Matrix", 14, 106, 160, 10, 0},
    {K::AutoRadioButton, IDC_DITHER_MATRIX_RANDOM, "Dithering Matrix and Random Numbers", 14, 94, 160, 10, 0},
    {K::AutoRadioButton, IDC_DITHER_ERROR_1D, "1-Dimensional Error Recovery", 14, 82, 160, 10, 0},
    {K::AutoRadioButton, IDC_DITHER_FLOYD_STEINBERG, "Floyd-Steinberg Dithering", 14, 70, 160, 10, 0},
    {K::GroupBox, NO_ID, "Parameters", 186, 92, 90, 60, 0},
    {K::Text, IDC_DITHER_THRESHOLD_LABEL, "Threshold:", 192, 130, 70, 8, CTL_DISABLED},
    {K::EntryField, IDC_DITHER_THRESHOLD, "", 194, 120, 60, 8, CTL_GROUP | CTL_DISABLED},
    {K::Text, IDC_DITHER_RANDOM_FACTOR_LABEL, "Random Factor:", 192, 108, 70, 8, CTL_DISABLED},
    {K::EntryField, IDC_DITHER_RANDOM_FACTOR, "", 194, 98, 60, 8, CTL_DISABLED},
    {K::GroupBox, NO_ID, "Destination", 186, 44, 90, 44, 0},
    {K::AutoRadioButton, IDC_DITHER_TO_PRINTER, "Printer", 192, 64, 70, 10, CTL_GROUP},
    {K::AutoRadioButton, IDC_DITHER_TO_SCREEN, "Screen", 192, 52, 70, 10, 0},
    {K::AutoCheckBox, IDC_DITHER_WHITE_LIGHT_GREY, "Let white be light grey", 14, 44, 160, 10, CTL_GROUP},
    {K::DefaultPushButton, IDC_OK, "OK", 60, 10, 50, 14, CTL_GROUP},
    {K::PushButton, IDC_CANCEL, "Cancel", 170, 10, 50, 14, 0},
};

// Resize image: the custom-size and factor fields start disabled until
// their choice is checked.
constexpr DialogControl resizeControls[] = {
    {K::GroupBox, NO_ID, "Current size", 8, 168, 190, 30, 0},
    {K::EntryField, IDC_RESIZE_CURRENT_WIDTH, "", 18, 176, 50, 8, CTL_GROUP | CTL_READONLY},
    {K::Text, NO_ID, "X", 76, 176, 10, 8, 0},
    {K::EntryField, IDC_RESIZE_CURRENT_HEIGHT, "", 92, 176, 50, 8, CTL_READONLY},
    {K::GroupBox, NO_ID, "New size", 8, 50, 190, 112, 0},
    {K::AutoRadioButton, IDC_RESIZE_640_480, "640 x 480", 14, 140, 100, 10, CTL_GROUP},
    {K::AutoRadioButton, IDC_RESIZE_800_600, "800 x 600", 14, 128, 100, 10, 0},
    {K::AutoRadioButton, IDC_RESIZE_1024_768, "1024 x 768", 14, 116, 100, 10, 0},
    {K::AutoRadioButton, IDC_RESIZE_1280_1024, "1280 x 1024", 14, 104, 100, 10, 0},
    {K::AutoRadioButton, IDC_RESIZE_DESKTOP, "Maximum fit on desktop", 14, 92, 120, 10, 0},
    {K::AutoRadioButton, IDC_RESIZE_CUSTOM, "Custom size:", 14, 80, 70, 10, 0},
    {K::AutoRadioButton, IDC_RESIZE_FACTOR, "Resizing factor:", 14, 62, 70, 10, 0},
    {K::EntryField, IDC_RESIZE_CUSTOM_WIDTH, "", 90, 80, 40, 8, CTL_GROUP | CTL_DISABLED},
    {K::Text, IDC_RESIZE_CUSTOM_X, "X", 136, 80, 10, 8, CTL_DISABLED},
    {K::EntryField, IDC_RESIZE_CUSTOM_HEIGHT, "", 150, 80, 40, 8, CTL_DISABLED},
    {K::EntryField, IDC_RESIZE_FACTOR_PERCENT, "", 90, 62, 40, 8, CTL_DISABLED},
    {K::Text, IDC_RESIZE_PERCENT_SIGN, "%", 136, 62, 10, 8, CTL_DISABLED},
    {K::AutoCheckBox, IDC_RESIZE_KEEP_ASPECT, "Keep aspect ratio", 14, 34, 120, 10, CTL_GROUP},
    {K::DefaultPushButton, IDC_OK, "OK", 30, 10, 50, 14, CTL_GROUP},
    {K::PushButton, IDC_CANCEL, "Cancel", 120, 10, 50, 14, 0},
};

// Product information.
constexpr DialogControl productControls[] = {
    {K::CenteredText, NO_ID, "Lumy 1.7 for OS/2 - 32 bit", 85, 82, 170, 14, 0},
    {K::CenteredText, NO_ID, "February 1994", 85, 67, 170, 12, 0},
    {K::Bitmap, NO_ID, "#1", 12, 40, 50, 50, 0},
    {K::DefaultPushButton, IDC_OK, "~OK", 100, 10, 50, 14, CTL_GROUP},
};

// Lists every dialog the program has. Each row holds the dialog id, its title, four layout numbers
// for the dialog itself and, last, its control array. Each id appears once, so FindDialog's first
// match is the only possible match. A new dialog needs its own control array above and a row here.
constexpr DialogTemplate dialogs[] = {
    {DLG_PRINT, "Print", 50, 40, 231, 156, printControls},
    {DLG_IMAGE_INFO, "Image information", 60, 50, 200, 120, infoControls},
    {DLG_DITHER, "Dither image", 40, 30, 284, 160, ditherControls},
    {DLG_RESIZE, "Resize image", 50, 20, 206, 206, resizeControls},
    {DLG_PRODUCT_INFO, "Product information", 70, 60, 261, 110, productControls},
};

}  // namespace

// Returns the template whose id equals id, or nullptr when no row has it. The pointer refers to
// the static dialogs table, so it stays valid for the whole run and is never freed by the caller.
const DialogTemplate* FindDialog(std::uint16_t id)
{
    // This is a linear scan over five rows. The order of the rows does not change the result,
    // because the ids are distinct.
    for (const DialogTemplate& dialog : dialogs)
        if (dialog.id == id)
            return &dialog;
    // Reached for any id that names no dialog, such as an id of the help or message tables.
    return nullptr;
}

}  // namespace res
