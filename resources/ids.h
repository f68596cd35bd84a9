// The ids of the menu items, commands and dialogs: the menu and accelerator
// tables, the help tables, the command table and the shell name them here.
#pragma once

#include <cstdint>

// File menu.
inline constexpr std::uint16_t IDM_FILE = 100;
inline constexpr std::uint16_t IDM_OPEN = 101;
inline constexpr std::uint16_t IDM_SAVE_AS = 102;  // the submenu of the seven formats
inline constexpr std::uint16_t IDM_SAVE_OS2_BMP = 103;
inline constexpr std::uint16_t IDM_SAVE_SUN_PM = 104;
inline constexpr std::uint16_t IDM_SAVE_WIN_BMP = 105;
inline constexpr std::uint16_t IDM_SAVE_PCX = 106;
inline constexpr std::uint16_t IDM_SAVE_GIF = 107;
inline constexpr std::uint16_t IDM_SAVE_JPEG = 108;
inline constexpr std::uint16_t IDM_SAVE_PNG = 110;
inline constexpr std::uint16_t IDM_SAVE_WEBP = 111;
inline constexpr std::uint16_t IDM_SAVE_AVIF = 112;
inline constexpr std::uint16_t IDM_SAVE_JXL = 113;
inline constexpr std::uint16_t IDM_PRINT = 109;

// Edit menu.
inline constexpr std::uint16_t IDM_EDIT = 150;
inline constexpr std::uint16_t IDM_GRAY = 151;
inline constexpr std::uint16_t IDM_IMAGE_INFO = 153;
inline constexpr std::uint16_t IDM_MIRROR_HORIZONTAL = 154;
inline constexpr std::uint16_t IDM_MIRROR_VERTICAL = 155;
inline constexpr std::uint16_t IDM_ROTATE_LEFT = 156;
inline constexpr std::uint16_t IDM_ROTATE_RIGHT = 157;
inline constexpr std::uint16_t IDM_INVERT = 158;
inline constexpr std::uint16_t IDM_RESIZE = 159;  // the submenu
inline constexpr std::uint16_t IDM_RESIZE_CUSTOM = 160;
inline constexpr std::uint16_t IDM_RESIZE_HALF = 161;
inline constexpr std::uint16_t IDM_RESIZE_DOUBLE = 162;
inline constexpr std::uint16_t IDM_DITHER = 163;
inline constexpr std::uint16_t IDM_COPY = 164;
inline constexpr std::uint16_t IDM_PASTE = 165;
inline constexpr std::uint16_t IDM_UNDO = 166;
inline constexpr std::uint16_t IDM_REDO = 167;

// Window menu.
inline constexpr std::uint16_t IDM_WINDOW = 180;
inline constexpr std::uint16_t IDM_ORIGINAL_SIZE = 181;
inline constexpr std::uint16_t IDM_WINDOW_SIZE = 182;  // the submenu
inline constexpr std::uint16_t IDM_WINDOW_50 = 183;
inline constexpr std::uint16_t IDM_WINDOW_200 = 184;
inline constexpr std::uint16_t IDM_WINDOW_300 = 185;
inline constexpr std::uint16_t IDM_WINDOW_100 = 186;
inline constexpr std::uint16_t IDM_ADJUST_WINDOW_SIZE = 187;
inline constexpr std::uint16_t IDM_ASPECT_RATIO = 188;
inline constexpr std::uint16_t IDM_SAVE_OPTIONS = 189;
inline constexpr std::uint16_t IDM_PALETTE_MANAGER = 190;

// Help menu.
inline constexpr std::uint16_t IDM_HELP = 9000;
inline constexpr std::uint16_t IDM_USING_HELP = 9100;
inline constexpr std::uint16_t IDM_GENERAL_HELP = 9200;
inline constexpr std::uint16_t IDM_HELP_INDEX = 9400;
inline constexpr std::uint16_t IDM_PRODUCT_INFO = 9600;
// Help ids with a panel of their own but no menu item.
inline constexpr std::uint16_t IDH_PANEL_WITHOUT_ITEM_1 = 9300;
inline constexpr std::uint16_t IDH_PANEL_WITHOUT_ITEM_2 = 9500;

// Dialog templates.
inline constexpr std::uint16_t DLG_PRINT = 120;
inline constexpr std::uint16_t DLG_IMAGE_INFO = 170;
inline constexpr std::uint16_t DLG_DITHER = 300;
inline constexpr std::uint16_t DLG_RESIZE = 320;
inline constexpr std::uint16_t DLG_PRODUCT_INFO = 502;
