// The platform layer: the window-system services the program relies on.
// Two implementations exist: tests/headless (in memory, the tests' scripted
// double, linked only by the tests) and platform/qt (the real window).
// Coordinates follow the program's convention: the origin is the bottom-left
// corner and y grows upward. Rectangles are (left, bottom, right, top) with
// the right and top edges exclusive, so width = right - left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct BITMAPINFOHEADER2;
struct BITMAPINFO2;

namespace pf {

using Window = std::uintptr_t;             // 0: no window
using Bitmap = std::uintptr_t;             // 0: no bitmap
using PresentationSpace = std::uintptr_t;  // 0: none
using Palette = std::uintptr_t;            // 0: the default palette

using Message = std::uint32_t;
using Param = std::uintptr_t;
// A window or dialog procedure: (window, message, first parameter, second parameter).
using WindowProc = Param (*)(Window, Message, Param, Param);

// Messages a window procedure receives. For WM_COMMAND and WM_CONTROL the
// low 16 bits of the first parameter are the command or control id; for
// WM_INITMENU they are the id of the menu being opened; WM_CONTROL carries
// the notification code in the high 16 bits.
inline constexpr Message WM_CREATE = 0x0001;
inline constexpr Message WM_DESTROY = 0x0002;
inline constexpr Message WM_SIZE = 0x0007;
inline constexpr Message WM_COMMAND = 0x0020;
inline constexpr Message WM_PAINT = 0x0023;
inline constexpr Message WM_CLOSE = 0x0029;
inline constexpr Message WM_QUIT = 0x002A;
inline constexpr Message WM_CONTROL = 0x0030;
inline constexpr Message WM_INITMENU = 0x0031;
inline constexpr Message WM_INITDLG = 0x003B;
inline constexpr Message WM_DRAWCLIPBOARD = 0x0062;  // the clipboard's contents changed
inline constexpr Message WM_REALIZEPALETTE = 0x0079;
// A file dropped on the client: the first parameter points to a std::string
// with the file's full path, valid for the duration of the call.
inline constexpr Message DM_DROPFILE = 0x032F;
// The pointer over the client. The first parameter is the pointer's place
// in the client's coordinates (PointParam); the button messages are of the
// left button.
inline constexpr Message WM_MOUSEMOVE = 0x0070;
inline constexpr Message WM_BUTTON1DOWN = 0x0071;
inline constexpr Message WM_BUTTON1UP = 0x0072;
inline constexpr Message WM_BUTTON1DBLCLK = 0x0073;
// The wheel turned over the client: the first parameter is the pointer's
// place (PointParam), the second the signed turn in 1/120 of a notch, away
// from the user positive (WheelParam). Fine-grained wheels and touchpads
// give fractions of a notch.
inline constexpr Message WM_MOUSEWHEEL = 0x0090;
// A pinch on a touchpad or screen: the first parameter is its centre
// (PointParam), the second the size factor since the last message in
// 1/65536 units (1.0 = 65536).
inline constexpr Message WM_PINCH = 0x0091;

// A timer started with StartTimer ran out; the first parameter is its id.
inline constexpr Message WM_TIMER = 0x0024;
// While WatchUserInput is on: a key was pressed or the window clicked. The
// key or click itself goes no further (no menu key, no accelerator).
inline constexpr Message WM_USERINPUT = 0x0340;

// Notification codes of WM_CONTROL.
inline constexpr std::uint16_t BN_CLICKED = 1;  // a radio button or check box was clicked
inline constexpr std::uint16_t EN_CHANGE = 4;   // an entry field's text changed

// Low 16 bits and high 16 bits of a message parameter.
constexpr std::uint16_t LowWord(Param p)
{
    return static_cast<std::uint16_t>(p & 0xFFFF);
}
constexpr std::uint16_t HighWord(Param p)
{
    return static_cast<std::uint16_t>((p >> 16) & 0xFFFF);
}
constexpr Param MakeParam(std::uint16_t low, std::uint16_t high)
{
    return Param{low} | (Param{high} << 16);
}

struct Point {
    int x = 0;
    int y = 0;
};

// A point as a message parameter: x in the low 16 bits, y in the high, each signed.
constexpr Param PointParam(Point p)
{
    return MakeParam(static_cast<std::uint16_t>(static_cast<std::int16_t>(p.x)),
                     static_cast<std::uint16_t>(static_cast<std::int16_t>(p.y)));
}
constexpr Point PointFromParam(Param p)
{
    return {static_cast<std::int16_t>(LowWord(p)), static_cast<std::int16_t>(HighWord(p))};
}
// A signed value as a message parameter, and back.
constexpr Param WheelParam(int value)
{
    return static_cast<Param>(static_cast<std::intptr_t>(value));
}
constexpr int WheelFromParam(Param p)
{
    return static_cast<int>(static_cast<std::intptr_t>(p));
}

struct Rect {
    int left = 0;
    int bottom = 0;
    int right = 0;
    int top = 0;
};

// ---- Main window and message loop ------------------------------------------

// Creates the main frame, visible, with title bar, system menu, the menu and
// accelerator table of the resources, sizing border, minimise and maximise
// buttons, a task-list entry and the icon, and a client window run by `proc`.
// The client receives WM_CREATE before this returns. Menu items and
// accelerators reach the client as WM_COMMAND with the item id, except the
// Exit item (system command 0x8004), which sends WM_CLOSE to the client;
// opening a pull-down sends WM_INITMENU with its id first. Returns the frame and
// stores the client in *client; 0 when the window cannot be made.
Window CreateMainWindow(const std::string& title, WindowProc proc, Window* client);

// Runs the message loop until WM_QUIT; every message reaches its window
// procedure on the calling thread.
void RunMessageLoop();

// Destroys a frame and its client; the client receives WM_DESTROY first.
void DestroyWindow(Window frame);

// The default handling of a message. WM_CLOSE ends the message loop.
Param DefWindowProc(Window window, Message msg, Param mp1, Param mp2);

// Sends a message to a window's procedure and returns its result.
Param SendMessage(Window window, Message msg, Param mp1, Param mp2);

// The frame that holds a client window (the client's parent).
Window FrameOf(Window client);

// Sends WM_TIMER with `id` to `window` every `milliseconds` until StopTimer;
// starting a running timer again restarts its count. False when no timer
// can be made.
bool StartTimer(Window window, std::uint16_t id, std::uint32_t milliseconds);
void StopTimer(Window window, std::uint16_t id);

// While on, every key press and mouse click in the main window reaches
// `window` as WM_USERINPUT only.
void WatchUserInput(Window window, bool watch);

// Moves, sizes and activates a frame: lower-left corner (x, y), size cx × cy.
void SetWindowPos(Window frame, int x, int y, int cx, int cy);

// The window's rectangle in its own coordinates: (0, 0, width, height).
Rect QueryWindowRect(Window window);

// A point of the window's coordinates in screen coordinates.
Point MapToScreen(Window window, Point point);

// The frame rectangle that holds the given client rectangle.
Rect CalcFrameRect(Window frame, Rect client);

// Sets the frame's title text and refreshes the title bar.
void SetWindowTitle(Window frame, const std::string& title);

// Screen size in pels.
int ScreenWidth();
int ScreenHeight();

// The part of the screen windows may take: the screen less its panels and
// docks, in screen coordinates.
Rect AvailableScreenArea();

// The width of the frame's menu bar with all its titles on one line.
int MenuBarWidth(Window frame);

// The smallest client the user may size the frame to.
void SetMinimumClientSize(Window frame, int cx, int cy);

// Device pixels per window coordinate unit: 1 on most screens, 2 on a
// screen scaled to twice the size. Pictures are placed in device pixels.
double DevicePixelRatio(Window window);

// Fullscreen: the frame covers its screen with no border, title bar or
// menu (the menu's keys still work). Leaving returns the frame to exactly
// the place and size it had when it went fullscreen.
void SetFullScreen(Window frame, bool fullScreen);

// Schedules a repaint of the whole window; safe from any thread.
void InvalidateWindow(Window window);

// ---- Menus -----------------------------------------------------------------

inline constexpr std::uint16_t MIA_CHECKED = 0x2000;
inline constexpr std::uint16_t MIA_DISABLED = 0x4000;

// Sets the attribute bits `mask` of a menu item of the frame's menu to
// `value` (searching submenus). The item is found by id.
void SetMenuItemAttr(Window frame, std::uint16_t itemId, std::uint16_t mask, std::uint16_t value);
// The attribute bits `mask` of a menu item; 0 for an unknown item.
std::uint16_t QueryMenuItemAttr(Window frame, std::uint16_t itemId, std::uint16_t mask);

// ---- Painting --------------------------------------------------------------

// Presentation space of a window for drawing outside a paint.
PresentationSpace GetPresentationSpace(Window window);
void ReleasePresentationSpace(PresentationSpace ps);

// Presentation space for the part of the window that needs repainting.
PresentationSpace BeginPaint(Window window);
void EndPaint(PresentationSpace ps);

// The two colours of a paint, as 0x00RRGGBB: `neutral` is the foreground
// (the set-bit colour of two-colour bitmaps is `background`, the clear-bit
// colour `neutral`), `background` is what Erase fills with.
void SetPaintColors(PresentationSpace ps, std::uint32_t neutral, std::uint32_t background);
// Fills the update region with the background colour.
void Erase(PresentationSpace ps);
// Fills a rectangle (window coordinates, origin bottom left) with a colour, 0x00RRGGBB.
void FillRect(PresentationSpace ps, Rect rect, std::uint32_t color);

// Draws a bitmap at its own size with its lower-left corner on `at`.
void DrawBitmap(PresentationSpace ps, Bitmap bitmap, Point at);
// Draws a bitmap stretched to fill `to`.
void DrawBitmapStretched(PresentationSpace ps, Bitmap bitmap, Rect to);

// A rectangle in device pixels of a window, origin bottom left; the edges
// may fall between pixels.
struct DeviceRect {
    double left = 0;
    double bottom = 0;
    double right = 0;
    double top = 0;
};
// Draws the part `source` of a bitmap (its pixels, origin bottom left)
// scaled to `to`: enlarged pixels are sharp squares, reduced ones averaged.
// Only the part given is touched, so a small part of a huge bitmap draws
// quickly.
void DrawBitmapPart(PresentationSpace ps, Bitmap bitmap, Rect source, DeviceRect to);

// What the device of a presentation space offers.
struct DeviceCaps {
    std::uint32_t colors = 0;     // colours shown at once
    bool paletteManager = false;  // palettes can be realised into the hardware
};
DeviceCaps QueryDeviceCaps(PresentationSpace ps);

// ---- Bitmaps and palettes --------------------------------------------------

// A device bitmap in the format of `format`, initialised from `bits`, rows
// described by `info` (header and colour table). 0 when it cannot be made.
Bitmap CreateBitmap(PresentationSpace ps, const BITMAPINFOHEADER2& format, const std::uint8_t* bits,
                    const BITMAPINFO2& info);
// Deletes a bitmap; a null or stale handle fails without harm.
bool DeleteBitmap(Bitmap bitmap);

// A palette of `count` colours 0x00RRGGBB, consecutive from index 0.
Palette CreatePalette(const std::uint32_t* colors, std::uint32_t count);
// Selects a palette into a presentation space; 0 selects the default palette.
void SelectPalette(PresentationSpace ps, Palette palette);
bool DeletePalette(Palette palette);
// Maps the palette selected in `ps` into the hardware palette.
void RealizePalette(Window window, PresentationSpace ps);

// ---- Pointer, tone, message boxes ------------------------------------------

enum class PointerShape { Arrow, Wait };
void SetPointer(PointerShape shape);
bool MousePresent();
void ShowPointer(bool show);

// The error tone.
void Alarm();

// Message-box styles and results.
inline constexpr std::uint32_t MB_OK = 0x0000;
inline constexpr std::uint32_t MB_OKCANCEL = 0x0001;
inline constexpr std::uint32_t MB_YESNO = 0x0004;
inline constexpr std::uint32_t MB_ICONQUESTION = 0x0010;
inline constexpr std::uint32_t MB_ICONEXCLAMATION = 0x0020;
inline constexpr std::uint32_t MB_ERROR = 0x0040;       // error icon, OK button
inline constexpr std::uint32_t MB_DEFBUTTON2 = 0x0100;  // the second button (No) is the default
inline constexpr std::uint32_t MBID_OK = 1;
inline constexpr std::uint32_t MBID_CANCEL = 2;
inline constexpr std::uint32_t MBID_YES = 6;
inline constexpr std::uint32_t MBID_NO = 7;
inline constexpr std::uint32_t MBID_ERROR = 0xFFFF;

// Moves the file at `path` to the user's trash (the freedesktop trash:
// $XDG_DATA_HOME/Trash, with its .trashinfo). False, the file left where it
// was, when the trash cannot take it.
bool MoveFileToTrash(const std::string& path);

// A modal message box; `caption` empty means no caption. `boxId` is the id
// the help tables know the box by. Returns the button pressed.
std::uint32_t MessageBox(Window owner, const std::string& text, const std::string& caption, std::uint16_t boxId,
                         std::uint32_t style);

// ---- Dialogs ---------------------------------------------------------------

inline constexpr std::uint16_t DID_OK = 1;
inline constexpr std::uint16_t DID_CANCEL = 2;

// Runs the dialog template `dialogId` of the resources modally, owned by
// `owner`, driven by `proc` (null: the default dialog procedure). The
// procedure receives WM_INITDLG, then WM_COMMAND for push buttons and
// WM_CONTROL for the other controls. Returns the value given to DismissDialog.
std::uint32_t DialogBox(Window owner, std::uint16_t dialogId, WindowProc proc);
// Default handling of a dialog message: WM_COMMAND from a push button ends
// the dialog with the button's id.
Param DefDialogProc(Window dialog, Message msg, Param mp1, Param mp2);
void DismissDialog(Window dialog, std::uint32_t result);

void SetDialogItemText(Window dialog, std::uint16_t itemId, const std::string& text);
// The item's text, at most maxChars characters.
std::string QueryDialogItemText(Window dialog, std::uint16_t itemId, std::size_t maxChars);
void SetDialogItemChecked(Window dialog, std::uint16_t itemId, bool checked);
bool QueryDialogItemChecked(Window dialog, std::uint16_t itemId);
void EnableDialogItem(Window dialog, std::uint16_t itemId, bool enable);
void SetDialogFocus(Window dialog, std::uint16_t itemId);

// ---- Standard file dialog --------------------------------------------------

enum class FileDialogKind { Open, SaveAs };
struct FileDialogResult {
    bool ran = false;      // the dialog could be shown
    bool ok = false;       // the user chose a file
    std::string fullPath;  // the chosen file, whole
};
// The system's own file dialog, centred on the owner, with `initialName` in
// its file-name field (a name or a pattern such as "*.BMP").
FileDialogResult FileDialog(Window owner, FileDialogKind kind, const std::string& initialName);

// ---- Help ------------------------------------------------------------------

// The help instance's set-up: the help table (resource id), the window
// title and the help library.
struct HelpInit {
    std::uint16_t helpTableId = 0;
    std::string windowTitle;
    std::string libraryName;
};

// A help instance, or 0 when the help library cannot be loaded; *returnCode
// is non-zero when the instance is unusable.
Window CreateHelpInstance(const HelpInit& init, std::uint32_t* returnCode);
bool AssociateHelpInstance(Window help, Window frame);
// Shows panel `panel` of the help library; false when it has no such panel.
// Which panel a request shows is the program's to decide.
bool ShowHelpPanel(Window help, std::uint16_t panel);

}  // namespace pf

