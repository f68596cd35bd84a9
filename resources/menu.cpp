/*
 * Provides the main menu and the accelerator table as data for the platform layer to build the
 * real menu and keys from. The fixed entries sit in a constant table without any Save As items.
 * BuildMenu takes the writable formats from the format table and inserts one item each under the
 * Save As submenu. MainMenu builds that merged list once and hands out spans over it. Accelerators
 * hands out a span over a constant array.
 */
#include <algorithm>
#include <vector>

#include "formats/format_table.h"
#include "resources/ids.h"
#include "resources/resources.h"

namespace res {

namespace {

// The attribute bit MenuEntry documents as MIA_DISABLED; entries carrying it start greyed out.
constexpr std::uint16_t DISABLED = 0x4000;
// The attribute bit MenuEntry documents as MIA_CHECKED; here it is set only on the three Window
// toggles, which start ticked.
constexpr std::uint16_t CHECKED = 0x2000;

// The menu without the Save As items, which MainMenu inserts.
constexpr MenuEntry menuWithoutSaveItems[] = {
    {0, MenuKind::Submenu, IDM_FILE, "~File", 0},
    {1, MenuKind::Item, IDM_OPEN, "~Open\tCtrl+O", 0},
    {1, MenuKind::Submenu, IDM_SAVE_AS, "Save ~As...", DISABLED},  // its items come from the format table
    {1, MenuKind::Separator, NO_ID, "", 0},
    {1, MenuKind::Item, IDM_MOVE_TO_TRASH, "Move to ~trash\tDel", DISABLED},
    {1, MenuKind::Item, IDM_PRINT, "~Print...\tCtrl+P", DISABLED},
    {1, MenuKind::Separator, NO_ID, "", 0},
    {1, MenuKind::Item, SC_CLOSE, "E~xit\tAlt+F4", 0},

    {0, MenuKind::Submenu, IDM_EDIT, "~Edit", 0},
    {1, MenuKind::Item, IDM_UNDO, "~Undo\tCtrl+Z", DISABLED},
    {1, MenuKind::Item, IDM_REDO, "R~edo\tCtrl+Y", DISABLED},
    {1, MenuKind::Separator, NO_ID, "", 0},
    {1, MenuKind::Item, IDM_COPY, "~Copy\tCtrl+Ins", DISABLED},
    {1, MenuKind::Item, IDM_PASTE, "~Paste\tShift+Ins", DISABLED},
    {1, MenuKind::Separator, NO_ID, "", 0},
    {1, MenuKind::Item, IDM_IMAGE_INFO, "Image ~information...\tCtrl+I", DISABLED},
    {1, MenuKind::Separator, NO_ID, "", 0},
    {1, MenuKind::Item, IDM_GRAY, "Convert to ~Gray\tCtrl+G", DISABLED},
    {1, MenuKind::Separator, NO_ID, "", 0},
    {1, MenuKind::Item, IDM_MIRROR_HORIZONTAL, "~Horizontal mirror\tCtrl+H", DISABLED},
    {1, MenuKind::Item, IDM_MIRROR_VERTICAL, "~Vertical mirror\tCtrl+V", DISABLED},
    {1, MenuKind::Item, IDM_ROTATE_LEFT, "Rotate ~Left\tCtrl+L", DISABLED},
    {1, MenuKind::Item, IDM_ROTATE_RIGHT, "Rotate ~Right\tCtrl+R", DISABLED},
    {1, MenuKind::Separator, NO_ID, "", 0},
    {1, MenuKind::Item, IDM_INVERT, "I~nvert", DISABLED},
    {1, MenuKind::Separator, NO_ID, "", 0},
    {1, MenuKind::Submenu, IDM_RESIZE, "Re~size image", DISABLED},
    {2, MenuKind::Item, IDM_RESIZE_CUSTOM, "Cu~stom...\tCtrl+S", 0},
    {2, MenuKind::Separator, NO_ID, "", 0},
    {2, MenuKind::Item, IDM_RESIZE_HALF, "~50 %", 0},
    {2, MenuKind::Item, IDM_RESIZE_DOUBLE, "~200 %", 0},
    {1, MenuKind::Separator, NO_ID, "", 0},
    {1, MenuKind::Item, IDM_DITHER, "~Dither...\tCtrl+D", DISABLED},

    {0, MenuKind::Submenu, IDM_WINDOW, "~Window", 0},
    {1, MenuKind::Item, IDM_ORIGINAL_SIZE, "~Original size", 0},
    {1, MenuKind::Submenu, IDM_WINDOW_SIZE, "~Window size", DISABLED},
    {2, MenuKind::Item, IDM_WINDOW_50, "~50 %", 0},
    {2, MenuKind::Item, IDM_WINDOW_100, "~100 %", 0},
    {2, MenuKind::Item, IDM_WINDOW_200, "~200 %", 0},
    {2, MenuKind::Item, IDM_WINDOW_300, "~300 %", 0},
    {1, MenuKind::Item, IDM_ZOOM_IN, "Zoom ~in\t+", 0},
    {1, MenuKind::Item, IDM_ZOOM_OUT, "Zoom ou~t\t-", 0},
    {1, MenuKind::Item, IDM_ACTUAL_PIXELS, "Actual pi~xels\t1", 0},
    {1, MenuKind::Item, IDM_FIT_TO_WINDOW, "~Fit to window\t0", 0},
    {1, MenuKind::Item, IDM_FULLSCREEN, "F~ullscreen\tF11", 0},
    {1, MenuKind::Item, IDM_ADJUST_WINDOW_SIZE, "~Adjust window size", CHECKED},
    {1, MenuKind::Item, IDM_ASPECT_RATIO, "Aspect ~Ratio", CHECKED},
    {1, MenuKind::Separator, NO_ID, "", 0},
    {1, MenuKind::Item, IDM_PALETTE_MANAGER, "Use ~Palette Manager", CHECKED},
    {1, MenuKind::Separator, NO_ID, "", 0},
    {1, MenuKind::Item, IDM_SAVE_OPTIONS, "~Save options", 0},
    {1, MenuKind::Item, IDM_SLIDESHOW, "Sli~deshow\tF5", 0},

    {0, MenuKind::Submenu, IDM_HELP, "~Help", 0},
    {1, MenuKind::Item, IDM_HELP_INDEX, "Help ~index", 0},
    {1, MenuKind::Item, IDM_GENERAL_HELP, "~General help", 0},
    {1, MenuKind::Item, IDM_USING_HELP, "~Using help", 0},
    {1, MenuKind::Separator, NO_ID, "", 0},
    {1, MenuKind::Item, IDM_PRODUCT_INFO, "~Product information", 0},
};

// Each letter twice, lower and upper case, so Caps Lock does not matter.
// clang-format off
constexpr Accelerator accelerators[] = {
    {KeyKind::Char, 'o', KEY_CTRL, IDM_OPEN},               {KeyKind::Char, 'O', KEY_CTRL, IDM_OPEN},
    {KeyKind::Char, 'p', KEY_CTRL, IDM_PRINT},              {KeyKind::Char, 'P', KEY_CTRL, IDM_PRINT},
    {KeyKind::Virtual, VK_INSERT, KEY_CTRL, IDM_COPY},      {KeyKind::Virtual, VK_INSERT, KEY_SHIFT, IDM_PASTE},
    {KeyKind::Char, 'i', KEY_CTRL, IDM_IMAGE_INFO},         {KeyKind::Char, 'I', KEY_CTRL, IDM_IMAGE_INFO},
    {KeyKind::Char, 'g', KEY_CTRL, IDM_GRAY},               {KeyKind::Char, 'G', KEY_CTRL, IDM_GRAY},
    {KeyKind::Char, 'h', KEY_CTRL, IDM_MIRROR_HORIZONTAL},  {KeyKind::Char, 'H', KEY_CTRL, IDM_MIRROR_HORIZONTAL},
    {KeyKind::Char, 'v', KEY_CTRL, IDM_MIRROR_VERTICAL},    {KeyKind::Char, 'V', KEY_CTRL, IDM_MIRROR_VERTICAL},
    {KeyKind::Char, 'l', KEY_CTRL, IDM_ROTATE_LEFT},        {KeyKind::Char, 'L', KEY_CTRL, IDM_ROTATE_LEFT},
    {KeyKind::Char, 'r', KEY_CTRL, IDM_ROTATE_RIGHT},       {KeyKind::Char, 'R', KEY_CTRL, IDM_ROTATE_RIGHT},
    {KeyKind::Char, 'd', KEY_CTRL, IDM_DITHER},             {KeyKind::Char, 'D', KEY_CTRL, IDM_DITHER},
    {KeyKind::Char, 's', KEY_CTRL, IDM_RESIZE_CUSTOM},      {KeyKind::Char, 'S', KEY_CTRL, IDM_RESIZE_CUSTOM},
    // Undo on Ctrl+Z; Redo on Ctrl+Y and Ctrl+Shift+Z (upper case 'Z' is the
    // key with Shift, so Undo has the lower case only).
    {KeyKind::Char, 'z', KEY_CTRL, IDM_UNDO},
    {KeyKind::Char, 'y', KEY_CTRL, IDM_REDO},               {KeyKind::Char, 'Y', KEY_CTRL, IDM_REDO},
    {KeyKind::Char, 'Z', KEY_CTRL | KEY_SHIFT, IDM_REDO},
    // Paging through the folder: no modifier, so they work as a picture viewer's keys do.
    {KeyKind::Virtual, VK_RIGHT, 0, CMD_NEXT_PICTURE},      {KeyKind::Virtual, VK_PAGEDOWN, 0, CMD_NEXT_PICTURE},
    {KeyKind::Virtual, VK_LEFT, 0, CMD_PREVIOUS_PICTURE},   {KeyKind::Virtual, VK_PAGEUP, 0, CMD_PREVIOUS_PICTURE},
    {KeyKind::Virtual, VK_ESC, 0, CMD_CANCEL_DITHER},
    // Zoom: the keys of the items, '=' (Plus without Shift on many
    // keyboards), and each with Ctrl as other viewers have them.
    {KeyKind::Char, '=', 0, IDM_ZOOM_IN},                   {KeyKind::Char, '+', KEY_CTRL, IDM_ZOOM_IN},
    {KeyKind::Char, '=', KEY_CTRL, IDM_ZOOM_IN},            {KeyKind::Char, '-', KEY_CTRL, IDM_ZOOM_OUT},
    {KeyKind::Char, '1', KEY_CTRL, IDM_ACTUAL_PIXELS},      {KeyKind::Char, '0', KEY_CTRL, IDM_FIT_TO_WINDOW},
    // The pages of the shown file: the paging keys with Ctrl.
    {KeyKind::Virtual, VK_PAGEDOWN, KEY_CTRL, CMD_NEXT_PAGE}, {KeyKind::Virtual, VK_PAGEUP, KEY_CTRL, CMD_PREVIOUS_PAGE},
    {KeyKind::Virtual, VK_SPACE, 0, CMD_TOGGLE_PLAYBACK},
};
// clang-format on

}  // namespace

namespace {

// The menu with one Save As item per written format, in the order of their
// places in the submenu.
std::vector<MenuEntry> BuildMenu()
{
    // Pointers into the format table's rows. Each new entry copies row->saveMenuText as a pointer,
    // so those texts must live as long as the cached menu does.
    std::vector<const FormatRow*> written;
    // A row gets an item only if it has an encoder and a nonzero save command; a row with an
    // encoder but command 0 is left out.
    for (const FormatRow& row : Formats())
        if (row.encode && row.saveCommand != 0)
            written.push_back(&row);
    // Stable, so rows with equal saveMenuPosition keep their format-table order. For example,
    // positions 2, 1, 2 give the order: second row, first row, third row.
    std::stable_sort(written.begin(), written.end(),
                     [](const FormatRow* a, const FormatRow* b) { return a->saveMenuPosition < b->saveMenuPosition; });
    // Filled fresh from the fixed table, whose order is the display order the platform layer
    // walks.
    std::vector<MenuEntry> menu;
    for (const MenuEntry& entry : menuWithoutSaveItems) {
        // The Save As submenu entry itself is pushed first, so the inserted items directly follow
        // it.
        menu.push_back(entry);
        // Matches only the single Save As entry. If no format qualifies, the submenu stays with no
        // items and keeps its DISABLED attribute.
        if (entry.id == IDM_SAVE_AS) {
            // Each item gets depth entry.depth + 1, here 1 + 1 = 2, which makes it a child of the
            // submenu. The Separator after it is back at depth 1, which closes the submenu after
            // exactly these items.
            for (const FormatRow* row : written)
                menu.push_back({entry.depth + 1, MenuKind::Item, row->saveCommand, row->saveMenuText, 0});
        }
    }
    // Returns the fixed entries plus one entry per qualifying format.
    return menu;
}

}  // namespace

// Returns the whole menu in display order, with the Save As items already merged in.
std::span<const MenuEntry> MainMenu()
{
    // A function-local static is built on the first call, and C++ makes that initialization
    // thread-safe. Later calls reuse the same vector, so every span handed out stays valid until
    // the program ends, and the format table is read only once.
    static const std::vector<MenuEntry> menu = BuildMenu();
    return menu;
}

// Returns every key binding. The same command may appear under several keys, such as both letter
// cases, or Ctrl+Y and Ctrl+Shift+Z.
std::span<const Accelerator> Accelerators()
{
    // The constant array converts to a span covering all its entries; nothing is copied and
    // nothing is built at run time.
    return accelerators;
}

}  // namespace res
