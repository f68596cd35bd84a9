// The in-memory platform layer. It keeps what a window system would show and
// records what it was asked, so tests can look at it; dialogs, file dialogs
// and message boxes answer from scripts the tests set up.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "image/bitmap_types.h"
#include "platform/platform.h"

namespace headless {

struct BitmapRecord {
    BITMAPINFOHEADER2 format;
    BITMAPINFO2 info;
    std::vector<std::uint8_t> bits;  // a copy of the rows, kept only when keepBitmapPixels is set
};

struct MessageBoxRecord {
    pf::Window owner;
    std::string text;
    std::string caption;
    std::uint16_t boxId;
    std::uint32_t style;
};

// One drawing of a bitmap during a paint.
struct DrawRecord {
    pf::Bitmap bitmap;
    bool stretched;
    pf::Rect to;  // for an unstretched draw: the lower-left corner and the bitmap's size
    std::uint32_t neutral;
    std::uint32_t background;
    // DrawBitmapPart: the part of the bitmap and where it went in device pixels.
    bool part = false;
    pf::Rect source{};
    pf::DeviceRect device{};
};

struct PaintRecord {
    std::uint32_t neutral = 0;
    std::uint32_t background = 0;
    bool erased = false;
    std::vector<DrawRecord> draws;
    struct Fill {
        pf::Rect rect;
        std::uint32_t color;
    };
    std::vector<Fill> fills;  // FillRect calls, in order
};

struct PaletteRecord {
    std::vector<std::uint32_t> colors;
};

// What a scripted user does in a dialog.
struct DialogAction {
    enum Kind { SetText, Click } kind;
    std::uint16_t itemId;
    std::string text;  // for SetText
};
struct DialogScript {
    std::uint16_t dialogId;             // the dialog the script is for
    std::vector<DialogAction> actions;  // applied in order after WM_INITDLG
};

struct ControlState {
    int kind;  // res::ControlKind
    std::string text;
    bool checked = false;
    bool enabled = true;
    std::uint32_t flags = 0;
};

struct DialogRecord {
    std::uint16_t dialogId = 0;
    pf::Window owner = 0;
    std::map<std::uint16_t, ControlState> controls;  // addressed controls by id
    bool dismissed = false;
    std::uint32_t result = 0;
    std::uint16_t focus = 0;
};

struct FileDialogRequest {
    pf::Window owner;
    pf::FileDialogKind kind;
    std::string initialName;
};

struct PostedMessage {
    pf::Window window;
    pf::Message msg;
    pf::Param mp1;
    pf::Param mp2;
};

struct State {
    // Bitmaps.
    std::map<pf::Bitmap, BitmapRecord> bitmaps;  // live bitmaps
    pf::Bitmap nextBitmap = 1;
    int bitmapsCreated = 0;
    int presentationSpacesHeld = 0;
    int invalidations = 0;
    bool failBitmapCreation = false;
    bool keepBitmapPixels = false;  // the converter has no use for a second copy of the rows

    // Pointer and tone.
    pf::PointerShape pointer = pf::PointerShape::Arrow;
    bool mousePresent = true;
    bool pointerShown = true;
    int alarms = 0;

    // Screen and device.
    int screenWidth = 1024;
    int screenHeight = 768;
    pf::Rect availableArea;      // the screen less panels; empty: the whole screen
    int menuBarWidth = 160;      // the menu titles on one line
    int minimumClientWidth = 0;  // as the program set it
    int minimumClientHeight = 0;
    std::uint32_t deviceColors = 16777216;
    double devicePixelRatio = 1.0;
    bool devicePaletteManager = false;
    // The frame around a client: borders left, right and bottom, and the
    // border, title bar and menu on top.
    int frameSide = 4;
    int frameBottom = 4;
    int frameTop = 44;

    // The main window.
    pf::Window frame = 0;
    pf::Window client = 0;
    pf::WindowProc clientProc = nullptr;
    bool failWindowCreation = false;
    std::string title;
    std::vector<std::string> titles;  // every title set, in order
    pf::Rect frameRect;               // in screen coordinates
    int windowPosCalls = 0;
    bool fullScreen = false;
    pf::Rect frameBeforeFullScreen;                         // restored when fullscreen ends
    std::map<std::uint16_t, std::uint16_t> menuAttributes;  // item id → MIA_ bits
    std::deque<PostedMessage> queue;                        // for RunMessageLoop
    bool quit = false;
    bool destroyed = false;

    // Painting.
    std::vector<PaintRecord> paints;  // one per BeginPaint
    int paintsOpen = 0;

    // Palettes.
    std::map<pf::Palette, PaletteRecord> palettes;  // live palettes
    pf::Palette nextPalette = 1;
    int palettesCreated = 0;
    pf::Palette selectedPalette = 0;  // last palette selected into any presentation space
    int paletteSelections = 0;
    int realizations = 0;

    // Message boxes: every box shown; answers are taken from the front of
    // messageBoxAnswers, else the box's first button.
    std::vector<MessageBoxRecord> messageBoxes;
    std::deque<std::uint32_t> messageBoxAnswers;

    // Timers running (id → milliseconds); a test sends WM_TIMER itself, so
    // no time passes. And whether keys and clicks are being watched.
    std::map<std::uint16_t, std::uint32_t> timers;
    bool watchingInput = false;

    // Trash: every file asked to be moved there; with trashRefuses set the
    // trash takes none, else the file goes to $XDG_DATA_HOME/Trash/files.
    std::vector<std::string> trashRequests;
    bool trashRefuses = false;

    // Dialogs: each run takes the first script queued for its dialog id;
    // with none, the dialog is closed with Cancel (or its only button).
    std::deque<DialogScript> dialogScripts;
    std::vector<std::uint16_t> dialogsRun;
    std::map<pf::Window, DialogRecord> openDialogs;
    DialogRecord lastDialog;  // the last dialog as it stood when it ended
    pf::Window nextWindow = 100;

    // File dialogs: answers from the front; with none, the user cancels.
    std::deque<pf::FileDialogResult> fileDialogAnswers;
    std::vector<FileDialogRequest> fileDialogRequests;

    // Help.
    bool helpLibraryPresent = true;
    bool failHelpPanels = false;
    pf::Window helpInstance = 0;
    pf::Window helpFrame = 0;
    std::vector<std::uint16_t> helpPanelsShown;
};

// The recorded state; lock Mutex() around reads made while another thread runs.
State& Current();
std::mutex& Mutex();

// Forgets everything recorded; live bitmaps are dropped.
void Reset();

// Queues a message for RunMessageLoop, which ends at WM_QUIT or when the
// queue is empty.
void PostMessage(pf::Window window, pf::Message msg, pf::Param mp1, pf::Param mp2);
// Queues a menu command for the client.
void PostCommand(std::uint16_t command);

}  // namespace headless
