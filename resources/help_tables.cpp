/*
 * Holds the program's help library, the tables that choose a help panel for a window and the item
 * in it, and the functions that serve them. HelpPanelFor looks two levels down. HelpTable gives
 * the rows of a table id, the row whose windowId matches names a subtable and an extended panel to
 * fall back on, and HelpSubtable turns that subtable id into item-to-panel rows. Panel texts use a
 * small markup: an empty line between paragraphs, "- " to start a list item, and [[NNNN]] to link
 * a panel by number, which FindHelpPanel resolves. The panels array is filled at run time, not at
 * compile time, because entry 2235 calls FormatsPanelText, whose string is a function-local static
 * built on its first call and kept for the run. HelpPictures lists the images that go with panels,
 * all of them here for panel 2571.
 */
#include "resources/ids.h"
#include "resources/resources.h"

namespace res {

namespace {

// Window id → subtable and extended-help panel. The dialogs' rows serve
// their help buttons: the focused field's panel, else the dialog's own.
// clang-format off
constexpr HelpTableRow helpTable[] = {
    {ID_MAIN_WINDOW, HELP_SUBTABLE_MAIN_WINDOW, 2100},
    {ID_MESSAGE_BOX, HELP_SUBTABLE_MESSAGE_BOX, 3100},  // the message boxes of the message table
    {DLG_PRINT, HELP_SUBTABLE_PRINT, 2500},
    {DLG_IMAGE_INFO, HELP_SUBTABLE_IMAGE_INFO, 2530},
    {DLG_DITHER, HELP_SUBTABLE_DITHER, 2560},
    {DLG_RESIZE, HELP_SUBTABLE_RESIZE, 2600},
};

// Menu item → panel, for the main window.
constexpr HelpSubtableRow mainWindowSubtable[] = {
    {IDM_FILE, 2210}, {IDM_OPEN, 2220}, {IDM_SAVE_AS, 2230}, {IDM_PRINT, 2240},
    {SC_CLOSE, 2290}, {IDM_EDIT, 2310}, {IDM_UNDO, 2311}, {IDM_REDO, 2312}, {IDM_COPY, 2315}, {IDM_PASTE, 2316},
    {IDM_GRAY, 2320}, {IDM_IMAGE_INFO, 2330}, {IDM_ROTATE_LEFT, 2360}, {IDM_ROTATE_RIGHT, 2365},
    {IDM_MIRROR_HORIZONTAL, 2350}, {IDM_MIRROR_VERTICAL, 2355}, {IDM_INVERT, 2370}, {IDM_RESIZE, 2380},
    {IDM_DITHER, 2390}, {IDM_WINDOW, 2410}, {IDM_ORIGINAL_SIZE, 2420}, {IDM_WINDOW_SIZE, 2430},
    {IDM_ZOOM_IN, 2435}, {IDM_ZOOM_OUT, 2435}, {IDM_ACTUAL_PIXELS, 2435}, {IDM_FIT_TO_WINDOW, 2435},
    {IDM_FULLSCREEN, 2437},
    {IDM_ADJUST_WINDOW_SIZE, 2440}, {IDM_ASPECT_RATIO, 2450}, {IDM_PALETTE_MANAGER, 2460}, {IDM_SAVE_OPTIONS, 2470},
    {IDM_HELP, 2910}, {IDM_HELP_INDEX, HELP_PANEL_INDEX}, {IDM_GENERAL_HELP, 2930},
    {IDM_USING_HELP, HELP_PANEL_USING_HELP}, {IDH_PANEL_WITHOUT_ITEM_1, 2950}, {IDH_PANEL_WITHOUT_ITEM_2, 2960},
    {IDM_PRODUCT_INFO, 2980}, {IDM_MOVE_TO_TRASH, 2245}, {IDM_SLIDESHOW, 2475},
};

// Message boxes: their one button.
constexpr HelpSubtableRow messageBoxSubtable[] = {
    {IDC_OK, 3110},
};

// Dialog fields → panels.
constexpr HelpSubtableRow printSubtable[] = {
    {IDC_PRINT_WIDTH, 2501},
    {IDC_PRINT_HEIGHT, 2501},
    {IDC_PRINT_KEEP_ASPECT, 2502},
    {IDC_PRINT_USE_PRINTER_RESOLUTION, 2503},
    {IDC_PRINT_UNIT_CM, 2504},
    {IDC_PRINT_UNIT_IN, 2504},
    {IDC_PRINT_LEFT_MARGIN, 2505},
    {IDC_PRINT_TOP_MARGIN, 2505},
    {IDC_PRINT_CENTER_HORIZONTALLY, 2506},
    {IDC_PRINT_CENTER_VERTICALLY, 2506},
};
// Maps the Image information fields to panels. Width and height share 2532, and planes and bits
// share 2533. IDC_INFO_OK has no row, so HelpPanelFor(HELP_TABLE_MAIN, DLG_IMAGE_INFO,
// IDC_INFO_OK) finds nothing here and falls back to 2530, the extended panel of the dialog's
// helpTable row.
constexpr HelpSubtableRow imageInfoSubtable[] = {
    {IDC_INFO_FORMAT, 2531}, {IDC_INFO_WIDTH, 2532}, {IDC_INFO_HEIGHT, 2532},
    {IDC_INFO_PLANES, 2533}, {IDC_INFO_BITS, 2533},  {IDC_INFO_COLORS, 2534},
};
// Maps the Dither fields to panels, one panel per algorithm radio button: 2561 to 2566, in the
// order of the buttons and of panel 2571's links. Printer and Screen share 2569. The two parameter
// labels, IDC_DITHER_THRESHOLD_LABEL and IDC_DITHER_RANDOM_FACTOR_LABEL, have ids in the dialog
// layout but no row here, and neither do OK and Cancel, so help on any of them gives 2560 through
// the DLG_DITHER row of helpTable.
constexpr HelpSubtableRow ditherSubtable[] = {
    {IDC_DITHER_CONSTANT_THRESHOLD, 2561},
    {IDC_DITHER_RANDOM, 2562},
    {IDC_DITHER_MATRIX, 2563},
    {IDC_DITHER_MATRIX_RANDOM, 2564},
    {IDC_DITHER_ERROR_1D, 2565},
    {IDC_DITHER_FLOYD_STEINBERG, 2566},
    {IDC_DITHER_THRESHOLD, 2567},
    {IDC_DITHER_RANDOM_FACTOR, 2568},
    {IDC_DITHER_TO_PRINTER, 2569},
    {IDC_DITHER_TO_SCREEN, 2569},
    {IDC_DITHER_WHITE_LIGHT_GREY, 2570},
};
// Maps the Resize fields to panels. The four fixed sizes share 2602. Each choice shares a panel
// with the fields it enables: IDC_RESIZE_CUSTOM and its width and height use 2604, and
// IDC_RESIZE_FACTOR and its percent field use 2605. The labels IDC_RESIZE_CUSTOM_X and
// IDC_RESIZE_PERCENT_SIGN have ids but no row, so help on them falls back to 2600.
constexpr HelpSubtableRow resizeSubtable[] = {
    {IDC_RESIZE_CURRENT_WIDTH, 2601},
    {IDC_RESIZE_CURRENT_HEIGHT, 2601},
    {IDC_RESIZE_640_480, 2602},
    {IDC_RESIZE_800_600, 2602},
    {IDC_RESIZE_1024_768, 2602},
    {IDC_RESIZE_1280_1024, 2602},
    {IDC_RESIZE_DESKTOP, 2603},
    {IDC_RESIZE_CUSTOM, 2604},
    {IDC_RESIZE_CUSTOM_WIDTH, 2604},
    {IDC_RESIZE_CUSTOM_HEIGHT, 2604},
    {IDC_RESIZE_FACTOR, 2605},
    {IDC_RESIZE_FACTOR_PERCENT, 2605},
    {IDC_RESIZE_KEEP_ASPECT, 2606},
};

// The help library. Texts: paragraphs apart by an empty line, "- " starts
// a list item, [[NNNN]] links panel NNNN under its title.
// Built at start: the page of formats is made from the format table.
const HelpPanel panels[] = {
    {2100, "Lumy",
     "Lumy shows one picture at a time. Open a file with File > Open; save it in another format with "
     "File > Save As; change it with the commands of the Edit menu; choose how it is fitted to the "
     "window in the Window menu.\n\n"
     "The chapters of this manual:\n"
     "- [[2960]]: a first session\n"
     "- [[2950]]: every command and its key\n"
     "- [[2210]], [[2310]], [[2410]], [[2910]]: the menus, command by command\n"
     "- [[2225]] and [[2226]]: moving through pictures quickly\n"
     "- [[2227]]: animated GIF, WebP, JPEG XL and AVIF pictures\n"
     "- [[2235]]: what Lumy reads and writes, and what each format keeps\n"
     "- [[2500]], [[2530]], [[2560]], [[2600]]: the dialogs, field by field\n"
     "- [[2571]]: the six ways of dithering, side by side\n"
     "- [[2480]]: the settings Lumy remembers\n"
     "- [[2490]]: lumy-convert, the same work without a window\n\n"
     "In a dialog, press F1 or its Help button for help on the field you are in."},

    // File menu.
    {2210, "File menu",
     "Open, save and print pictures, and leave the program.\n"
     "- [[2220]] (Ctrl+O)\n- [[2230]]\n- [[2245]] (Del)\n- [[2240]] (Ctrl+P)\n- [[2290]] (Alt+F4)"},
    {2220, "Open",
     "Ctrl+O. Chooses a picture file and shows it. The file's content decides its format, never its name: "
     "OS/2 and Windows bitmaps, GIF, PCX, Targa, TIFF, Sun PM, PNG and JPEG files are read (see [[2235]]).\n\n"
     "The folder of the file becomes the current folder: the options file is read and written there. "
     "With Adjust window size on, the window takes the picture's size. A file that cannot be read leaves "
     "no picture and the message \"Error: The format of the file you indicated is not supported.\"\n\n"
     "See also [[2225]] and [[2226]]."},
    {2225, "Paging through a folder",
     "Right arrow or Page Down opens the next picture of the current file's folder; Left arrow or Page Up "
     "the previous one.\n"
     "- The files go in name order as file managers sort them: capital and small letters alike, and numbers "
     "by their value, so img2 comes before img10.\n"
     "- Only files that hold a picture Lumy reads count, whatever their names say.\n"
     "- After the last picture comes the first again, and before the first the last.\n"
     "- A file that turns out damaged is passed over without a message.\n"
     "- The folder is looked at anew at every key, so pictures added or deleted meanwhile are seen.\n\n"
     "The title bar names the picture shown.\n\n"
     "Files named on the command line: \"lumy a.jpg b.png c.gif\" opens a.jpg, and the same keys then go "
     "through exactly those files in that order, after the last the first again; a file that does not load "
     "is passed over. One file named alone means its folder, as with Open. \"lumy -\" reads one picture of "
     "any format Lumy knows from standard input; its title reads \"(standard input)\" and these keys do "
     "nothing, as it has no folder.\n\n"
     "Pages: a TIFF file with several pages opens on its first. Ctrl+Page Down shows the next page and "
     "Ctrl+Page Up the previous one, stopping at the last and the first; the title adds \"(page 2 of 5)\". "
     "Changing the page is like opening a file: Undo forgets the changes made to the page before."},
    {2227, "Animated pictures",
     "A GIF file of several images, an animated WebP or JPEG XL file, or an AVIF image sequence plays in the "
     "window: each frame shows for the time the file gives it (GIF frames that ask for none or a hundredth of "
     "a second show for a tenth), and the file's loop count says how many times it plays; a GIF without one "
     "plays once, and an AVIF sequence plays until it is stopped. The play ends on the last frame. A GIF "
     "whose first image is smaller than its screen shows that image alone first, then plays on the whole "
     "screen.\n"
     "- Space pauses the play and resumes it.\n"
     "- The first frame is the picture: Edit commands, Copy, Save As, Print and Image information act on the "
     "first frame, as lumy-convert does. The first change stops the play and shows the changed first frame; "
     "undoing every change plays the file again.\n"
     "- Opening or paging to another file stops the play at once.\n\n"
     "lumy-convert --page N converts frame N of a GIF, animated WebP or JPEG XL file or AVIF sequence (see "
     "[[2490]])."},
    {2226, "Dropping a file",
     "Drag a picture file from a file manager onto the window and let go: it opens as with [[2220]], its "
     "folder becomes the current folder, and the arrow keys then page through that folder. When several "
     "files are dropped together, the first one opens."},
    {2230, "Save As",
     "Writes the picture in another format: choose the format from the submenu, then the file name.\n"
     "- CompuServe GIF\n- OS/2 1.x BMP\n- Sun Release 4.0 PM\n- Windows 3.x BMP\n- ZSoft PCX\n"
     "- PNG and JPEG\n\n"
     "A file of that name is replaced only after you answer Yes. Saving as Sun PM first turns the picture "
     "gray, and it stays gray. What each format keeps is told in [[2235]]."},
    {2235, "Formats read and written", FormatsPanelText()},
    {2245, "Move to trash",
     "Del. Throws the file shown away: after you answer Yes to \"Move NAME to the trash?\" (No is the "
     "answer Enter gives), the file goes to your desktop's trash, from where a file manager can restore it, "
     "and the next picture of the folder or of the command-line list is shown. When none is left the window "
     "is empty. When the trash cannot take the file (no trash on its disk, no permission), a message says "
     "so and the file stays. A pasted picture or one read from standard input has no file: the item is off."},
    {2240, "Print",
     "Ctrl+P. Prints the picture on the default printer at the size and position you set in the Print "
     "dialog: see [[2500]]."},
    {2290, "Exit", "Alt+F4. Ends the program. Settings are kept only when you chose Window > Save options."},

    // Edit menu.
    {2310, "Edit menu",
     "Copy, paste and change the whole picture, and take back the last changes.\n"
     "- [[2311]] (Ctrl+Z), [[2312]] (Ctrl+Y, Ctrl+Shift+Z)\n- [[2315]] (Ctrl+Ins), [[2316]] (Shift+Ins)\n- [[2330]] (Ctrl+I)\n- [[2320]] (Ctrl+G)\n"
     "- [[2350]] (Ctrl+H), [[2355]] (Ctrl+V)\n- [[2360]] (Ctrl+L), [[2365]] (Ctrl+R)\n- [[2370]]\n"
     "- [[2380]]: Custom (Ctrl+S), 50 %, 200 %\n- [[2390]] (Ctrl+D)"},
    {2311, "Undo",
     "Ctrl+Z. Takes back the last change to the picture: Convert to Gray, a mirror, a rotation, Invert, a "
     "resize, a dither or a paste. The picture comes back exactly as it was, with its depth and colours, "
     "and the window takes its size when Adjust window size is checked. The last 8 changes can be taken "
     "back, fewer when together they would hold more than 512 MiB; the oldest go first. Opening a file "
     "forgets them. The item is on only while there is something to undo."},
    {2312, "Redo",
     "Ctrl+Y or Ctrl+Shift+Z. Makes again the change Undo took back. A new change forgets what could be "
     "made again. The item is on only while there is something to redo."},
    {2315, "Copy", "Ctrl+Ins. Puts the picture on the clipboard as a bitmap."},
    {2316, "Paste",
     "Shift+Ins. Takes the bitmap on the clipboard as the new picture, at its own depth. The title then "
     "reads \"Clipboard\". The item is on only while the clipboard holds a bitmap."},
    {2320, "Convert to Gray", "Ctrl+G. Turns the picture into 256 shades of gray."},
    {2330, "Image information",
     "Ctrl+I. Shows the file format, size, depth and number of colours of the picture: see [[2530]]."},
    {2350, "Horizontal mirror", "Ctrl+H. Swaps left and right."},
    {2355, "Vertical mirror", "Ctrl+V. Swaps top and bottom."},
    {2360, "Rotate Left", "Ctrl+L. Turns the picture a quarter turn counter-clockwise."},
    {2365, "Rotate Right", "Ctrl+R. Turns the picture a quarter turn clockwise."},
    {2370, "Invert", "Replaces every colour by its opposite: black becomes white, blue becomes yellow."},
    {2380, "Resize image",
     "Scales the picture to a new size.\n"
     "- Custom... (Ctrl+S) opens the Resize image dialog: a fixed size, a size you type, or a factor; "
     "see [[2600]].\n"
     "- 50 % halves the width and height at once.\n"
     "- 200 % doubles them.\n\n"
     "Pixels are repeated or left out, never blended, so a picture keeps its colours. The dialog's Keep "
     "aspect ratio also holds for 50 % and 200 %."},
    {2390, "Dither",
     "Ctrl+D. Turns the picture into black and white dots by one of six methods, for a printer or a "
     "screen that shows only two colours. The picture is first turned gray; the dots then stand in for "
     "the shades. The window stays usable while the work runs: a bar low in the window shows how far it "
     "is, and Esc stops it, leaving the picture as it was.\n\n"
     "The Dither image dialog is described in [[2560]]; the six methods side by side in [[2571]]."},

    // Window menu.
    {2410, "Window menu",
     "Chooses how the picture is fitted to the window, zooms into it, and saves the settings.\n"
     "- [[2420]]\n- [[2430]]: 50, 100, 200 and 300 %\n"
     "- [[2435]]: Zoom in (+), Zoom out (-), Actual pixels (1), Fit to window (0)\n- [[2437]] (F11)\n"
     "- [[2440]]\n- [[2450]]\n- [[2460]]\n- [[2470]]\n"
     "- [[2475]] (F5)"},
    {2420, "Original size", "Shows the picture unscaled in the middle of the window."},
    {2430, "Window size",
     "Sizes the window to the picture at 50, 100, 200 or 300 per cent, within the screen. It ends a zoom "
     "and leaves fullscreen."},
    {2435, "Zoom",
     "Looks closer at the picture inside the window; the window keeps its size.\n"
     "- Zoom in (+ or =, Ctrl+Plus) and Zoom out (-, Ctrl+Minus) change the size by a quarter about the "
     "middle of the window.\n"
     "- The mouse wheel zooms about the point under the pointer, which stays under it; a pinch on a "
     "touchpad zooms about its centre.\n"
     "- Actual pixels (1, Ctrl+1) shows one picture pixel on one pixel of the screen.\n"
     "- Fit to window (0, Ctrl+0) shows the picture as the Window menu's options fit it.\n\n"
     "The zoom goes from the picture fitting in 16 x 16 pixels to 6400 %. Above 100 % each pixel is a "
     "sharp square; below, pixels are averaged. When the picture is larger than the window, drag it with "
     "the left mouse button; its edges stop at the window's. The arrow and page keys still page through "
     "the folder.\n\n"
     "Edits that keep the picture's size keep the zoom; opening, paging, pasting, rotating, resizing and "
     "the Window menu's options return to the fitted picture."},
    {2437, "Fullscreen",
     "F11 or a double-click on the picture. The picture fills the screen, fitted with its proportions, on "
     "black, without the frame and the menu bar; every key still works, and zoom and dragging too. Paging "
     "stays in fullscreen. F11, Esc or a double-click returns to the window as it was (Esc first stops a "
     "running Dither)."},
    {2440, "Adjust window size",
     "When checked, the window takes the picture's size after Open, Paste, paging and every edit that "
     "changes the size."},
    {2450, "Aspect Ratio", "Keeps the picture's proportions when it is fitted to the window."},
    {2460, "Use Palette Manager", "Gives the display the picture's own colours where the display allows it."},
    {2470, "Save options",
     "Stores the window position and the settings in lumy.ini in the current directory: see [[2480]]."},
    {2475, "Slideshow",
     "F5. Shows the next picture of the folder, or of the files named on the command line, every 4 seconds, "
     "starting from the picture shown and going round, on the whole screen. Any key or click stops the "
     "slideshow and shows again the picture it started from, in the window as it was before."},
    {2480, "Options file",
     "Window > Save options writes lumy.ini into the current folder, which is the folder of the last file "
     "opened or saved. Lumy reads it at start from the folder it starts in; without it, the defaults "
     "apply. Nothing is saved on its own.\n\n"
     "The file keeps:\n"
     "- the window's position and size;\n"
     "- Original size, Adjust window size, Aspect Ratio and Use Palette Manager;\n"
     "- the Print dialog's size, margins, centring, unit and check boxes (defaults: 19 x 14 cm, inches);\n"
     "- the Resize image dialog's choice, custom size and factor (defaults: 640 x 480, 150 %);\n"
     "- the Dither image dialog's method, threshold, random factor, destination and white setting "
     "(defaults: Dithering Matrix and Random Numbers, 127.5, 10.0, Printer, on).\n\n"
     "The file is binary and begins with the letters LUMY.INI; a file that does not is ignored. Delete it "
     "to go back to the defaults."},
    {2490, "lumy-convert",
     "lumy-convert does Lumy's loading, editing and saving without a window, for scripts and whole "
     "folders:\n"
     "- lumy-convert --info FILE prints the format, width, height, planes, bits and colours.\n"
     "- lumy-convert IN OUT converts one file; the format follows OUT's extension (.bmp, .pm, .gif, .pcx, "
     ".png, .jpg).\n"
     "- lumy-convert -f FORMAT IN OUT chooses the format: win-bmp, os2-bmp, sun-pm, gif, pcx, png, jpeg.\n"
     "- lumy-convert -f FORMAT -o FOLDER FILES... converts many files into a folder under their own "
     "names, as many at a time as the computer has cores; -j N sets how many. The files, the messages "
     "(in the order of the files) and the exit status are those of one at a time (-j 1).\n\n"
     "Edits run in the order given, before saving: --gray, --invert, --mirror-horizontal, "
     "--mirror-vertical, --rotate-left, --rotate-right, --resize WxH or N%, --keep-aspect, and "
     "--dither 0 to 5 with --threshold, --random-factor, --destination printer|screen and "
     "--white-light-grey on|off, as in [[2560]]. --quality N sets the JPEG quality.\n\n"
     "--page N reads page N (from 1) of a TIFF file, or frame N of a GIF, animated WebP or JPEG XL file or "
     "AVIF sequence, instead of the first; a file with fewer fails with exit status 1.\n\n"
     "Exit status: 0 done, 1 a file could not be read, 2 a file could not be saved, 64 wrong usage. "
     "lumy-convert --help lists everything; the manual page is lumy-convert(1)."},

    // Help menu.
    {2910, "Help menu",
     "Help on the program and on using help.\n- [[2920]]\n- [[2930]]\n- [[2940]]\n- [[2980]]"},
    {2920, "Help index", "Every topic of the manual. Choose one to read it."},
    {2930, "General help", "An overview of the program: see [[2100]]."},
    {2940, "Using help",
     "Choose a topic from the index, or press F1 on a menu item for help on it. Links lead to related "
     "topics; Back returns to the one before, Index to the list of all topics. In a dialog, F1 and the "
     "Help button show help on the field that has the focus."},
    {2950, "Keys",
     "- Ctrl+O Open\n- Right arrow, Page Down: next picture of the folder\n"
     "- Left arrow, Page Up: previous picture of the folder\n"
     "- Ctrl+Page Down, Ctrl+Page Up: next and previous page of a TIFF file\n"
     "- Del Move to trash\n- F5 Slideshow; any key or click stops it\n- Space pauses and resumes an animated picture\n"
     "- Ctrl+P Print\n- Alt+F4 Exit\n"
     "- Ctrl+Z Undo\n- Ctrl+Y, Ctrl+Shift+Z Redo\n- Ctrl+Ins Copy\n- Shift+Ins Paste\n- Ctrl+I Image information\n- Ctrl+G Convert to Gray\n"
     "- Ctrl+H Horizontal mirror\n- Ctrl+V Vertical mirror\n- Ctrl+L Rotate Left\n- Ctrl+R Rotate Right\n"
     "- Ctrl+S Resize image, Custom\n- Ctrl+D Dither\n- Esc stops a running Dither, the picture unchanged; "
     "with none running it leaves fullscreen\n"
     "- +, =, Ctrl+Plus Zoom in; -, Ctrl+Minus Zoom out; the mouse wheel zooms at the pointer\n"
     "- 1, Ctrl+1 Actual pixels\n- 0, Ctrl+0 Fit to window\n- F11 Fullscreen, on and off\n"
     "- F1 help on the item or field at hand\n\n"
     "Invert, the 50 % and 200 % resizes and the Window menu's other items have no key: use Alt and the "
     "underlined letters."},
    {2960, "Tutorial",
     "A first session:\n"
     "- Open a picture with Ctrl+O, or drop one on the window.\n"
     "- Press the Right arrow to see the next picture of the same folder.\n"
     "- Press Ctrl+D, choose Floyd-Steinberg Dithering and Screen, and press OK.\n"
     "- Save the result with File > Save As > CompuServe GIF.\n"
     "- Choose Window > Save options to keep the window where it is."},
    {2980, "Product information", "Shows the program's version."},

    // Print dialog.
    {2500, "Print dialog",
     "Sets the printed size and the place on the page, then prints on the default printer with OK.\n"
     "- [[2501]]\n- [[2502]]\n- [[2503]]\n- [[2504]]\n- [[2505]]\n- [[2506]]\n\n"
     "The values are kept for the next print and saved with Window > Save options."},
    {2501, "Bitmap Width and Height",
     "The printed size of the picture, in the unit chosen. Off while Use Printer Resolution is checked."},
    {2502, "Preserve Aspect Ratio",
     "Keeps the picture's proportions inside the width and height given."},
    {2503, "Use Printer Resolution",
     "Prints one picture pixel per printer dot, so the size follows from the printer; the width, height and "
     "Preserve Aspect Ratio are then not used."},
    {2504, "Unit", "Shows and reads the lengths in centimetres (cm) or inches (in)."},
    {2505, "Margins: Left and Top",
     "The distance of the picture from the left and top edges of the printable page. Each is off while "
     "its centring is checked."},
    {2506, "Center Horizontally and Vertically", "Puts the picture in the middle of the page across or down."},

    // Image information dialog.
    {2530, "Image information dialog",
     "Shows what the picture is now; OK closes it.\n- [[2531]]\n- [[2532]]\n- [[2533]]\n- [[2534]]"},
    {2531, "File format", "The format the picture was read in."},
    {2532, "Bitmap width and height", "The picture's size in pixels, after any resize or rotation."},
    {2533, "Number of planes and Bits per Pixel",
     "How the pixels are held: always one plane; 1, 4, 8 or 24 bits per pixel. A dithered picture has 1 "
     "bit, a gray one 8."},
    {2534, "Colors used", "The number of entries in the colour table; 0 for 24-bit pictures."},

    // Dither image dialog.
    {2560, "Dither image dialog",
     "Chooses how the picture is turned into black and white dots.\n"
     "- Algorithm: [[2561]], [[2562]], [[2563]], [[2564]], [[2565]], [[2566]]\n"
     "- Parameters: [[2567]], [[2568]]\n- [[2569]]\n- [[2570]]\n\n"
     "The six algorithms on one picture: [[2571]]. The choices are kept for the next time and saved with "
     "Window > Save options. After OK a bar in the window follows the work; Esc stops it and leaves the "
     "picture as it was."},
    {2561, "Constant Threshold",
     "Every pixel darker than the threshold becomes black, every other white. Sharp and simple, but the "
     "shades are lost: a soft gradient becomes one hard edge. Good for text and line drawings."},
    {2562, "Random Numbers",
     "Each pixel is compared with a new random level, so a mid gray becomes about half black dots, scattered "
     "at random. Shades come out right on average but look grainy. The same picture always gives the same "
     "dots."},
    {2563, "Dithering Matrix",
     "An 8 x 8 pattern of thresholds is laid over the picture like tiles (ordered dithering). Shades "
     "become regular cross-hatched patterns of 65 levels; even areas look even, and the result prints "
     "well. The threshold scales the pattern: above 127.5 the picture gets darker."},
    {2564, "Dithering Matrix and Random Numbers",
     "The dithering matrix with some noise added to every pixel, as much as the random factor says. The "
     "noise breaks up the regular patterns while keeping their evenness. The default method."},
    {2565, "1-Dimensional Error Recovery",
     "Goes along each row and carries what each dot got wrong, too dark or too light, over to the next "
     "pixel. Shades come out right along each row, but the rows do not know of each other, so vertical "
     "streaks can show."},
    {2566, "Floyd-Steinberg Dithering",
     "Spreads what each dot got wrong to the neighbours to the right and in the next row. The finest "
     "detail and the truest shades of the six, with no pattern; best for photographs on a screen."},
    {2567, "Threshold",
     "The gray level, 0 black to 255 white, that parts black from white for Constant Threshold, and the "
     "scale of the pattern for the two matrix methods (default 127.5). On only for those methods."},
    {2568, "Random Factor",
     "How much noise Dithering Matrix and Random Numbers adds, in gray levels either way (default 10.0). "
     "On only for that method."},
    {2569, "Destination",
     "Printer lightens the middle shades first, because printed dots spread and darken the page; Screen "
     "uses the gray levels as they are."},
    {2570, "Let white be light grey",
     "When checked, pure white is treated like any other shade and may get a few dots. Clear it to keep "
     "white areas free of dots."},
    {2571, "Dithering algorithms side by side",
     "The source picture first, then what each of the six methods makes of it with the Screen "
     "destination and the default threshold and random factor. The pictures are shown twice their size so "
     "the dots can be seen.\n"
     "- [[2561]]: one hard edge, shades lost.\n"
     "- [[2562]]: grainy, right on average.\n"
     "- [[2563]]: regular patterns, even areas.\n"
     "- [[2564]]: patterns broken up by noise.\n"
     "- [[2565]]: error carried along the rows.\n"
     "- [[2566]]: finest detail, no pattern."},

    // Resize image dialog.
    {2600, "Resize image dialog",
     "Chooses the new size of the picture; OK resizes it.\n"
     "- [[2601]]\n- [[2602]]\n- [[2603]]\n- [[2604]]\n- [[2605]]\n- [[2606]]\n\n"
     "The choice is kept for the next time and saved with Window > Save options."},
    {2601, "Current size", "The picture's width and height now, in pixels. They cannot be changed here."},
    {2602, "Fixed sizes", "640 x 480, 800 x 600, 1024 x 768 or 1280 x 1024 pixels."},
    {2603, "Maximum fit on desktop", "The size of the screen."},
    {2604, "Custom size", "A width and height you type, in pixels. The fields are on while this is chosen."},
    {2605, "Resizing factor",
     "A percentage of the current size, above 5 and below 500 (150 makes the picture half as large again). "
     "The field is on while this is chosen."},
    {2606, "Keep aspect ratio",
     "Keeps the proportions: the picture becomes as large as fits in the size chosen."},

    // Messages.
    {3100, "Messages", "Messages tell you why something could not be done."},
    {3110, "Message", "Read the message, then press OK."},
};

// The pictures of the dithering comparison, made by lumy-convert from one
// source picture when the program is built.
constexpr HelpPicture pictures[] = {
    {2571, "source.bmp", "The source picture"},
    {2571, "dither-0.bmp", "Constant Threshold"},
    {2571, "dither-1.bmp", "Random Numbers"},
    {2571, "dither-2.bmp", "Dithering Matrix"},
    {2571, "dither-3.bmp", "Dithering Matrix and Random Numbers"},
    {2571, "dither-4.bmp", "1-Dimensional Error Recovery"},
    {2571, "dither-5.bmp", "Floyd-Steinberg Dithering"},
};
// clang-format on

}  // namespace

// Returns the rows of a help table. The span views static storage, so it stays valid for the whole
// run and the caller neither copies nor frees it.
std::span<const HelpTableRow> HelpTable(std::uint16_t id)
{
    // helpTable converts to a span over its six rows: the main window, the message boxes and the
    // four dialogs that have fields. DLG_PRODUCT_INFO has no row, so HelpPanelFor(HELP_TABLE_MAIN,
    // DLG_PRODUCT_INFO, IDC_OK) returns 0.
    if (id == HELP_TABLE_MAIN)
        return helpTable;
    // Any other table id gives an empty span. HelpPanelFor's loop then runs zero times and it
    // returns 0.
    return {};
}

// Maps a subtable id taken from a helpTable row to that subtable's item rows. The six cases match,
// one to one, the six subtable ids that helpTable uses.
std::span<const HelpSubtableRow> HelpSubtable(std::uint16_t id)
{
    // Each case returns an array of a different length, and the span carries that length. Adding a
    // subtable needs a HELP_SUBTABLE_ constant, an array above, a case here and a helpTable row
    // that names it.
    switch (id) {
    case HELP_SUBTABLE_MAIN_WINDOW:
        return mainWindowSubtable;
    case HELP_SUBTABLE_MESSAGE_BOX:
        return messageBoxSubtable;
    case HELP_SUBTABLE_PRINT:
        return printSubtable;
    case HELP_SUBTABLE_IMAGE_INFO:
        return imageInfoSubtable;
    case HELP_SUBTABLE_DITHER:
        return ditherSubtable;
    case HELP_SUBTABLE_RESIZE:
        return resizeSubtable;
    // An id that no case knows gives an empty span. If a helpTable row named such an id,
    // HelpPanelFor would go straight to that row's extended panel.
    default:
        return {};
    }
}

// Chooses the panel for item itemId of window windowId under table tableId, or 0 when none
// applies. For example, (HELP_TABLE_MAIN, DLG_RESIZE, IDC_RESIZE_CUSTOM_WIDTH) finds the
// DLG_RESIZE row, walks resizeSubtable and returns 2604. With IDC_OK as the item, no entry matches
// and it returns that row's 2600. With DLG_PRODUCT_INFO as the window, no row matches and it
// returns 0. Both loops are linear scans over a few dozen rows at most.
std::uint16_t HelpPanelFor(std::uint16_t tableId, std::uint16_t windowId, std::uint16_t itemId)
{
    // HelpTable(tableId) is empty for every table id but HELP_TABLE_MAIN, which makes the result 0
    // without windowId ever being compared.
    for (const HelpTableRow& row : HelpTable(tableId)) {
        // Rows for other windows are skipped. Only the first row whose windowId matches is ever
        // used, because the body below always returns.
        if (row.windowId != windowId)
            continue;
        // Should an item appear twice, its first panel wins. Each item appears once in each
        // subtable above, so the order of entries does not matter.
        for (const HelpSubtableRow& entry : HelpSubtable(row.subtableId))
            if (entry.itemId == itemId)
                return entry.panel;
        // The item has no entry of its own, so the window's own panel is used. For example, an id
        // absent from mainWindowSubtable gives 2100 for ID_MAIN_WINDOW.
        return row.extendedPanel;
    }
    // 0 means that no window row matched. No literally numbered entry of panels is 0, so passing
    // the result on to FindHelpPanel gives nullptr.
    return 0;
}

// Returns every panel in the order written above, which follows the menus and dialogs, not the
// numbers: 2227 comes before 2226, and 2245 before 2240. A caller that needs number order has to
// sort.
std::span<const HelpPanel> HelpPanels()
{
    // The const array converts to a span over all its entries. panels has static storage, so the
    // span stays valid for the whole run.
    return panels;
}

// Finds a panel by its number with a linear scan, since panels is not sorted by number. Returns a
// pointer into the static array, or nullptr for a number that no entry has, such as the 0 that
// HelpPanelFor gives when nothing matched.
const HelpPanel* FindHelpPanel(std::uint16_t panel)
{
    // The first entry would win if a number appeared twice; each literal number appears once in
    // panels.
    for (const HelpPanel& entry : panels)
        if (entry.panel == panel)
            return &entry;
    // Reached for 0 and for any number that is not listed, for example 2200.
    return nullptr;
}

// Returns the help pictures in table order. All seven belong to panel 2571: the source first, then
// methods 0 to 5 in the order of that panel's list, each with a file name and a caption. A caller
// that wants one panel's pictures filters by the first field.
std::span<const HelpPicture> HelpPictures()
{
    // The span views the static pictures array and stays valid for the whole run.
    return pictures;
}

}  // namespace res
