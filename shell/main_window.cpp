/*
 * The viewer's client window and the program's entry point. LumyMain turns the arguments into a
 * start file and a browse list, creates and places the main window, then runs the message loop
 * until it ends. CLIENTWNDPROC hands each message to the module that owns it. On creation the
 * window loads options, reads what the display can do and opens the start file. On destruction it
 * stops background work (dithering, load-ahead, animation, slideshow) before the palette, display
 * bitmap and image are released. startFileName and startFilePending are set before the window is
 * created and are read on WM_CREATE.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "app/animation_player.h"
#include "app/browse_list.h"
#include "app/dither_job.h"
#include "app/edit_history.h"
#include "app/file_open.h"
#include "app/help.h"
#include "app/idle_sem.h"
#include "app/image_record.h"
#include "app/load_ahead.h"
#include "app/main_window_state.h"
#include "app/options.h"
#include "app/pointer.h"
#include "app/slideshow.h"
#include "app/window_title.h"
#include "resources/ids.h"
#include "resources/message_texts.h"
#include "output/clipboard.h"
#include "shell/commands.h"
#include "shell/display.h"
#include "shell/display_bitmap.h"
#include "shell/frame_fit.h"
#include "shell/shell.h"
#include "shell/slideshow_view.h"
#include "shell/view_control.h"

// The file opened on WM_CREATE: the first browse-list entry, or the first argument when the list
// is empty.
std::string startFileName;
// Set only when LumyMain got at least one argument; while false, CreateWindowState opens nothing.
bool startFilePending = false;

namespace {

void CreateWindowState(pf::Window client)
{
    hwndClient = client;
    // LumyMain sets both handles again once CreateMainWindow returns.
    hwndFrame = pf::FrameOf(client);
    // The menu bar stays on one line, with some picture below it.
    pf::SetMinimumClientSize(hwndFrame, pf::MenuBarWidth(hwndFrame), MINIMUM_CLIENT_HEIGHT);

    // Options load before the menu checks below, which read them.
    LoadOptions();
    SetMenuCheck(client, IDM_ORIGINAL_SIZE, viewerOptions.originalSize);
    SetMenuCheck(client, IDM_ADJUST_WINDOW_SIZE, viewerOptions.adjustWindowSize);
    SetMenuCheck(client, IDM_ASPECT_RATIO, viewerOptions.keepAspectRatio);
    SetMenuCheck(client, IDM_PALETTE_MANAGER, viewerOptions.usePaletteManager);
    SetMenuCheck(client, IDM_FULLSCREEN, false);
    SetMenuEnable(client, IDM_PASTE, ClipboardHasBitmap() != 0);
    // The wait pointer covers the device query and the loading of the start file; RestorePointer
    // at the end takes it back.
    SetWaitPointer(client);

    // What the display can do overrides whatever the options file said.
    const pf::PresentationSpace ps = pf::BeginPaint(client);
    pf::Erase(ps);
    const pf::DeviceCaps caps = pf::QueryDeviceCaps(ps);
    // RealizeImagePalette reads these two fields to decide whether to build an image palette and
    // how many colours it gets.
    viewerOptions.deviceColors = caps.colors;
    viewerOptions.devicePaletteManager = caps.paletteManager ? 1 : 0;
    pf::EndPaint(ps);

    // The standard-input argument is read only when it came alone, with no browse list built from
    // the arguments.
    if (startFilePending && startFileName == kStandardInputArgument && browseState.commandLineFiles.empty()) {
        OpenFromStandardInput(client);
    } else if (startFilePending) {
        // The start name becomes the current image's name before OpenCurrentFile runs.
        RenameImage(startFileName);
        OpenCurrentFile(client);
    }
    RestorePointer();
}

void DestroyWindowState(pf::Window client)
{
    // A running dithering job still uses the image: let it end first.
    idleSem.Wait();
    ResetLoadAhead(client);
    StopAnimation(client);
    if (SlideshowRunning()) {  // the window goes: nothing to return to
        pf::StopTimer(client, kSlideshowTimer);
        pf::WatchUserInput(client, false);
        ResetSlideshow();
    }
    ForgetSlideshowView();

    // The default palette is selected and realised before the image palette is deleted.
    // paletteCreated is cleared so RealizeImagePalette will not delete the palette again.
    if (viewerOptions.paletteCreated) {
        const pf::PresentationSpace ps = pf::GetPresentationSpace(client);
        pf::SelectPalette(ps, 0);
        pf::RealizePalette(client, ps);
        pf::ReleasePresentationSpace(ps);
        pf::DeletePalette(imagePalette);
        imagePalette = 0;
        viewerOptions.paletteCreated = 0;
    }
    DropDisplayBitmap();
    ReleaseImage();
    ClearEditHistory(0);  // the window and its menu are going
    ForgetSmallPicture();
    ForgetView();
}

}  // namespace

pf::Param CLIENTWNDPROC(pf::Window hwnd, pf::Message msg, pf::Param mp1, pf::Param mp2)
{
    switch (msg) {
    case pf::WM_CREATE:
        CreateWindowState(hwnd);
        return 0;
    case pf::WM_DESTROY:
        DestroyWindowState(hwnd);
        return 0;
    case pf::WM_COMMAND:
        // A running slideshow takes any command (a key, a menu item) as the end of it.
        if (SlideshowRunning())
            StopSlideshowFullScreen(hwnd);
        else
            DispatchCommand(hwnd, pf::LowWord(mp1));
        return 0;
    case pf::WM_TIMER:
        // Timers are told apart by the id in the low word of mp1; an unknown id is ignored.
        if (pf::LowWord(mp1) == kSlideshowTimer)
            SlideshowTick(hwnd);
        else if (pf::LowWord(mp1) == kAnimationTimer)
            AnimationTick(hwnd);
        else if (pf::LowWord(mp1) == kLoadAheadTimer)
            LoadAheadTick(hwnd);
        return 0;
    case pf::WM_USERINPUT:
        StopSlideshowFullScreen(hwnd);
        return 0;
    case pf::DM_DROPFILE:
        // mp1 carries a pointer to the dropped file's name; a null one is ignored. The snapshot
        // taken before opening lets FitIfPictureChanged compare the picture before and after the
        // open.
        if (mp1) {
            const PictureSnapshot before = SnapshotPicture();
            OpenNamedFile(hwnd, *reinterpret_cast<const std::string*>(mp1));
            FitIfPictureChanged(hwnd, before, true);
        }
        return 0;
    case pf::WM_MOUSEWHEEL:
        // The frame never changes size: only the view inside it zooms.
        ZoomViewAbout(hwnd, WheelZoomFactor(pf::WheelFromParam(mp2)), pf::PointFromParam(mp1));
        return 0;
    case pf::WM_PINCH:
        // The pinch factor arrives in mp2 as a fixed-point number where 65536 means 1.0, so 98304
        // zooms by 1.5 and 32768 by 0.5.
        ZoomViewAbout(hwnd, static_cast<double>(mp2) / 65536.0, pf::PointFromParam(mp1));
        return 0;
    case pf::WM_BUTTON1DOWN:
        ViewButtonDown(hwnd, pf::PointFromParam(mp1));
        return 0;
    case pf::WM_MOUSEMOVE:
        ViewPointerMoved(hwnd, pf::PointFromParam(mp1));
        return 0;
    case pf::WM_BUTTON1UP:
        ViewButtonUp(hwnd);
        return 0;
    case pf::WM_BUTTON1DBLCLK:
        ToggleFullScreenView(hwnd);
        return 0;
    case pf::WM_PAINT:
        PaintClient(hwnd);
        return 0;
    case pf::WM_INITMENU:
        // Only the Edit menu is refreshed here (Paste and the undo items); any other menu goes to
        // the default procedure.
        if (pf::LowWord(mp1) == IDM_EDIT) {
            SetMenuEnable(hwnd, IDM_PASTE, ClipboardHasBitmap() != 0);
            UpdateUndoItems(hwnd);
            return 0;
        }
        return pf::DefWindowProc(hwnd, msg, mp1, mp2);
    case pf::WM_DRAWCLIPBOARD:
        // Paste and its key follow the clipboard at once, not only when the menu opens.
        SetMenuEnable(hwnd, IDM_PASTE, ClipboardHasBitmap() != 0);
        return 0;
    case pf::WM_REALIZEPALETTE: {
        // The palette already selected into the window's presentation space is realised again
        // before the default handling.
        const pf::PresentationSpace ps = pf::GetPresentationSpace(hwnd);
        pf::RealizePalette(hwnd, ps);
        pf::ReleasePresentationSpace(ps);
        return pf::DefWindowProc(hwnd, msg, mp1, mp2);
    }
    default:
        // WM_SIZE needs nothing kept; WM_CLOSE ends the message loop.
        return pf::DefWindowProc(hwnd, msg, mp1, mp2);
    }
}

int LumyMain(int argc, char** argv)
{
    // A null argv[1] is treated as no arguments.
    if (argc > 1 && argv[1]) {
        // Several files make a list to browse; one file (or "-") stands alone.
        const std::vector<std::string> arguments(argv + 1, argv + argc);
        browseState.commandLineFiles = CommandLineList(arguments);
        // When the list is empty (one file or "-"), the first argument is opened as given.
        startFileName = browseState.commandLineFiles.empty() ? arguments.front() : browseState.commandLineFiles.front();
        startFilePending = true;
    }

    pf::Window client = 0;
    const pf::Window frame = pf::CreateMainWindow(titleText, CLIENTWNDPROC, &client);
    if (!frame) {
        MessageFromTable(0, MSG_CREATE_WINDOW_FAILED, pf::MB_ERROR, 1);
        return 1;
    }
    hwndFrame = frame;
    hwndClient = client;

    // Without a saved placement the frame covers the middle half of the screen.
    if (!viewerOptions.placementSaved) {
        // Sizes are cut to 16 bits, as the options store them. A 1920 × 1080 screen gives x 480, y
        // 270, width 960 and height 540.
        const std::int16_t sx = static_cast<std::int16_t>(pf::ScreenWidth());
        const std::int16_t sy = static_cast<std::int16_t>(pf::ScreenHeight());
        viewerOptions.windowX = static_cast<std::int16_t>(sx >> 2);
        viewerOptions.windowY = static_cast<std::int16_t>(sy >> 2);
        viewerOptions.windowCx = static_cast<std::int16_t>(sx >> 1);
        viewerOptions.windowCy = static_cast<std::int16_t>(sy >> 1);
    }
    pf::SetWindowPos(frame, viewerOptions.windowX, viewerOptions.windowY, viewerOptions.windowCx,
                     viewerOptions.windowCy);
    InitHelp();

    pf::RunMessageLoop();
    // The message loop has ended, so the frame is destroyed and both handles are cleared.
    pf::DestroyWindow(frame);
    hwndFrame = 0;
    hwndClient = 0;
    return 0;
}
