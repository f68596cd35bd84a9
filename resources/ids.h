// Every id the program addresses: windows, menu items and commands, dialogs
// and their controls, help tables, strings and messages. Each is named here
// once; the resource tables, the shell, the dialogs, the platform layers and
// the tests use the names. The numbers are what the options file stores for
// the dialogs' choices, so they never change.
#pragma once

#include <cstdint>

// Windows. The main window's resources (menu, accelerators, bitmap) and its
// row of the help table carry id 1; a message box carries 1001 so the help
// table can give it a row of its own.
inline constexpr std::uint16_t ID_MAIN_WINDOW = 1;
inline constexpr std::uint16_t ID_MESSAGE_BOX = 1001;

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
inline constexpr std::uint16_t IDM_MOVE_TO_TRASH = 114;
inline constexpr std::uint16_t SC_CLOSE = 0x8004;  // Exit is the system command "close"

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
// The view inside the window: zoom about its centre, 100 %, back to the
// fitted display, and fullscreen.
inline constexpr std::uint16_t IDM_ZOOM_IN = 198;
inline constexpr std::uint16_t IDM_ZOOM_OUT = 199;
inline constexpr std::uint16_t IDM_ACTUAL_PIXELS = 200;
inline constexpr std::uint16_t IDM_FIT_TO_WINDOW = 201;
inline constexpr std::uint16_t IDM_FULLSCREEN = 202;
inline constexpr std::uint16_t IDM_SLIDESHOW = 203;

// Commands that only keys give (no menu item): the next and the previous
// picture of the current file's folder; Esc stops a running dithering job
// and the image stays as it was.
inline constexpr std::uint16_t CMD_NEXT_PICTURE = 195;
inline constexpr std::uint16_t CMD_PREVIOUS_PICTURE = 196;
inline constexpr std::uint16_t CMD_CANCEL_DITHER = 197;
// The next and the previous page of a file with several (Ctrl+PgDn, Ctrl+PgUp).
inline constexpr std::uint16_t CMD_NEXT_PAGE = 204;
inline constexpr std::uint16_t CMD_PREVIOUS_PAGE = 205;
// Space: pauses and resumes an animation.
inline constexpr std::uint16_t CMD_TOGGLE_PLAYBACK = 206;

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

// The buttons that end a dialog, the platform's DID_OK and DID_CANCEL.
inline constexpr std::uint16_t IDC_OK = 1;
inline constexpr std::uint16_t IDC_CANCEL = 2;

// Print (dialog 120). The unit buttons' ids are what the options file
// stores for the unit.
inline constexpr std::uint16_t IDC_PRINT_WIDTH = 121;
inline constexpr std::uint16_t IDC_PRINT_HEIGHT = 122;
inline constexpr std::uint16_t IDC_PRINT_LEFT_MARGIN = 123;
inline constexpr std::uint16_t IDC_PRINT_TOP_MARGIN = 124;
inline constexpr std::uint16_t IDC_PRINT_CENTER_VERTICALLY = 125;
inline constexpr std::uint16_t IDC_PRINT_CENTER_HORIZONTALLY = 126;
inline constexpr std::uint16_t IDC_PRINT_KEEP_ASPECT = 127;
inline constexpr std::uint16_t IDC_PRINT_USE_PRINTER_RESOLUTION = 128;
inline constexpr std::uint16_t IDC_PRINT_UNIT_CM = 130;
inline constexpr std::uint16_t IDC_PRINT_UNIT_IN = 131;

// Image information (dialog 170): the value texts and the OK button.
inline constexpr std::uint16_t IDC_INFO_FORMAT = 171;
inline constexpr std::uint16_t IDC_INFO_WIDTH = 172;
inline constexpr std::uint16_t IDC_INFO_HEIGHT = 173;
inline constexpr std::uint16_t IDC_INFO_PLANES = 174;
inline constexpr std::uint16_t IDC_INFO_BITS = 175;
inline constexpr std::uint16_t IDC_INFO_COLORS = 176;
inline constexpr std::uint16_t IDC_INFO_OK = 215;

// Dither image (dialog 300). The algorithm buttons follow the algorithms'
// order (the options file stores the algorithm as button id - 301); the
// destination buttons' ids are what it stores for the destination.
inline constexpr std::uint16_t IDC_DITHER_CONSTANT_THRESHOLD = 301;
inline constexpr std::uint16_t IDC_DITHER_RANDOM = 302;
inline constexpr std::uint16_t IDC_DITHER_MATRIX = 303;
inline constexpr std::uint16_t IDC_DITHER_MATRIX_RANDOM = 304;
inline constexpr std::uint16_t IDC_DITHER_ERROR_1D = 305;
inline constexpr std::uint16_t IDC_DITHER_FLOYD_STEINBERG = 306;
inline constexpr std::uint16_t IDC_DITHER_THRESHOLD = 307;
inline constexpr std::uint16_t IDC_DITHER_RANDOM_FACTOR = 308;
inline constexpr std::uint16_t IDC_DITHER_THRESHOLD_LABEL = 309;
inline constexpr std::uint16_t IDC_DITHER_RANDOM_FACTOR_LABEL = 310;
inline constexpr std::uint16_t IDC_DITHER_TO_PRINTER = 311;
inline constexpr std::uint16_t IDC_DITHER_TO_SCREEN = 312;
inline constexpr std::uint16_t IDC_DITHER_WHITE_LIGHT_GREY = 313;