// ---- Clipboard and printers ------------------------------------------------

namespace pf {

// The clipboard holds at most one bitmap. Between OpenClipboard and
// CloseClipboard the program has it to itself; opening fails while it is
// not available.
bool OpenClipboard();
void CloseClipboard();
// Drops what the clipboard held.
void EmptyClipboard();
// Puts a bitmap on the clipboard, which takes it over: the handle is no
// longer the caller's, whatever the result.
bool SetClipboardBitmap(Bitmap bitmap);
// The clipboard's bitmap, still owned by the clipboard; 0 when it holds none.
Bitmap QueryClipboardBitmap();
// Whether the clipboard holds a bitmap (no need to open it for this).
bool ClipboardHoldsBitmap();

// Width, height, planes and depth of a bitmap (16-bit values, as the 12-byte
// bitmap header carries them).
struct BitmapParameters {
    std::uint16_t cx = 0;
    std::uint16_t cy = 0;
    std::uint16_t cPlanes = 0;
    std::uint16_t cBitCount = 0;
};
bool QueryBitmapParameters(Bitmap bitmap, BitmapParameters* parameters);
// A new bitmap of the same size and depth holding the same pixels; 0 when
// it cannot be made.
Bitmap CopyBitmap(Bitmap bitmap);
// The pixel rows of a bitmap in the depth that info->header.cBitCount names
// (its own depth), bottom row first, each row padded to 4 bytes; `bits`
// holds cy rows. For 8 bits and fewer the colour table goes into
// info->colors, which holds 2^depth entries. False when nothing was copied.
bool QueryBitmapBits(Bitmap bitmap, std::uint8_t* bits, BITMAPINFO2* info);

// The system profile: named entries (application, key) holding text.
// The size of an entry's text with its terminating zero; false when there is
// no such entry.
bool QueryProfileSize(const std::string& application, const std::string& key, std::size_t* size);
// Copies the entry's text, zero-terminated and cut to `size` bytes, into
// `buffer`; false when there is no such entry.
bool QueryProfileString(const std::string& application, const std::string& key, char* buffer, std::size_t size);

// The printer driver's job properties for a printer, as one opaque block.
// With no buffer: the size of the block; with a buffer of that size: fills
// it and returns its size. DPDM_ERROR when the printer or driver is unknown.
inline constexpr long DPDM_ERROR = -1;
inline constexpr std::uint32_t DPDM_CHANGEPROP = 1;
long PostDeviceModes(std::uint8_t* buffer, const std::string& driver, const std::string& device,
                     const std::string& printer, std::uint32_t options);

using Printer = std::uintptr_t;  // 0: none

// What a queued print job is opened with.
struct PrintJobSetup {
    std::string queue;                         // the printer queue
    std::string driver;                        // the printer driver
    const std::uint8_t* driverData = nullptr;  // the job properties
    std::size_t driverDataSize = 0;
    std::string dataType;  // the spooled data type
    std::string comment;
    std::string queueProcessorParams;
};
// Opens a job on a printer queue with a drawing surface whose units are
// printer pels; 0 when the queue or its driver cannot be opened.
Printer OpenPrinter(const PrintJobSetup& setup);
// Starts the document; nothing may be drawn before. False when it did not start.
bool StartDocument(Printer printer, const std::string& title);
// The printer's resolution in pels per metre and its printable page in pels.
struct PrinterCaps {
    int resX = 0;
    int resY = 0;
    int pageWidth = 0;
    int pageHeight = 0;
};
PrinterCaps QueryPrinterCaps(Printer printer);
// Draws a bitmap given by header, rows and colour table stretched into `to`,
// a rectangle of the printable page in pels with the origin at its
// bottom-left corner; the image's bottom row lies at to.bottom.
void DrawBitmapOnPrinter(Printer printer, const BITMAPINFOHEADER2& format, const std::uint8_t* bits,
                         const BITMAPINFO2& info, Rect to);
// Ends the document and hands it to the spooler; false when that failed.
bool EndDocument(Printer printer);
// Closes the job; false when that failed.
bool ClosePrinter(Printer printer);

}  // namespace pf
