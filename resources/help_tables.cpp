#include "resources/ids.h"
#include "resources/resources.h"

namespace res {

namespace {

// Window id → subtable and extended-help panel.
constexpr HelpTableRow helpTable1000[] = {
    {1, 2000, 2100},     // the main frame
    {1001, 3000, 3100},  // the message boxes of the message table
};

// Menu item → panel, for the main window.
constexpr HelpSubtableRow helpSubtable2000[] = {
    {IDM_FILE, 2210}, {IDM_OPEN, 2220}, {IDM_SAVE_AS, 2230}, {IDM_PRINT, 2240},
    {SC_CLOSE, 2290}, {IDM_EDIT, 2310}, {IDM_COPY, 2315}, {IDM_PASTE, 2316},
    {IDM_GRAY, 2320}, {IDM_IMAGE_INFO, 2330}, {IDM_ROTATE_LEFT, 2360}, {IDM_ROTATE_RIGHT, 2365},
    {IDM_MIRROR_HORIZONTAL, 2350}, {IDM_MIRROR_VERTICAL, 2355}, {IDM_INVERT, 2370}, {IDM_RESIZE, 2380},
    {IDM_DITHER, 2390}, {IDM_WINDOW, 2410}, {IDM_ORIGINAL_SIZE, 2420}, {IDM_WINDOW_SIZE, 2430},
    {IDM_ADJUST_WINDOW_SIZE, 2440}, {IDM_ASPECT_RATIO, 2450}, {IDM_PALETTE_MANAGER, 2460}, {IDM_SAVE_OPTIONS, 2470},
    {IDM_HELP, 2910}, {IDM_HELP_INDEX, 2920}, {IDM_GENERAL_HELP, 2930}, {IDM_USING_HELP, 2940},
    {9300, 2950}, {9500, 2960}, {IDM_PRODUCT_INFO, 2980},  // 9300 and 9500: panels without a menu item
};

// Message boxes.
constexpr HelpSubtableRow helpSubtable3000[] = {
    {1, 3110},
};

constexpr HelpPanel panels[] = {
    {2100, "Lumy",
     "Lumy shows one picture at a time. Open a file with File > Open; save it in another format with "
     "File > Save As; change it with the commands of the Edit menu; choose how it is fitted to the "
     "window in the Window menu."},
    {2210, "File menu", "Open, save and print pictures, and leave the program."},
    {2220, "Open",
     "Chooses a picture file and shows it. BMP, GIF, PCX, Targa, TIFF, Sun PM, PNG and JPEG files are read."},
    {2230, "Save As",
     "Writes the picture as CompuServe GIF, JPEG, OS/2 1.x BMP, PNG, Sun Release 4.0 PM, Windows 3.x BMP or "
     "ZSoft PCX."},
    {2240, "Print", "Prints the picture on the default printer at the size and position you set."},
    {2290, "Exit", "Ends the program. Settings are kept only when you chose Window > Save options."},
    {2310, "Edit menu", "Copy, paste and change the whole picture. Nothing can be undone."},
    {2315, "Copy", "Puts the picture on the clipboard as a bitmap."},
    {2316, "Paste", "Takes the bitmap on the clipboard as the new picture."},
    {2320, "Convert to Gray", "Turns the picture into 256 shades of gray."},
    {2330, "Image information", "Shows the file format, size, depth and number of colours of the picture."},
    {2350, "Horizontal mirror", "Swaps left and right."},
    {2355, "Vertical mirror", "Swaps top and bottom."},
    {2360, "Rotate Left", "Turns the picture a quarter turn counter-clockwise."},
    {2365, "Rotate Right", "Turns the picture a quarter turn clockwise."},
    {2370, "Invert", "Replaces every colour by its opposite."},
    {2380, "Resize image", "Scales the picture to a new size: a fixed size, a size you type, or a factor."},
    {2390, "Dither", "Turns the picture into black and white by one of six methods."},
    {2410, "Window menu", "Chooses how the picture is fitted to the window and saves the settings."},
    {2420, "Original size", "Shows the picture unscaled in the middle of the window."},
    {2430, "Window size", "Sizes the window to the picture at 50, 100, 200 or 300 per cent."},
    {2440, "Adjust window size", "Sizes the window to each new picture."},
    {2450, "Aspect Ratio", "Keeps the picture's proportions when it is fitted to the window."},
    {2460, "Use Palette Manager", "Gives the display the picture's own colours where the display allows it."},
    {2470, "Save options", "Stores the window position and the settings in lumy.ini in the current directory."},
    {2910, "Help menu", "Help on the program and on using help."},
    {2920, "Help index", "Lumy, Open, Save As, Print, Exit, Copy, Paste, Convert to Gray, Image information, "
                         "mirrors, rotations, Invert, Resize image, Dither, Window menu, Save options."},
    {2930, "General help", "An overview of the program."},
    {2940, "Using help", "Choose a topic from the index, or press F1 on a menu item for help on it."},
    {2950, "Keys", "Ctrl+O Open, Ctrl+P Print, Ctrl+Ins Copy, Shift+Ins Paste, Ctrl+I Image information, "
                   "Ctrl+G Convert to Gray, Ctrl+H and Ctrl+V mirrors, Ctrl+L and Ctrl+R rotations, "
                   "Ctrl+S Resize, Ctrl+D Dither."},
    {2960, "Tutorial", "There is no tutorial."},
    {2980, "Product information", "Shows the program's version."},
    {3100, "Messages", "Messages tell you why something could not be done."},
    {3110, "Message", "Read the message, then press OK."},
};

}  // namespace

std::span<const HelpTableRow> HelpTable(std::uint16_t id)
{
    if (id == 1000)
        return helpTable1000;
    return {};
}

std::span<const HelpSubtableRow> HelpSubtable(std::uint16_t id)
{
    if (id == 2000)
        return helpSubtable2000;
    if (id == 3000)
        return helpSubtable3000;
    return {};
}

std::span<const HelpPanel> HelpPanels()
{
    return panels;
}

const HelpPanel* FindHelpPanel(std::uint16_t panel)
{
    for (const HelpPanel& entry : panels)
        if (entry.panel == panel)
            return &entry;
    return nullptr;
}

}  // namespace res
