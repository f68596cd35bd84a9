// The main window, its menu, painting, palettes and message boxes, in memory.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "resources/resources.h"
#include "tests/headless/headless.h"

namespace headless {

// The message only waits in the queue; nothing is dispatched until RunMessageLoop pops it.
void PostMessage(pf::Window window, pf::Message msg, pf::Param mp1, pf::Param mp2)
{
    std::lock_guard lock(Mutex());
    Current().queue.push_back({window, msg, mp1, mp2});
}

void PostCommand(std::uint16_t command)
{
    pf::Window client;
    {
        // The lock is dropped before PostMessage, because PostMessage locks the same std::mutex
        // and that mutex is not recursive.
        std::lock_guard lock(Mutex());
        client = Current().client;
    }
    PostMessage(client, pf::WM_COMMAND, command, 0);
}

}  // namespace headless

using headless::Current;
using headless::Mutex;

namespace pf {

Window CreateMainWindow(const std::string& title, WindowProc proc, Window* client)
{
    Window frame;
    {
        std::lock_guard lock(Mutex());
        headless::State& s = Current();
        // On failure, *client is left unwritten and no WM_CREATE is sent.
        if (s.failWindowCreation)
            return 0;
        // Frame and client take two consecutive handles from the same counter.
        s.frame = s.nextWindow++;
        s.client = s.nextWindow++;
        s.clientProc = proc;
        s.title = title;
        s.titles.push_back(title);
        s.destroyed = false;
        s.quit = false;
        // Menu attributes start again from the resource menu on each creation. Separators get no
        // entry, so attribute calls on their ids do nothing.
        s.menuAttributes.clear();
        for (const res::MenuEntry& entry : res::MainMenu())
            if (entry.kind != res::MenuKind::Separator)
                s.menuAttributes[entry.id] = entry.attributes;
        frame = s.frame;
        *client = s.client;
    }
    // WM_CREATE is sent after the lock is released, because the client procedure may call pf
    // functions that lock again.
    SendMessage(*client, WM_CREATE, 0, 0);
    return frame;
}

void RunMessageLoop()
{
    // The loop never waits for input. It returns as soon as the queue is empty or quit is set, so
    // a test posts its messages before running it.
    for (;;) {
        headless::PostedMessage message;
        {
            std::lock_guard lock(Mutex());
            headless::State& s = Current();
            if (s.quit || s.queue.empty())
                return;
            message = s.queue.front();
            s.queue.pop_front();
        }
        // WM_QUIT ends the loop when it is popped, even if other messages are still queued.
        if (message.msg == WM_QUIT)
            return;
        SendMessage(message.window, message.msg, message.mp1, message.mp2);
    }
}

void DestroyWindow(Window frame)
{
    Window client;
    {
        std::lock_guard lock(Mutex());
        headless::State& s = Current();
        // A zero handle, a handle that is not the current frame, or a second destroy is ignored.
        if (frame == 0 || frame != s.frame || s.destroyed)
            return;
        client = s.client;
    }
    // The client handles WM_DESTROY while destroyed is still false; the flag is set only after it
    // returns.
    SendMessage(client, WM_DESTROY, 0, 0);
    std::lock_guard lock(Mutex());
    Current().destroyed = true;
}

Param DefWindowProc(Window, Message msg, Param, Param)
{
    // Only WM_CLOSE has an effect. It sets quit, which stops RunMessageLoop at its next pass.
    if (msg == WM_CLOSE) {
        std::lock_guard lock(Mutex());
        Current().quit = true;
    }
    return 0;
}

Param SendMessage(Window window, Message msg, Param mp1, Param mp2)
{
    WindowProc proc = nullptr;
    {
        std::lock_guard lock(Mutex());
        const headless::State& s = Current();
        // The frame hands its close to the client, as the system menu's Exit does.
        if (window == s.frame && msg == WM_CLOSE)
            window = s.client;
        // Only the client has a procedure. The frame, except for its close, and any other handle
        // fall to DefWindowProc. The procedure runs without the lock held.
        if (window == s.client)
            proc = s.clientProc;
    }
    if (!proc)
        return DefWindowProc(window, msg, mp1, mp2);
    return proc(window, msg, mp1, mp2);
}

Window FrameOf(Window client)
{
    std::lock_guard lock(Mutex());
    const headless::State& s = Current();
    return client == s.client ? s.frame : 0;
}

void SetWindowPos(Window, int x, int y, int cx, int cy)
{
    std::lock_guard lock(Mutex());
    headless::State& s = Current();
    // Rects are {left, bottom, right, top} with y growing upward. For example, (10, 20, 300, 200)
    // is stored as {10, 20, 310, 220}.
    s.frameRect = {x, y, x + cx, y + cy};
    ++s.windowPosCalls;
}

Rect QueryWindowRect(Window window)
{
    std::lock_guard lock(Mutex());
    const headless::State& s = Current();
    const Rect& f = s.frameRect;
    if (window == s.frame)
        return {0, 0, f.right - f.left, f.top - f.bottom};
    // The client is the frame less its borders, title bar and menu.
    const int width = std::max(0, f.right - f.left - 2 * s.frameSide);
    const int height = std::max(0, f.top - f.bottom - s.frameBottom - s.frameTop);
    return {0, 0, width, height};
}

Point MapToScreen(Window window, Point point)
{
    std::lock_guard lock(Mutex());
    const headless::State& s = Current();
    if (window == s.frame)
        return {point.x + s.frameRect.left, point.y + s.frameRect.bottom};
    // The client origin sits inside the frame's lower left corner, past the side and bottom
    // borders.
    return {point.x + s.frameRect.left + s.frameSide, point.y + s.frameRect.bottom + s.frameBottom};
}

Rect CalcFrameRect(Window, Rect client)
{
    std::lock_guard lock(Mutex());
    const headless::State& s = Current();
    // Adds back the same borders that QueryWindowRect takes off, so the two calls undo each other.
    return {client.left - s.frameSide, client.bottom - s.frameBottom, client.right + s.frameSide,
            client.top + s.frameTop};
}

void SetWindowTitle(Window, const std::string& title)
{
    std::lock_guard lock(Mutex());
    Current().title = title;
    Current().titles.push_back(title);
}

int ScreenWidth()
{
    std::lock_guard lock(Mutex());
    return Current().screenWidth;
}

Rect AvailableScreenArea()
{
    std::lock_guard lock(Mutex());
    const headless::State& s = Current();
    // An empty or inverted scripted area falls back to the whole screen.
    if (s.availableArea.right <= s.availableArea.left || s.availableArea.top <= s.availableArea.bottom)
        return {0, 0, s.screenWidth, s.screenHeight};
    return s.availableArea;
}

int MenuBarWidth(Window)
{
    std::lock_guard lock(Mutex());
    return Current().menuBarWidth;
}

double DevicePixelRatio(Window)
{
    std::lock_guard lock(Mutex());
    return Current().devicePixelRatio;
}

// Fullscreen has no frame: the client covers the screen.
void SetFullScreen(Window, bool fullScreen)
{
    std::lock_guard lock(Mutex());
    headless::State& s = Current();
    // Setting the same mode twice does nothing. Without this check, a second fullscreen call would
    // save the fullscreen rect as the one to restore.
    if (s.fullScreen == fullScreen)
        return;
    s.fullScreen = fullScreen;
    if (fullScreen) {
        s.frameBeforeFullScreen = s.frameRect;
        // The frame reaches past the screen by its borders. The client then works out to exactly
        // screenWidth × screenHeight, and MapToScreen puts its origin at (0, 0).
        s.frameRect = {-s.frameSide, -s.frameBottom, s.screenWidth + s.frameSide, s.screenHeight + s.frameTop};
    } else {
        s.frameRect = s.frameBeforeFullScreen;
    }
}

void SetMinimumClientSize(Window, int cx, int cy)
{
    std::lock_guard lock(Mutex());
    Current().minimumClientWidth = cx;
    Current().minimumClientHeight = cy;
}

int ScreenHeight()
{
    std::lock_guard lock(Mutex());
    return Current().screenHeight;
}

void SetMenuItemAttr(Window, std::uint16_t itemId, std::uint16_t mask, std::uint16_t value)
{
    std::lock_guard lock(Mutex());
    auto& attributes = Current().menuAttributes;
    auto item = attributes.find(itemId);
    if (item == attributes.end())
        return;
    // Only the masked bits change. For example, attributes 0x0003 with mask 0x0002 and value 0
    // become 0x0001.
    item->second = static_cast<std::uint16_t>((item->second & ~mask) | (value & mask));
}

std::uint16_t QueryMenuItemAttr(Window, std::uint16_t itemId, std::uint16_t mask)
{
    std::lock_guard lock(Mutex());
    const auto& attributes = Current().menuAttributes;
    auto item = attributes.find(itemId);
    return item == attributes.end() ? 0 : static_cast<std::uint16_t>(item->second & mask);
}

PresentationSpace BeginPaint(Window window)
{
    std::lock_guard lock(Mutex());
    headless::State& s = Current();
    // Each paint opens a new record. Drawing calls write to the newest record while any paint is
    // open, whatever presentation space they are given.
    s.paints.emplace_back();
    ++s.paintsOpen;
    return window + 1;
}

void EndPaint(PresentationSpace)
{
    std::lock_guard lock(Mutex());
    --Current().paintsOpen;
}

namespace {
headless::PaintRecord* OpenPaint()
{
    headless::State& s = Current();
    // The caller must already hold Mutex. With no paint open this gives null, so drawing outside
    // BeginPaint and EndPaint is dropped.
    return s.paintsOpen > 0 && !s.paints.empty() ? &s.paints.back() : nullptr;
}
}  // namespace

void SetPaintColors(PresentationSpace, std::uint32_t neutral, std::uint32_t background)
{
    std::lock_guard lock(Mutex());
    if (headless::PaintRecord* paint = OpenPaint()) {
        paint->neutral = neutral;
        paint->background = background;
    }
}

void Erase(PresentationSpace)
{
    std::lock_guard lock(Mutex());
    if (headless::PaintRecord* paint = OpenPaint())
        paint->erased = true;
}

void FillRect(PresentationSpace, Rect rect, std::uint32_t color)
{
    std::lock_guard lock(Mutex());
    if (headless::PaintRecord* paint = OpenPaint())
        paint->fills.push_back({rect, color});
}

void DrawBitmap(PresentationSpace, Bitmap bitmap, Point at)
{
    std::lock_guard lock(Mutex());
    headless::State& s = Current();
    headless::PaintRecord* paint = OpenPaint();
    auto record = s.bitmaps.find(bitmap);
    if (!paint || record == s.bitmaps.end())
        return;  // a null or stale bitmap draws nothing
    // The target is the bitmap's own size placed at the point. For example, a 20×10 bitmap drawn
    // at (5, 7) gives {5, 7, 25, 17}. The colors recorded are the ones the paint holds at the
    // moment of the draw.
    const int cx = static_cast<int>(record->second.format.cx);
    const int cy = static_cast<int>(record->second.format.cy);
    paint->draws.push_back({bitmap, false, {at.x, at.y, at.x + cx, at.y + cy}, paint->neutral, paint->background});
}

void DrawBitmapStretched(PresentationSpace, Bitmap bitmap, Rect to)
{
    std::lock_guard lock(Mutex());
    headless::State& s = Current();
    headless::PaintRecord* paint = OpenPaint();
    if (!paint || !s.bitmaps.count(bitmap))
        return;
    // The target rect is recorded as given, with no check against the bitmap's size.
    paint->draws.push_back({bitmap, true, to, paint->neutral, paint->background});
}

void DrawBitmapPart(PresentationSpace, Bitmap bitmap, Rect source, DeviceRect to)
{
    std::lock_guard lock(Mutex());
    headless::State& s = Current();
    headless::PaintRecord* paint = OpenPaint();
    if (!paint || !s.bitmaps.count(bitmap))
        return;
    // A part draw leaves the rect empty and records the source rect and the device rect in their
    // own fields.
    headless::DrawRecord record{bitmap, true, {}, paint->neutral, paint->background};
    record.part = true;
    record.source = source;
    record.device = to;
    paint->draws.push_back(record);
}

DeviceCaps QueryDeviceCaps(PresentationSpace)
{
    std::lock_guard lock(Mutex());
    return {Current().deviceColors, Current().devicePaletteManager};
}

Palette CreatePalette(const std::uint32_t* colors, std::uint32_t count)
{
    std::lock_guard lock(Mutex());
    headless::State& s = Current();
    const Palette handle = s.nextPalette++;
    // Copies count colors from the array. A count of 0 makes an empty palette.
    s.palettes[handle].colors.assign(colors, colors + count);
    ++s.palettesCreated;
    return handle;
}

void SelectPalette(PresentationSpace, Palette palette)
{
    std::lock_guard lock(Mutex());
    // The handle is recorded without checking that the palette exists.
    Current().selectedPalette = palette;
    ++Current().paletteSelections;
}

bool DeletePalette(Palette palette)
{
    std::lock_guard lock(Mutex());
    return Current().palettes.erase(palette) == 1;
}

void RealizePalette(Window, PresentationSpace)
{
    std::lock_guard lock(Mutex());
    ++Current().realizations;
}

void Alarm()
{
    std::lock_guard lock(Mutex());
    ++Current().alarms;
}

std::uint32_t MessageBox(Window owner, const std::string& text, const std::string& caption, std::uint16_t boxId,
                         std::uint32_t style)
{
    std::lock_guard lock(Mutex());
    headless::State& s = Current();
    // Every box is recorded, even when a scripted answer is used.
    s.messageBoxes.push_back({owner, text, caption, boxId, style});
    // Scripted answers are used first in, first out.
    if (!s.messageBoxAnswers.empty()) {
        const std::uint32_t answer = s.messageBoxAnswers.front();
        s.messageBoxAnswers.pop_front();
        return answer;
    }
    // With no script, a yes/no box gives its default button: No when MB_DEFBUTTON2 is set,
    // otherwise Yes. Any other style gives OK.
    if ((style & 0x000F) == MB_YESNO)
        return (style & MB_DEFBUTTON2) ? MBID_NO : MBID_YES;
    return MBID_OK;
}

bool StartTimer(Window, std::uint16_t id, std::uint32_t milliseconds)
{
    std::lock_guard lock(Mutex());
    // Starting an id that is already running replaces its interval. The call always succeeds.
    Current().timers[id] = milliseconds;
    return true;
}

void StopTimer(Window, std::uint16_t id)
{
    std::lock_guard lock(Mutex());
    Current().timers.erase(id);
}

void WatchUserInput(Window, bool watch)
{
    std::lock_guard lock(Mutex());
    Current().watchingInput = watch;
}

bool MoveFileToTrash(const std::string& path)
{
    std::lock_guard lock(Mutex());
    headless::State& s = Current();
    // The request is recorded even when it is then refused.
    s.trashRequests.push_back(path);
    if (s.trashRefuses)
        return false;
    // The freedesktop layout, as far as a test looks: the file under Trash/files.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // With XDG_DATA_HOME unset or empty there is no trash, so the call fails.
    if (!dataHome || !*dataHome)
        return false;
    const std::filesystem::path files = std::filesystem::path(dataHome) / "Trash" / "files";
    std::error_code error;
    std::filesystem::create_directories(files, error);
    if (error)
        return false;
    // A missing source, or a move across filesystems, fails here. A file of the same name already
    // in the trash is replaced, as std::filesystem::rename does.
    std::filesystem::rename(path, files / std::filesystem::path(path).filename(), error);
    return !error;
}

}  // namespace pf
