#include "resources/resources.h"

namespace res {

namespace {

constexpr std::uint16_t DISABLED = 0x4000;
constexpr std::uint16_t CHECKED = 0x2000;

constexpr MenuEntry menu[] = {
    {0, MenuKind::Submenu, 100, "~File", 0},
    {1, MenuKind::Item, 101, "~Open\tCtrl+O", 0},
    {1, MenuKind::Submenu, 102, "Save ~As...", DISABLED},
    {2, MenuKind::Item, 107, "CompuServe GIF", 0},
    {2, MenuKind::Item, 103, "OS/2 1.x BMP", 0},
    {2, MenuKind::Item, 104, "Sun Release 4.0 PM", 0},
    {2, MenuKind::Item, 105, "Windows 3.x BMP", 0},
    {2, MenuKind::Item, 106, "ZSoft PCX", 0},
    {1, MenuKind::Separator, NO_ID, "", 0},
    {1, MenuKind::Item, 109, "~Print...\tCtrl+P", DISABLED},
    {1, MenuKind::Separator, NO_ID, "", 0},
    {1, MenuKind::Item, SC_CLOSE, "E~xit\tAlt+F4", 0},

    {0, MenuKind::Submenu, 150, "~Edit", 0},
    {1, MenuKind::Item, 164, "~Copy\tCtrl+Ins", DISABLED},
    {1, MenuKind::Item, 165, "~Paste\tShift+Ins", DISABLED},
    {1, MenuKind::Separator, NO_ID, "", 0},
    {1, MenuKind::Item, 153, "Image ~information...\tCtrl+I", DISABLED},
    {1, MenuKind::Separator, NO_ID, "", 0},
    {1, MenuKind::Item, 151, "Convert to ~Gray\tCtrl+G", DISABLED},
    {1, MenuKind::Separator, NO_ID, "", 0},
    {1, MenuKind::Item, 154, "~Horizontal mirror\tCtrl+H", DISABLED},
    {1, MenuKind::Item, 155, "~Vertical mirror\tCtrl+V", DISABLED},
    {1, MenuKind::Item, 156, "Rotate ~Left\tCtrl+L", DISABLED},
    {1, MenuKind::Item, 157, "Rotate ~Right\tCtrl+R", DISABLED},
    {1, MenuKind::Separator, NO_ID, "", 0},
    {1, MenuKind::Item, 158, "I~nvert", DISABLED},
    {1, MenuKind::Separator, NO_ID, "", 0},
    {1, MenuKind::Submenu, 159, "Re~size image", DISABLED},
    {2, MenuKind::Item, 160, "Cu~stom...\tCtrl+S", 0},
    {2, MenuKind::Separator, NO_ID, "", 0},
    {2, MenuKind::Item, 161, "~50 %", 0},
    {2, MenuKind::Item, 162, "~200 %", 0},
    {1, MenuKind::Separator, NO_ID, "", 0},
    {1, MenuKind::Item, 163, "~Dither...\tCtrl+D", DISABLED},

    {0, MenuKind::Submenu, 180, "~Window", 0},
    {1, MenuKind::Item, 181, "~Original size", 0},
    {1, MenuKind::Submenu, 182, "~Window size", DISABLED},
    {2, MenuKind::Item, 183, "~50 %", 0},
    {2, MenuKind::Item, 186, "~100 %", 0},
    {2, MenuKind::Item, 184, "~200 %", 0},
    {2, MenuKind::Item, 185, "~300 %", 0},
    {1, MenuKind::Item, 187, "~Adjust window size", CHECKED},
    {1, MenuKind::Item, 188, "Aspect ~Ratio", CHECKED},
    {1, MenuKind::Separator, NO_ID, "", 0},
    {1, MenuKind::Item, 190, "Use ~Palette Manager", CHECKED},
    {1, MenuKind::Separator, NO_ID, "", 0},
    {1, MenuKind::Item, 189, "~Save options", 0},

    {0, MenuKind::Submenu, 9000, "~Help", 0},
    {1, MenuKind::Item, 9400, "Help ~index", 0},
    {1, MenuKind::Item, 9200, "~General help", 0},
    {1, MenuKind::Item, 9100, "~Using help", 0},
    {1, MenuKind::Separator, NO_ID, "", 0},
    {1, MenuKind::Item, 9600, "~Product information", 0},
};

// Each letter twice, lower and upper case, so Caps Lock does not matter.
constexpr Accelerator accelerators[] = {
    {KeyKind::Char, 'o', KEY_CTRL, 101},          {KeyKind::Char, 'O', KEY_CTRL, 101},
    {KeyKind::Char, 'p', KEY_CTRL, 109},          {KeyKind::Char, 'P', KEY_CTRL, 109},
    {KeyKind::Virtual, VK_INSERT, KEY_CTRL, 164}, {KeyKind::Virtual, VK_INSERT, KEY_SHIFT, 165},
    {KeyKind::Char, 'i', KEY_CTRL, 153},          {KeyKind::Char, 'I', KEY_CTRL, 153},
    {KeyKind::Char, 'g', KEY_CTRL, 151},          {KeyKind::Char, 'G', KEY_CTRL, 151},
    {KeyKind::Char, 'h', KEY_CTRL, 154},          {KeyKind::Char, 'H', KEY_CTRL, 154},
    {KeyKind::Char, 'v', KEY_CTRL, 155},          {KeyKind::Char, 'V', KEY_CTRL, 155},
    {KeyKind::Char, 'l', KEY_CTRL, 156},          {KeyKind::Char, 'L', KEY_CTRL, 156},
    {KeyKind::Char, 'r', KEY_CTRL, 157},          {KeyKind::Char, 'R', KEY_CTRL, 157},
    {KeyKind::Char, 'd', KEY_CTRL, 163},          {KeyKind::Char, 'D', KEY_CTRL, 163},
    {KeyKind::Char, 's', KEY_CTRL, 160},          {KeyKind::Char, 'S', KEY_CTRL, 160},
    // Paging through the folder: no modifier, so they work as a picture viewer's keys do.
    {KeyKind::Virtual, VK_RIGHT, 0, CMD_NEXT_PICTURE},     {KeyKind::Virtual, VK_PAGEDOWN, 0, CMD_NEXT_PICTURE},
    {KeyKind::Virtual, VK_LEFT, 0, CMD_PREVIOUS_PICTURE},  {KeyKind::Virtual, VK_PAGEUP, 0, CMD_PREVIOUS_PICTURE},
};

}  // namespace

std::span<const MenuEntry> MainMenu()
{
    return menu;
}

std::span<const Accelerator> Accelerators()
{
    return accelerators;
}

}  // namespace res
