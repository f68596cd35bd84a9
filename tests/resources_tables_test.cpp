/*
 * Checks the built-in resource tables that the windows, keys and help rely on: the main menu's
 * entries and separators, the keyboard accelerators, the string and message tables, the help
 * tables that pick a panel for a window or control, the help text with its links and pictures, and
 * the dialog templates. Most tests walk a table returned by res and compare it row by row with an
 * expected list written here. A new menu item, key or panel must therefore be added to both in the
 * same position. The help checks cross the tables, so every panel that a table, link or picture
 * names must be found by FindHelpPanel.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "resources/ids.h"
#include "resources/resources.h"

namespace {

TEST(Resources, MenuOrderTextsAndAttributes)
{
    // Attributes are compared as raw words. The text after a tab is the key shown next to the
    // item, which TheManualHoldsTogether looks up on the Keys page.
    struct Row {
        std::uint16_t id;
        const char* text;
        std::uint16_t attributes;
    };
    // Every non-separator entry in menu order, submenu headers and submenu items included, so an
    // item's index here is its position in the flattened menu.
    const Row want[] = {
        {IDM_FILE, "~File", 0},
        {IDM_OPEN, "~Open\tCtrl+O", 0},
        {IDM_SAVE_AS, "Save ~As...", 0x4000},
        {IDM_SAVE_GIF, "CompuServe GIF", 0},
        {IDM_SAVE_JPEG, "JPEG", 0},
        {IDM_SAVE_OS2_BMP, "OS/2 1.x BMP", 0},
        {IDM_SAVE_PNG, "PNG", 0},
        {IDM_SAVE_SUN_PM, "Sun Release 4.0 PM", 0},
        {IDM_SAVE_WIN_BMP, "Windows 3.x BMP", 0},
        {IDM_SAVE_PCX, "ZSoft PCX", 0},
        {IDM_SAVE_WEBP, "WebP", 0},
        {IDM_SAVE_AVIF, "AVIF", 0},
        {IDM_SAVE_JXL, "JPEG XL", 0},
        {IDM_MOVE_TO_TRASH, "Move to ~trash\tDel", 0x4000},
        {IDM_PRINT, "~Print...\tCtrl+P", 0x4000},
        {SC_CLOSE, "E~xit\tAlt+F4", 0},
        {IDM_EDIT, "~Edit", 0},
        {IDM_UNDO, "~Undo\tCtrl+Z", 0x4000},
        {IDM_REDO, "R~edo\tCtrl+Y", 0x4000},
        {IDM_COPY, "~Copy\tCtrl+Ins", 0x4000},
        {IDM_PASTE, "~Paste\tShift+Ins", 0x4000},
        {IDM_IMAGE_INFO, "Image ~information...\tCtrl+I", 0x4000},
        {IDM_GRAY, "Convert to ~Gray\tCtrl+G", 0x4000},
        {IDM_MIRROR_HORIZONTAL, "~Horizontal mirror\tCtrl+H", 0x4000},
        {IDM_MIRROR_VERTICAL, "~Vertical mirror\tCtrl+V", 0x4000},
        {IDM_ROTATE_LEFT, "Rotate ~Left\tCtrl+L", 0x4000},
        {IDM_ROTATE_RIGHT, "Rotate ~Right\tCtrl+R", 0x4000},
        {IDM_INVERT, "I~nvert", 0x4000},
        {IDM_RESIZE, "Re~size image", 0x4000},
        {IDM_RESIZE_CUSTOM, "Cu~stom...\tCtrl+S", 0},
        {IDM_RESIZE_HALF, "~50 %", 0},
        {IDM_RESIZE_DOUBLE, "~200 %", 0},
        {IDM_DITHER, "~Dither...\tCtrl+D", 0x4000},
        {IDM_WINDOW, "~Window", 0},
        {IDM_ORIGINAL_SIZE, "~Original size", 0},
        {IDM_WINDOW_SIZE, "~Window size", 0x4000},
        {IDM_WINDOW_50, "~50 %", 0},
        {IDM_WINDOW_100, "~100 %", 0},
        {IDM_WINDOW_200, "~200 %", 0},
        {IDM_WINDOW_300, "~300 %", 0},
        {IDM_ZOOM_IN, "Zoom ~in\t+", 0},
        {IDM_ZOOM_OUT, "Zoom ou~t\t-", 0},
        {IDM_ACTUAL_PIXELS, "Actual pi~xels\t1", 0},
        {IDM_FIT_TO_WINDOW, "~Fit to window\t0", 0},
        {IDM_FULLSCREEN, "F~ullscreen\tF11", 0},
        {IDM_ADJUST_WINDOW_SIZE, "~Adjust window size", 0x2000},
        {IDM_ASPECT_RATIO, "Aspect ~Ratio", 0x2000},
        {IDM_PALETTE_MANAGER, "Use ~Palette Manager", 0x2000},
        {IDM_SAVE_OPTIONS, "~Save options", 0},
        {IDM_SLIDESHOW, "Sli~deshow\tF5", 0},
        {IDM_HELP, "~Help", 0},
        {IDM_HELP_INDEX, "Help ~index", 0},
        {IDM_GENERAL_HELP, "~General help", 0},
        {IDM_USING_HELP, "~Using help", 0},
        {IDM_PRODUCT_INFO, "~Product information", 0},
    };
    // Separators are dropped so that items[i] lines up with want[i].
    std::vector<const res::MenuEntry*> items;
    for (const res::MenuEntry& entry : res::MainMenu())
        if (entry.kind != res::MenuKind::Separator)
            items.push_back(&entry);
    // Checked first so the loop below never reads past either array when an entry is added or
    // removed.
    ASSERT_EQ(items.size(), std::size(want));
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->id, want[i].id) << i;
        EXPECT_STREQ(items[i]->text, want[i].text) << i;
        EXPECT_EQ(items[i]->attributes, want[i].attributes) << i;
    }
}

// The item each separator follows (0 when it is first in its menu).
TEST(Resources, MenuSeparatorsStandWhereTheyBelong)
{
    // previous is the id of the last non-separator entry seen, starting at 0. Each separator
    // therefore records the entry just before it, whether an item or a submenu header.
    std::vector<std::uint16_t> before;
    std::uint16_t previous = 0;
    for (const res::MenuEntry& entry : res::MainMenu()) {
        if (entry.kind == res::MenuKind::Separator)
            before.push_back(previous);
        else
            previous = entry.id;
    }
    // In the File menu the separators follow the Save As submenu's last item (JPEG XL, the last format added) and
    // Print.
    EXPECT_EQ(before,
              (std::vector<std::uint16_t>{IDM_SAVE_JXL, IDM_PRINT, IDM_REDO, IDM_PASTE, IDM_IMAGE_INFO, IDM_GRAY,
                                          IDM_ROTATE_RIGHT, IDM_INVERT, IDM_RESIZE_CUSTOM, IDM_RESIZE_DOUBLE,
                                          IDM_ASPECT_RATIO, IDM_PALETTE_MANAGER, IDM_USING_HELP}));
}

TEST(Resources, AcceleratorsGiveEveryLetterInBothCases)
{
    // Each letter is bound with Ctrl to its command in both upper and lower case, so Ctrl+o and
    // Ctrl+O run the same item.
    const std::pair<char, std::uint16_t> letters[] = {{'O', IDM_OPEN},
                                                      {'P', IDM_PRINT},
                                                      {'I', IDM_IMAGE_INFO},
                                                      {'G', IDM_GRAY},
                                                      {'H', IDM_MIRROR_HORIZONTAL},
                                                      {'V', IDM_MIRROR_VERTICAL},
                                                      {'L', IDM_ROTATE_LEFT},
                                                      {'R', IDM_ROTATE_RIGHT},
                                                      {'D', IDM_DITHER},
                                                      {'S', IDM_RESIZE_CUSTOM}};
    // True only for an accelerator matching all four fields exactly; a binding with an extra
    // modifier does not count.
    auto has = [](res::KeyKind kind, std::uint16_t key, std::uint16_t modifiers, std::uint16_t command) {
        for (const res::Accelerator& a : res::Accelerators())
            if (a.kind == kind && a.key == key && a.modifiers == modifiers && a.command == command)
                return true;
        return false;
    };
    for (const auto& [letter, command] : letters) {
        EXPECT_TRUE(has(res::KeyKind::Char, letter, res::KEY_CTRL, command)) << letter;
        EXPECT_TRUE(has(res::KeyKind::Char, std::tolower(letter), res::KEY_CTRL, command)) << letter;
    }
    // Ctrl+Insert copies and Shift+Insert pastes, matching the texts of those menu items.
    EXPECT_TRUE(has(res::KeyKind::Virtual, res::VK_INSERT, res::KEY_CTRL, IDM_COPY));
    EXPECT_TRUE(has(res::KeyKind::Virtual, res::VK_INSERT, res::KEY_SHIFT, IDM_PASTE));
    // Paging through the folder: the arrows and the page keys, without modifiers.
    EXPECT_TRUE(has(res::KeyKind::Virtual, res::VK_RIGHT, 0, CMD_NEXT_PICTURE));
    EXPECT_TRUE(has(res::KeyKind::Virtual, res::VK_PAGEDOWN, 0, CMD_NEXT_PICTURE));
    EXPECT_TRUE(has(res::KeyKind::Virtual, res::VK_LEFT, 0, CMD_PREVIOUS_PICTURE));
    EXPECT_TRUE(has(res::KeyKind::Virtual, res::VK_PAGEUP, 0, CMD_PREVIOUS_PICTURE));
    // Esc stops a running dithering job.
    EXPECT_TRUE(has(res::KeyKind::Virtual, res::VK_ESC, 0, CMD_CANCEL_DITHER));
    // Zoom: besides the items' own keys, '=' and the Ctrl variants.
    EXPECT_TRUE(has(res::KeyKind::Char, '=', 0, IDM_ZOOM_IN));
    EXPECT_TRUE(has(res::KeyKind::Char, '+', res::KEY_CTRL, IDM_ZOOM_IN));
    EXPECT_TRUE(has(res::KeyKind::Char, '=', res::KEY_CTRL, IDM_ZOOM_IN));
    EXPECT_TRUE(has(res::KeyKind::Char, '-', res::KEY_CTRL, IDM_ZOOM_OUT));
    EXPECT_TRUE(has(res::KeyKind::Char, '1', res::KEY_CTRL, IDM_ACTUAL_PIXELS));
    EXPECT_TRUE(has(res::KeyKind::Char, '0', res::KEY_CTRL, IDM_FIT_TO_WINDOW));
    // The pages of a file: the page keys with Ctrl.
    EXPECT_TRUE(has(res::KeyKind::Virtual, res::VK_PAGEDOWN, res::KEY_CTRL, CMD_NEXT_PAGE));
    EXPECT_TRUE(has(res::KeyKind::Virtual, res::VK_PAGEUP, res::KEY_CTRL, CMD_PREVIOUS_PAGE));
    EXPECT_TRUE(has(res::KeyKind::Virtual, res::VK_SPACE, 0, CMD_TOGGLE_PLAYBACK));
    // The checks above cover 36 bindings: 20 letters, 2 Insert, 4 paging, Esc, 6 zoom, 2 page and
    // Space. A total of 40 means four more entries exist, so adding or dropping any key changes
    // this count.
    EXPECT_EQ(res::Accelerators().size(), 40u);
}

TEST(Resources, StringAndMessageTables)
{
    EXPECT_STREQ(res::LoadString(STR_TITLE), "Lumy 1.7");
    EXPECT_STREQ(res::LoadString(STR_HELP_LIBRARY), "lumy.hlp");
    EXPECT_STREQ(res::LoadString(STR_HELP_TITLE), "Lumy Help");
    EXPECT_STREQ(res::LoadString(STR_TITLE_SEPARATOR), " - ");
    EXPECT_STREQ(res::LoadString(STR_OPTIONS_FILE), "lumy.ini");
    // An id with no entry returns nullptr rather than an empty string.
    EXPECT_EQ(res::LoadString(11), nullptr);  // no such string
    EXPECT_STREQ(res::LoadMessage(MSG_HELP_MANAGER_FAILED), "Failed to load help manager.");
    EXPECT_STREQ(res::LoadMessage(MSG_PRINT_FAILED), "Error while printing.  Printing aborted.");
    EXPECT_STREQ(res::LoadMessage(MSG_NO_TUTORIAL), "This application still doesn't offer any tutorial.");
    // Ids 5 to 7 are gaps inside the range, while 0 and 26 lie outside it. The loop below skips
    // every id that returns nullptr.
    for (std::uint16_t missing : {0, 5, 6, 7, 26})  // no such messages
        EXPECT_EQ(res::LoadMessage(missing), nullptr) << missing;
    for (std::uint16_t id = 1; id <= 25; ++id) {
        if (const char* text = res::LoadMessage(id)) {
            // Fewer than 80 characters leaves room for the terminating zero.
            EXPECT_LT(std::string(text).size(), 80u) << id;  // the texts fit an 80-byte buffer
        }
    }
}

TEST(Resources, HelpTablesAndTheirPanels)
{
    // Six rows: the main window and the message box here, then the four dialogs, which
    // EveryDialogFieldHasHelp checks at indexes 2 to 5.
    const auto table = res::HelpTable(HELP_TABLE_MAIN);
    ASSERT_EQ(table.size(), 6u);
    EXPECT_EQ(table[0].windowId, ID_MAIN_WINDOW);
    EXPECT_EQ(table[0].subtableId, HELP_SUBTABLE_MAIN_WINDOW);
    EXPECT_EQ(table[0].extendedPanel, 2100);
    EXPECT_EQ(table[1].windowId, ID_MESSAGE_BOX);
    EXPECT_EQ(table[1].subtableId, HELP_SUBTABLE_MESSAGE_BOX);
    EXPECT_EQ(table[1].extendedPanel, 3100);

    // The subtable's order differs from the menu's. Gray comes before Image information, the
    // mirrors follow the rotations, two panels without an item sit after the Help items, and Move
    // to trash and Slideshow come last.
    const std::uint16_t order[] = {IDM_FILE,
                                   IDM_OPEN,
                                   IDM_SAVE_AS,
                                   IDM_PRINT,
                                   SC_CLOSE,
                                   IDM_EDIT,
                                   IDM_UNDO,
                                   IDM_REDO,
                                   IDM_COPY,
                                   IDM_PASTE,
                                   IDM_GRAY,
                                   IDM_IMAGE_INFO,
                                   IDM_ROTATE_LEFT,
                                   IDM_ROTATE_RIGHT,
                                   IDM_MIRROR_HORIZONTAL,
                                   IDM_MIRROR_VERTICAL,
                                   IDM_INVERT,
                                   IDM_RESIZE,
                                   IDM_DITHER,
                                   IDM_WINDOW,
                                   IDM_ORIGINAL_SIZE,
                                   IDM_WINDOW_SIZE,
                                   IDM_ZOOM_IN,
                                   IDM_ZOOM_OUT,
                                   IDM_ACTUAL_PIXELS,
                                   IDM_FIT_TO_WINDOW,
                                   IDM_FULLSCREEN,
                                   IDM_ADJUST_WINDOW_SIZE,
                                   IDM_ASPECT_RATIO,
                                   IDM_PALETTE_MANAGER,
                                   IDM_SAVE_OPTIONS,
                                   IDM_HELP,
                                   IDM_HELP_INDEX,
                                   IDM_GENERAL_HELP,
                                   IDM_USING_HELP,
                                   IDH_PANEL_WITHOUT_ITEM_1,
                                   IDH_PANEL_WITHOUT_ITEM_2,
                                   IDM_PRODUCT_INFO,
                                   IDM_MOVE_TO_TRASH,
                                   IDM_SLIDESHOW};
    // Compared by position, so a row added to the subtable must be added to order at the same
    // index.
    const auto sub = res::HelpSubtable(HELP_SUBTABLE_MAIN_WINDOW);
    ASSERT_EQ(sub.size(), std::size(order));
    for (std::size_t i = 0; i < sub.size(); ++i)
        EXPECT_EQ(sub[i].itemId, order[i]) << i;
    // Spot checks by position: 4 is Exit, 22 Zoom in, 26 Fullscreen and 37 Product information.
    EXPECT_EQ(sub[4].panel, 2290);
    EXPECT_EQ(sub[37].panel, 2980);
    EXPECT_EQ(sub[22].panel, 2435);
    EXPECT_EQ(sub[26].panel, 2437);
    ASSERT_EQ(res::HelpSubtable(HELP_SUBTABLE_MESSAGE_BOX).size(), 1u);
    EXPECT_EQ(res::HelpSubtable(HELP_SUBTABLE_MESSAGE_BOX)[0].panel, 3110);

    // Every panel a table names exists in the help text.
    std::set<std::uint16_t> named = {2100, 3100};
    // named collects the main table's two extended panels, each subtable row's panel and the
    // message box's one panel. A panel shared by several rows is then looked up only once.
    for (const auto& row : sub)
        named.insert(row.panel);
    named.insert(3110);
    for (std::uint16_t panel : named)
        EXPECT_NE(res::FindHelpPanel(panel), nullptr) << panel;
}

TEST(Resources, EveryDialogFieldHasHelp)
{
    // The dialogs' rows follow the main frame's and the message boxes'.
    const struct {
        std::uint16_t dialog;
        std::uint16_t extendedPanel;
    } dialogs[] = {{DLG_PRINT, 2500}, {DLG_IMAGE_INFO, 2530}, {DLG_DITHER, 2560}, {DLG_RESIZE, 2600}};
    const auto table = res::HelpTable(HELP_TABLE_MAIN);
    for (std::size_t i = 0; i < std::size(dialogs); ++i) {
        // Stops before indexing past the main table if it has fewer than six rows.
        ASSERT_LT(i + 2, table.size());
        EXPECT_EQ(table[i + 2].windowId, dialogs[i].dialog);
        EXPECT_EQ(table[i + 2].extendedPanel, dialogs[i].extendedPanel);
    }
    for (const auto& d : dialogs) {
        const res::DialogTemplate* dialog = res::FindDialog(d.dialog);
        ASSERT_NE(dialog, nullptr);
        for (const res::DialogControl& control : dialog->controls) {
            // Fields are entry fields, auto check boxes and auto radio buttons. The image
            // information dialog also counts its text controls.
            const bool field = control.kind == res::ControlKind::EntryField ||
                               control.kind == res::ControlKind::AutoCheckBox ||
                               control.kind == res::ControlKind::AutoRadioButton ||
                               (d.dialog == DLG_IMAGE_INFO && control.kind == res::ControlKind::Text);
            // Controls without an id are skipped, since there is nothing to look them up by.
            if (!field || control.id == res::NO_ID)
                continue;
            const std::uint16_t panel = res::HelpPanelFor(HELP_TABLE_MAIN, d.dialog, control.id);
            // A field must have a panel of its own, not the dialog's fallback, and that panel must
            // exist.
            EXPECT_NE(panel, d.extendedPanel) << d.dialog << " " << control.id;
            EXPECT_NE(res::FindHelpPanel(panel), nullptr) << d.dialog << " " << control.id;
        }
        // A button, or anything the subtable does not name, gets the dialog's own panel.
        EXPECT_EQ(res::HelpPanelFor(HELP_TABLE_MAIN, d.dialog, IDC_OK), d.extendedPanel);
    }
    // Lookups outside the dialog loop. An unknown item of the main window falls back to its
    // extended panel, 2100. A dialog missing from the table gives 0, and so does an unknown table.
    EXPECT_EQ(res::HelpPanelFor(HELP_TABLE_MAIN, DLG_DITHER, IDC_DITHER_FLOYD_STEINBERG), 2566);
    EXPECT_EQ(res::HelpPanelFor(HELP_TABLE_MAIN, ID_MAIN_WINDOW, IDM_OPEN), 2220);
    EXPECT_EQ(res::HelpPanelFor(HELP_TABLE_MAIN, ID_MAIN_WINDOW, 4711), 2100);
    EXPECT_EQ(res::HelpPanelFor(HELP_TABLE_MAIN, DLG_PRODUCT_INFO, IDC_OK), 0);  // Product information has no help
    EXPECT_EQ(res::HelpPanelFor(4711, ID_MAIN_WINDOW, IDM_OPEN), 0);
}

// Links inside the texts, in their "[[NNNN]]" form.
std::vector<std::uint16_t> LinksOf(const std::string& text)
{
    std::vector<std::uint16_t> links;
    for (std::size_t at = text.find("[["); at != std::string::npos; at = text.find("[[", at + 2)) {
        const std::size_t end = text.find("]]", at);
        // A well-formed link is two opening brackets, four characters and two closing ones, so its
        // closing pair starts exactly six past the opening. Anything else is recorded as link 0
        // and goes through the caller's lookup like any other link.
        if (end == std::string::npos || end != at + 6) {
            links.push_back(0);  // malformed
            continue;
        }
        // std::stoi reads the four characters between the pairs as a decimal number.
        links.push_back(static_cast<std::uint16_t>(std::stoi(text.substr(at + 2, 4))));
    }
    return links;
}

TEST(Resources, TheManualHoldsTogether)
{
    std::set<std::uint16_t> seen;
    std::set<std::uint16_t> linked;
    for (const res::HelpPanel& panel : res::HelpPanels()) {
        // set::insert reports false for a panel number seen before, so a duplicate fails here.
        EXPECT_TRUE(seen.insert(panel.panel).second) << "twice: " << panel.panel;
        EXPECT_GT(std::string(panel.title).size(), 0u) << panel.panel;
        const std::string text = panel.text;
        // A triple newline would mean two blank lines in a row.
        EXPECT_EQ(text.find("\n\n\n"), std::string::npos) << panel.panel;
        // Every link in every panel must resolve. Its target is recorded for the reachability
        // check below.
        for (std::uint16_t link : LinksOf(text)) {
            EXPECT_NE(res::FindHelpPanel(link), nullptr) << panel.panel << " links " << link;
            linked.insert(link);
        }
    }
    // Every topic but the overview is reachable by a link as well as from the index.
    for (const res::HelpPanel& panel : res::HelpPanels()) {
        // Panels 2100 and 2920 and every panel from 3000 up are exempt. All other panels need an
        // incoming link from some panel.
        if (panel.panel != 2100 && panel.panel != 2920 && panel.panel < 3000) {
            EXPECT_TRUE(linked.count(panel.panel)) << "no link leads to " << panel.panel;
        }
    }

    // The pages a user needs, with the words they look for.
    const struct {
        std::uint16_t panel;
        const char* words;
    } needed[] = {
        {2950, "Ctrl+O"},   {2950, "Page Down"},  {2950, "Ctrl+D"},   {2225, "Page Up"},      {2235, "PNG"},
        {2235, "JPEG"},     {2235, "quality 90"}, {2480, "lumy.ini"}, {2490, "lumy-convert"}, {2490, "--dither"},
        {2571, "[[2566]]"}, {2226, "first"},      {2950, "Esc"},      {2390, "Esc"},          {2560, "Esc"},
        {2490, "-j N"},     {2950, "Ctrl+1"},     {2950, "Ctrl+0"},   {2950, "F11"},          {2435, "6400 %"},
        {2435, "wheel"},    {2437, "Esc"},        {2410, "[[2435]]"}, {2410, "[[2437]]"},
    };
    // Each needed page must exist and contain its words verbatim, links included in their
    // bracketed form.
    for (const auto& n : needed) {
        const res::HelpPanel* panel = res::FindHelpPanel(n.panel);
        ASSERT_NE(panel, nullptr) << n.panel;
        EXPECT_NE(std::string(panel->text).find(n.words), std::string::npos) << n.panel << ": " << n.words;
    }
    // Every key of the menu is named on the Keys page.
    const std::string keys = res::FindHelpPanel(2950)->text;
    // The key text is whatever follows the tab in a menu entry, such as Ctrl+O or F11. It must
    // appear word for word on panel 2950.
    for (const res::MenuEntry& entry : res::MainMenu()) {
        const std::string text = entry.text;
        const std::size_t tab = text.find('\t');
        if (tab != std::string::npos) {
            EXPECT_NE(keys.find(text.substr(tab + 1)), std::string::npos) << text;
        }
    }
    // The comparison shows the source and one picture per algorithm, each panel existing.
    std::set<std::string> files;
    // Files go into a set, so order and repeats do not matter. The set must equal exactly the
    // source and six dither pictures, numbered 0 to 5.
    for (const res::HelpPicture& picture : res::HelpPictures()) {
        EXPECT_NE(res::FindHelpPanel(picture.panel), nullptr) << picture.file;
        files.insert(picture.file);
    }
    EXPECT_EQ(files, (std::set<std::string>{"source.bmp", "dither-0.bmp", "dither-1.bmp", "dither-2.bmp",
                                            "dither-3.bmp", "dither-4.bmp", "dither-5.bmp"}));
}

TEST(Resources, DialogTemplates)
{
    // All five dialogs must be present before their fields are read below.
    for (std::uint16_t id : {DLG_PRINT, DLG_IMAGE_INFO, DLG_DITHER, DLG_RESIZE, DLG_PRODUCT_INFO})
        ASSERT_NE(res::FindDialog(id), nullptr) << id;
    // Lookup is by dialog id only, so a control's id finds no template.
    EXPECT_EQ(res::FindDialog(IDC_PRINT_WIDTH), nullptr);

    // The product dialog's position, width, first line of text and final default OK button are
    // pinned.
    const res::DialogTemplate& product = *res::FindDialog(DLG_PRODUCT_INFO);
    EXPECT_STREQ(product.title, "Product information");
    EXPECT_EQ(product.x, 70);
    EXPECT_EQ(product.cx, 261);
    EXPECT_STREQ(product.controls[0].text, "Lumy 1.7 for OS/2 - 32 bit");
    EXPECT_STREQ(product.controls[1].text, "February 1994");
    EXPECT_EQ(product.controls.back().id, IDC_OK);
    EXPECT_EQ(product.controls.back().kind, res::ControlKind::DefaultPushButton);

    const res::DialogTemplate& print = *res::FindDialog(DLG_PRINT);
    EXPECT_EQ(print.cx, 231);
    EXPECT_EQ(print.cy, 156);

    // Returns the first control with the id, or nullptr.
    auto find = [](const res::DialogTemplate& d, std::uint16_t id) -> const res::DialogControl* {
        for (const res::DialogControl& c : d.controls)
            if (c.id == id)
                return &c;
        return nullptr;
    };
    // Controls that start disabled.
    for (std::uint16_t id :
         {IDC_DITHER_THRESHOLD, IDC_DITHER_RANDOM_FACTOR, IDC_DITHER_THRESHOLD_LABEL, IDC_DITHER_RANDOM_FACTOR_LABEL})
        EXPECT_TRUE(find(*res::FindDialog(DLG_DITHER), id)->flags & res::CTL_DISABLED) << id;
    // The custom size and percent controls start disabled, as the dither threshold and random
    // factor ones do above.
    for (std::uint16_t id : {IDC_RESIZE_CUSTOM_WIDTH, IDC_RESIZE_CUSTOM_HEIGHT, IDC_RESIZE_CUSTOM_X,
                             IDC_RESIZE_FACTOR_PERCENT, IDC_RESIZE_PERCENT_SIGN})
        EXPECT_TRUE(find(*res::FindDialog(DLG_RESIZE), id)->flags & res::CTL_DISABLED) << id;
    // The current width is shown read-only.
    EXPECT_TRUE(find(*res::FindDialog(DLG_RESIZE), IDC_RESIZE_CURRENT_WIDTH)->flags & res::CTL_READONLY);
    // The information readouts start with empty text.
    for (std::uint16_t id :
         {IDC_INFO_FORMAT, IDC_INFO_WIDTH, IDC_INFO_HEIGHT, IDC_INFO_PLANES, IDC_INFO_BITS, IDC_INFO_COLORS})
        EXPECT_STREQ(find(*res::FindDialog(DLG_IMAGE_INFO), id)->text, "") << id;
    EXPECT_EQ(find(*res::FindDialog(DLG_IMAGE_INFO), IDC_INFO_OK)->kind, res::ControlKind::DefaultPushButton);
    // Text and position of one print check box are pinned.
    EXPECT_STREQ(find(print, IDC_PRINT_CENTER_HORIZONTALLY)->text, "Center Horizontally");
    EXPECT_EQ(find(print, IDC_PRINT_CENTER_HORIZONTALLY)->x, 108);
    EXPECT_EQ(find(print, IDC_PRINT_CENTER_HORIZONTALLY)->y, 57);
}

// A key-only command sharing a menu item's id would run that item instead
// (folder paging once collided with Save As PNG this way).
TEST(Resources, KeyOnlyCommandsHaveIdsNoMenuItemUses)
{
    // Only Item entries count. Submenu headers and separators are left out, so a key bound to a
    // submenu id counts as a menu item.
    std::set<std::uint16_t> menuIds;
    for (const res::MenuEntry& entry : res::MainMenu())
        if (entry.kind == res::MenuKind::Item)
            menuIds.insert(entry.id);
    for (const res::Accelerator& key : res::Accelerators()) {
        const bool isMenuItem = menuIds.count(key.command) != 0;
        const bool isKeyOnly = key.command == CMD_NEXT_PICTURE || key.command == CMD_PREVIOUS_PICTURE ||
                               key.command == CMD_CANCEL_DITHER || key.command == CMD_NEXT_PAGE ||
                               key.command == CMD_PREVIOUS_PAGE || key.command == CMD_TOGGLE_PLAYBACK;
        // Each key's command must be exactly one of the two: a menu item or one of the six
        // key-only commands, never both and never neither.
        EXPECT_NE(isMenuItem, isKeyOnly) << "key command " << key.command;
    }
}

}  // namespace
