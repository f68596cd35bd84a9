// The program's resources as data: menu, accelerators, string and message
// tables, help tables and texts, dialog templates. The platform layer builds
// the real menu and dialogs from these; the shell reads the texts.
#pragma once

#include <cstdint>
#include <span>

namespace res {

inline constexpr std::uint16_t NO_ID = 0xFFFF;  // controls nobody addresses

// ---- Menu (resource 1) -----------------------------------------------------

enum class MenuKind { Item, Submenu, Separator };

// One entry of the menu in display order. `depth` 0 is the menu bar, 1 an
// entry of a pull-down, 2 an entry of a submenu of a pull-down. A Submenu
// entry holds the entries of greater depth that follow it. Texts carry '~'
// before the mnemonic letter and '\t' before the accelerator text.
struct MenuEntry {
    int depth;
    MenuKind kind;
    std::uint16_t id;  // NO_ID for separators
    const char* text;
    std::uint16_t attributes;  // MIA_DISABLED (0x4000), MIA_CHECKED (0x2000)
};
std::span<const MenuEntry> MainMenu();

// ---- Accelerator table (resource 1) ----------------------------------------

enum class KeyKind { Char, Virtual };
inline constexpr std::uint16_t VK_INSERT = 0x0F;
inline constexpr std::uint16_t VK_PAGEUP = 0x11;
inline constexpr std::uint16_t VK_PAGEDOWN = 0x12;
inline constexpr std::uint16_t VK_LEFT = 0x14;
inline constexpr std::uint16_t VK_RIGHT = 0x16;
inline constexpr std::uint16_t VK_ESC = 0x0A;
inline constexpr std::uint16_t VK_F11 = 0x2A;
inline constexpr std::uint16_t VK_SPACE = 0x0B;
inline constexpr std::uint16_t KEY_CTRL = 0x0010;
inline constexpr std::uint16_t KEY_SHIFT = 0x0008;

struct Accelerator {
    KeyKind kind;
    std::uint16_t key;        // a character, or a virtual key
    std::uint16_t modifiers;  // KEY_CTRL, KEY_SHIFT
    std::uint16_t command;
};
std::span<const Accelerator> Accelerators();

// ---- String and message tables ---------------------------------------------

// The text of a string or message; nullptr when the table has no such id.
const char* LoadString(std::uint16_t id);
const char* LoadMessage(std::uint16_t id);

// ---- Help tables and texts -------------------------------------------------

struct HelpTableRow {
    std::uint16_t windowId;
    std::uint16_t subtableId;
    std::uint16_t extendedPanel;
};
struct HelpSubtableRow {
    std::uint16_t itemId;
    std::uint16_t panel;
};
// Help table HELP_TABLE_MAIN; empty for any other id. Besides the main
// window and the message boxes it has a row for each dialog with fields
// (Print, Image information, Dither image, Resize image).
std::span<const HelpTableRow> HelpTable(std::uint16_t id);
// The subtables HELP_SUBTABLE_*; empty for any other id.
std::span<const HelpSubtableRow> HelpSubtable(std::uint16_t id);
// The panel help table `tableId` gives item `itemId` of window `windowId`:
// the window's subtable entry for the item, else the window's extended-help
// panel; 0 when the table has no row for the window.
std::uint16_t HelpPanelFor(std::uint16_t tableId, std::uint16_t windowId, std::uint16_t itemId);

// The help library's panels: what the platform layer shows for a panel number.
// A text is plain text with three marks: an empty line ("\n\n") parts
// paragraphs, a line that starts with "- " is an item of a list, and
// "[[NNNN]]" stands for a link to panel NNNN shown under that panel's title.
struct HelpPanel {
    std::uint16_t panel;
    const char* title;
    const char* text;
};
std::span<const HelpPanel> HelpPanels();
// The text of the page of formats, made once from the format table.
const char* FormatsPanelText();
const HelpPanel* FindHelpPanel(std::uint16_t panel);
// Example pictures a panel shows under its text, side by side: files of the
// help's picture folder, each with a caption.
struct HelpPicture {
    std::uint16_t panel;
    const char* file;
    const char* caption;
};
std::span<const HelpPicture> HelpPictures();

// ---- Dialog templates --------------------------------------------------------

enum class ControlKind {
    GroupBox,
    Text,          // static text, left-aligned
    CenteredText,  // static text, centred
    EntryField,    // single line, scrolling, with a margin
    AutoCheckBox,
    AutoRadioButton,
    PushButton,
    DefaultPushButton,
    Bitmap,  // static bitmap: the bitmap resource named by `text` ("#1")
};

inline constexpr std::uint32_t CTL_GROUP = 0x1;     // starts a group (radio buttons, tab stops)
inline constexpr std::uint32_t CTL_DISABLED = 0x2;  // starts disabled
inline constexpr std::uint32_t CTL_READONLY = 0x4;  // entry field the user cannot edit

// Positions are dialog units, origin bottom-left of the dialog.
struct DialogControl {
    ControlKind kind;
    std::uint16_t id;
    const char* text;
    int x, y, cx, cy;
    std::uint32_t flags;
};
struct DialogTemplate {
    std::uint16_t id;
    const char* title;
    int x, y, cx, cy;
    std::span<const DialogControl> controls;
};
const DialogTemplate* FindDialog(std::uint16_t id);

}  // namespace res