// Resize image (dialog 320). The New size buttons' ids are what the options
// file stores for the choice.
inline constexpr std::uint16_t IDC_RESIZE_CURRENT_WIDTH = 321;
inline constexpr std::uint16_t IDC_RESIZE_CURRENT_HEIGHT = 322;
inline constexpr std::uint16_t IDC_RESIZE_640_480 = 323;
inline constexpr std::uint16_t IDC_RESIZE_800_600 = 324;
inline constexpr std::uint16_t IDC_RESIZE_1024_768 = 325;
inline constexpr std::uint16_t IDC_RESIZE_1280_1024 = 326;
inline constexpr std::uint16_t IDC_RESIZE_DESKTOP = 327;
inline constexpr std::uint16_t IDC_RESIZE_CUSTOM = 328;
inline constexpr std::uint16_t IDC_RESIZE_FACTOR = 329;
inline constexpr std::uint16_t IDC_RESIZE_CUSTOM_WIDTH = 330;
inline constexpr std::uint16_t IDC_RESIZE_CUSTOM_HEIGHT = 331;
inline constexpr std::uint16_t IDC_RESIZE_CUSTOM_X = 332;
inline constexpr std::uint16_t IDC_RESIZE_FACTOR_PERCENT = 333;
inline constexpr std::uint16_t IDC_RESIZE_PERCENT_SIGN = 334;
inline constexpr std::uint16_t IDC_RESIZE_KEEP_ASPECT = 335;

// Help: the help table, which gives each window (the main window, the
// message boxes, a dialog) its subtable of item → panel and its extended
// help panel; and the panels the help messages show.
inline constexpr std::uint16_t HELP_TABLE_MAIN = 1000;
inline constexpr std::uint16_t HELP_SUBTABLE_MAIN_WINDOW = 2000;
inline constexpr std::uint16_t HELP_SUBTABLE_MESSAGE_BOX = 3000;
inline constexpr std::uint16_t HELP_SUBTABLE_PRINT = 4120;
inline constexpr std::uint16_t HELP_SUBTABLE_IMAGE_INFO = 4170;
inline constexpr std::uint16_t HELP_SUBTABLE_DITHER = 4300;
inline constexpr std::uint16_t HELP_SUBTABLE_RESIZE = 4320;
inline constexpr std::uint16_t HELP_PANEL_INDEX = 2920;
inline constexpr std::uint16_t HELP_PANEL_USING_HELP = 2940;

// The string table.
inline constexpr std::uint16_t STR_PM_PATTERN = 1;
inline constexpr std::uint16_t STR_TITLE = 2;
inline constexpr std::uint16_t STR_HELP_LIBRARY = 3;
inline constexpr std::uint16_t STR_OPEN = 4;
inline constexpr std::uint16_t STR_HELP_TITLE = 5;
inline constexpr std::uint16_t STR_SAVE = 6;
inline constexpr std::uint16_t STR_UNTITLED = 7;
inline constexpr std::uint16_t STR_TITLE_SEPARATOR = 8;
inline constexpr std::uint16_t STR_OBJECT_CLASS = 9;
inline constexpr std::uint16_t STR_OPTIONS_FILE = 10;

// The message table: the texts of message boxes.
inline constexpr std::uint16_t MSG_INIT_FAILED = 1;
inline constexpr std::uint16_t MSG_CREATE_WINDOW_FAILED = 2;
inline constexpr std::uint16_t MSG_OPEN_INPUT_FAILED = 3;
inline constexpr std::uint16_t MSG_OPEN_OUTPUT_FAILED = 4;
inline constexpr std::uint16_t MSG_COLOR_DIALOG_FAILED = 8;
inline constexpr std::uint16_t MSG_NO_PRESENTATION_SPACE = 9;
inline constexpr std::uint16_t MSG_HELP_MANAGER_FAILED = 10;
inline constexpr std::uint16_t MSG_LOAD_STRING_FAILED = 11;
inline constexpr std::uint16_t MSG_OPEN_PRINTER_FAILED = 12;
inline constexpr std::uint16_t MSG_HELP_PANEL_FAILED = 13;
inline constexpr std::uint16_t MSG_EXIT_LIST_FAILED = 14;
inline constexpr std::uint16_t MSG_PRINTER_INIT_FAILED = 15;
inline constexpr std::uint16_t MSG_FILE_EXISTS = 16;  // asks before an existing file is replaced
inline constexpr std::uint16_t MSG_PRINT_FAILED = 17;
inline constexpr std::uint16_t MSG_UNDO_FAILED = 18;
inline constexpr std::uint16_t MSG_FILE_INFO_FAILED = 19;
inline constexpr std::uint16_t MSG_OUT_OF_MEMORY = 20;
inline constexpr std::uint16_t MSG_READ_FAILED = 21;
inline constexpr std::uint16_t MSG_WRITE_FAILED = 22;
inline constexpr std::uint16_t MSG_FONTS_FAILED = 23;
inline constexpr std::uint16_t MSG_PAGE_INFO_FAILED = 24;
inline constexpr std::uint16_t MSG_NO_TUTORIAL = 25;
