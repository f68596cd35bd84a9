/*
 * Tests for the main window, run on the headless layer: start-up placement, menu states, opening
 * files, the command-line file, toggles, zoom, clipboard tracking, and a table of what every
 * command waits for and reaches. Further tests cover how the dither job and idleSem hold commands
 * back, exit, closing and the options file. Commands go in as WM_COMMAND to the client, and
 * results are read from Record(), viewerOptions and the headless records.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <thread>

#include "app/dither_job.h"
#include "app/help.h"
#include "app/idle_sem.h"
#include "formats/format_table.h"
#include "ops/gray_invert.h"
#include "ops/mirror_rotate.h"
#include "resources/ids.h"
#include "shell/display.h"
#include "tests/headless/headless_output.h"
#include "tests/shell_fixtures.h"

namespace {

using test::ShellTest;

// Menu items that are disabled while no image is loaded and enabled once one is; several tests
// check the whole list.
constexpr std::uint16_t IMAGE_ITEMS[] = {
    IDM_SAVE_AS,         IDM_PRINT,       IDM_COPY,         IDM_IMAGE_INFO, IDM_GRAY,   IDM_MIRROR_HORIZONTAL,
    IDM_MIRROR_VERTICAL, IDM_ROTATE_LEFT, IDM_ROTATE_RIGHT, IDM_INVERT,     IDM_RESIZE, IDM_DITHER,
    IDM_WINDOW_SIZE};

TEST_F(ShellTest, StartWithoutOptionsFileCoversTheMiddleHalfOfTheScreen)
{
    // On a 1024 × 768 screen the frame is 512 × 384, placed at (256, 192). In these rectangles top
    // is above bottom, so top minus bottom is the height.
    hl().screenWidth = 1024;
    hl().screenHeight = 768;
    hl().queue.push_back({0, pf::WM_QUIT, 0, 0});
    EXPECT_EQ(LumyMain(1, nullptr), 0);
    EXPECT_EQ(hl().frameRect.left, 256);
    EXPECT_EQ(hl().frameRect.bottom, 192);
    EXPECT_EQ(hl().frameRect.right - hl().frameRect.left, 512);
    EXPECT_EQ(hl().frameRect.top - hl().frameRect.bottom, 384);
    // The first title set is the bare program name.
    EXPECT_EQ(hl().titles.front(), "Lumy 1.7");
    // WM_QUIT ends the message loop, and the program destroys its window on the way out.
    EXPECT_TRUE(hl().destroyed);
}

TEST_F(ShellTest, InitialMenuStatesFollowTheDefaults)
{
    CreateWindow();
    EXPECT_TRUE(Checked(IDM_ADJUST_WINDOW_SIZE));
    EXPECT_TRUE(Checked(IDM_ASPECT_RATIO));
    EXPECT_TRUE(Checked(IDM_PALETTE_MANAGER));
    EXPECT_FALSE(Checked(IDM_ORIGINAL_SIZE));
    EXPECT_TRUE(Disabled(IDM_PASTE));  // the clipboard holds no bitmap
    for (std::uint16_t item : IMAGE_ITEMS)
        EXPECT_TRUE(Disabled(item)) << item;
    EXPECT_EQ(hl().pointer, pf::PointerShape::Arrow);
}

TEST_F(ShellTest, SavedPlacementAndTogglesComeBack)
{
    // SaveOptions(1) writes these toggles and the frame placement into the options file in the
    // current directory. The options are then reset to defaults, so what LumyMain shows must come
    // from that file.
    viewerOptions.originalSize = 1;
    viewerOptions.keepAspectRatio = 0;
    hl().frame = 1;
    hl().frameRect = {10, 20, 610, 420};
    ASSERT_EQ(SaveOptions(1), 1);
    viewerOptions = ViewerOptions{};

    hl().queue.push_back({0, pf::WM_QUIT, 0, 0});
    LumyMain(1, nullptr);
    EXPECT_EQ(hl().frameRect.left, 10);
    EXPECT_EQ(hl().frameRect.bottom, 20);
    EXPECT_EQ(hl().frameRect.right, 610);
    EXPECT_EQ(hl().frameRect.top, 420);
    EXPECT_TRUE(Checked(IDM_ORIGINAL_SIZE));
    EXPECT_FALSE(Checked(IDM_ASPECT_RATIO));
}

TEST_F(ShellTest, DisplayCapabilitiesOverrideTheOptionsFile)
{
    // The options file claims 5 colours and no palette manager. Creating the window must replace
    // both with what the device reports: 256 colours and a palette manager.
    viewerOptions.deviceColors = 5;
    viewerOptions.devicePaletteManager = 0;
    hl().frame = 1;
    ASSERT_EQ(SaveOptions(1), 1);
    hl().deviceColors = 256;
    hl().devicePaletteManager = true;
    CreateWindow();
    EXPECT_EQ(viewerOptions.deviceColors, 256u);
    EXPECT_EQ(viewerOptions.devicePaletteManager, 1);
}

TEST_F(ShellTest, OpenOfALoadableFileSetsTitleDirectoryAndMenus)
{
    // The image sits in a subdirectory because opening a file must make its directory the current
    // one. The test compares against the canonical path.
    std::filesystem::create_directory(cwd.dir().File("pics"));
    const std::string path = cwd.dir().File("pics").string() + "/cat.bmp";
    test::WriteFile(path, test::WindowsBmp24(40, 30));
    CreateWindow();
    OpenThroughDialog(path);

    EXPECT_TRUE(Record().loaded());
    EXPECT_EQ(hl().title, "Lumy 1.7 - cat.bmp");
    EXPECT_EQ(Record().fileName(), path);
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(cwd.dir().File("pics")));
    for (std::uint16_t item : IMAGE_ITEMS)
        EXPECT_FALSE(Disabled(item)) << item;
    EXPECT_TRUE(hl().messageBoxes.empty());
    ASSERT_EQ(hl().fileDialogRequests.size(), 1u);
    // The Open dialog starts with an empty name.
    EXPECT_EQ(hl().fileDialogRequests[0].initialName, "");
    EXPECT_EQ(hl().fileDialogRequests[0].kind, pf::FileDialogKind::Open);
    // "~Adjust window size" is on: the frame was sized to the 40 × 30 image,
    // widened to the menu bar on one line and 64 pixels of picture.
    const pf::Rect c = pf::QueryWindowRect(client);
    EXPECT_EQ(c.right, hl().menuBarWidth);
    EXPECT_EQ(c.top, 64);
    EXPECT_EQ(hl().pointer, pf::PointerShape::Arrow);
}

TEST_F(ShellTest, OpenOfAFileThatFailsDropsTheImageAndTellsOnce)
{
    const std::string good = cwd.dir().File("good.bmp").string();
    test::WriteFile(good, test::WindowsBmp24(4, 4));
    const std::string bad = cwd.dir().File("notes.txt").string();
    // 100 bytes of 'x' match no supported format.
    test::WriteFile(bad, std::vector<std::uint8_t>(100, 'x'));
    CreateWindow();
    OpenThroughDialog(good);
    ASSERT_TRUE(Record().loaded());

    // A failed open also drops the image loaded before it. The title reverts, one box names the
    // file in its caption, and the image items are disabled again.
    OpenThroughDialog(bad);
    EXPECT_FALSE(Record().loaded());
    EXPECT_FALSE(Record().picture());
    EXPECT_EQ(hl().title, "Lumy 1.7");
    ASSERT_EQ(hl().messageBoxes.size(), 1u);
    const headless::MessageBoxRecord& box = hl().messageBoxes[0];
    EXPECT_EQ(box.text, "Error: The format of the file you indicated is not supported.");
    EXPECT_EQ(box.caption, bad);
    EXPECT_EQ(box.owner, client);
    EXPECT_EQ(box.boxId, 0);
    EXPECT_EQ(box.style, pf::MB_OK | pf::MB_ICONEXCLAMATION);
    for (std::uint16_t item : IMAGE_ITEMS)
        EXPECT_TRUE(Disabled(item)) << item;
}

TEST_F(ShellTest, OpenCancelledKeepsImageAndTitle)
{
    const std::string good = cwd.dir().File("good.bmp").string();
    test::WriteFile(good, test::WindowsBmp24(4, 4));
    CreateWindow();
    OpenThroughDialog(good);
    const auto titles = hl().titles.size();
    // With no scripted answer the dialog is cancelled; no new title is set and the image stays.
    Command(IDM_OPEN);  // no scripted answer: the user cancels
    EXPECT_TRUE(Record().loaded());
    EXPECT_EQ(hl().title, "Lumy 1.7 - good.bmp");
    EXPECT_EQ(hl().titles.size(), titles);
    EXPECT_TRUE(hl().messageBoxes.empty());
}

TEST_F(ShellTest, CommandLineFileOpensAtCreationAndSizesAtFirstPaint)
{
    const std::string path = cwd.dir().File("start.bmp").string();
    test::WriteFile(path, test::WindowsBmp24(240, 180));
    // The start file is loaded during WM_CREATE, but startFilePending stays set until the first
    // WM_PAINT, which sizes the client to the 240 × 180 image.
    startFileName = path;
    startFilePending = true;
    CreateWindow();
    EXPECT_TRUE(Record().loaded());
    EXPECT_EQ(hl().title, "Lumy 1.7 - start.bmp");
    EXPECT_TRUE(startFilePending);
    pf::SendMessage(client, pf::WM_PAINT, 0, 0);
    EXPECT_FALSE(startFilePending);
    EXPECT_EQ(pf::QueryWindowRect(client).right, 240);
    EXPECT_EQ(pf::QueryWindowRect(client).top, 180);
}

TEST_F(ShellTest, CommandLineFileThatCannotLoadNamesItInTheCaption)
{
    // A 300-character name; the caption must carry the whole path.
    startFileName = cwd.dir().File(std::string(300, 'n') + "").string();  // longer than any old buffer
    startFilePending = true;
    CreateWindow();
    ASSERT_EQ(hl().messageBoxes.size(), 1u);
    EXPECT_EQ(hl().messageBoxes[0].caption, startFileName);
}

TEST_F(ShellTest, TogglesChangeFlagCheckMarkAndRepaint)
{
    CreateWindow();
    // flag points at the option that the command toggles. repaintWhenOff applies when the flag was
    // on before the command, so the command turns it off; repaintWhenOn applies when it turns the
    // flag on.
    struct Case {
        std::uint16_t id;
        std::int32_t ViewerOptions::*flag;
        bool repaintWhenOff;
        bool repaintWhenOn;
    };
    const Case cases[] = {
        {IDM_ORIGINAL_SIZE, &ViewerOptions::originalSize, true, true},
        {IDM_ADJUST_WINDOW_SIZE, &ViewerOptions::adjustWindowSize, false, true},
        {IDM_ASPECT_RATIO, &ViewerOptions::keepAspectRatio, true, true},
        {IDM_PALETTE_MANAGER, &ViewerOptions::usePaletteManager, false,
         false},  // without an image: only the check mark
    };
    for (const Case& c : cases) {
        // Two rounds toggle each flag one way and back, checking both directions.
        for (int round = 0; round < 2; ++round) {
            const std::int32_t before = viewerOptions.*c.flag;
            const int invalidations = hl().invalidations;
            Command(c.id);
            EXPECT_EQ(viewerOptions.*c.flag, !before) << c.id;
            EXPECT_EQ(Checked(c.id), !before) << c.id;
            const bool expectRepaint = before ? c.repaintWhenOff : c.repaintWhenOn;
            // A repaint counts as any rise in invalidations during the command.
            EXPECT_EQ(hl().invalidations > invalidations, expectRepaint) << c.id << " round " << round;
        }
    }
}

TEST_F(ShellTest, ZoomCommandsDoNothingWithoutAnImage)
{
    CreateWindow();
    // Without an image, no zoom command may move or size the window.
    const int moves = hl().windowPosCalls;
    for (std::uint16_t id : {IDM_WINDOW_50, IDM_WINDOW_200, IDM_WINDOW_300, IDM_WINDOW_100})
        Command(id);
    EXPECT_EQ(hl().windowPosCalls, moves);
}

TEST_F(ShellTest, ZoomCommandsSizeTheClientToTheImage)
{
    const std::string path = cwd.dir().File("z.bmp").string();
    test::WriteFile(path, test::WindowsBmp24(100, 60));
    CreateWindow();
    OpenThroughDialog(path);
    // For a 100 × 60 image, 200 % gives 200 × 120 and 300 % gives 300 × 180. 50 % (50 × 30) and
    // 100 % (100 × 60) both fall under the smallest client and are raised to 160 × 64.
    const struct {
        std::uint16_t id;
        int width, height;
    } cases[] = {// 50 % and 100 % stop at the smallest client: the menu bar's width, 64 high.
                 {IDM_WINDOW_50, 160, 64},
                 {IDM_WINDOW_100, 160, 64},
                 {IDM_WINDOW_200, 200, 120},
                 {IDM_WINDOW_300, 300, 180}};
    for (const auto& c : cases) {
        Command(c.id);
        EXPECT_EQ(pf::QueryWindowRect(client).right, c.width) << c.id;
        EXPECT_EQ(pf::QueryWindowRect(client).top, c.height) << c.id;
    }
}

TEST_F(ShellTest, EditMenuOpeningAsksTheClipboard)
{
    CreateWindow();
    headless::PutClipboardBitmap(BITMAPINFOHEADER2{64, 2, 2, 1, 24}, std::vector<std::uint8_t>(16), {});
    // WM_INITMENU for any menu but Edit leaves Paste as it was, even though the clipboard now
    // holds a bitmap.
    pf::SendMessage(client, pf::WM_INITMENU, IDM_WINDOW, 0);
    EXPECT_TRUE(Disabled(IDM_PASTE));  // another menu: left alone
    pf::SendMessage(client, pf::WM_INITMENU, IDM_EDIT, 0);
    EXPECT_FALSE(Disabled(IDM_PASTE));
}

TEST_F(ShellTest, PasteFollowsTheClipboardWithoutOpeningTheMenu)
{
    const std::string path = cwd.dir().File("t.bmp").string();
    test::WriteFile(path, test::WindowsBmp24(8, 8));
    // The headless layer keeps the copied bitmap's rows, so Paste has a real picture to take back.
    hl().keepBitmapPixels = true;  // the copy's rows are pasted back
    CreateWindow();
    EXPECT_TRUE(Disabled(IDM_PASTE));
    OpenThroughDialog(path);
    // Copy: Paste and its key work at once.
    Command(IDM_COPY);
    // Copy enables Paste at once, without WM_INITMENU.
    EXPECT_FALSE(Disabled(IDM_PASTE));
    Command(IDM_PASTE);
    EXPECT_EQ(Record().fileName(), "Clipboard");

    // Another program changes the clipboard; the window system tells the client.
    headless::PutClipboardText();
    // WM_DRAWCLIPBOARD makes the client check the clipboard again: text disables Paste and a
    // bitmap enables it.
    pf::SendMessage(client, pf::WM_DRAWCLIPBOARD, 0, 0);
    EXPECT_TRUE(Disabled(IDM_PASTE));
    headless::PutClipboardBitmap(BITMAPINFOHEADER2{64, 2, 2, 1, 24}, std::vector<std::uint8_t>(16), {});
    pf::SendMessage(client, pf::WM_DRAWCLIPBOARD, 0, 0);
    EXPECT_FALSE(Disabled(IDM_PASTE));
}

// What the user and the platform can see of the program after a command.
struct Observed {
    std::uint32_t cx = 0;
    std::uint32_t cy = 0;
    std::uint16_t bitCount = 0;
    std::vector<std::uint8_t> rows;
    std::string fileName;
    std::size_t fileDialogs = 0;
    std::string fileDialogName;  // the last file dialog's initial name
    std::size_t printJobs = 0;
    int clipboardOpens = 0;
};

// Takes the picture's size, depth and rows only when the view has bits. The headless records are
// read under their mutex, because a dither thread may be writing them.
Observed Observe()
{
    Observed seen;
    const PictureView view = Record().View();
    if (view.bits) {
        seen.cx = view.cx;
        seen.cy = view.cy;
        seen.bitCount = static_cast<std::uint16_t>(view.bitCount);
        seen.rows.assign(view.bits, view.bits + view.totalBytes);
    }
    seen.fileName = Record().fileName();
    std::lock_guard lock(headless::Mutex());
    seen.fileDialogs = headless::Current().fileDialogRequests.size();
    if (seen.fileDialogs)
        seen.fileDialogName = headless::Current().fileDialogRequests.back().initialName;
    seen.printJobs = headless::Output().jobs.size();
    seen.clipboardOpens = headless::Output().clipboardOpens;
    return seen;
}

// The rows a kernel makes of the record's picture as it is now.
std::vector<std::uint8_t> KernelRows(const std::function<bool(const PictureView&, Picture*)>& kernel)
{
    Picture result;
    EXPECT_TRUE(kernel(Record().View(), &result));
    return {result.bits.data(), result.bits.data() + result.bits.size()};
}

// What a command reached.
enum class Reach {
    Nothing,     // the picture, the files, the printer and the clipboard as they were
    SaveDialog,  // the Save As dialog with the format's pattern (cancelled here)
    Print,       // one print job
    Picture,     // the picture edited
    Copy,        // the clipboard taken
    Paste,       // the clipboard's picture under the name "Clipboard"
};

// Runs every command once, in order, against a single 8 × 8 image, and checks whether it waited on
// idleSem, which dialog it ran and what it reached.
TEST_F(ShellTest, CommandTableWaitsAndEffects)
{
    const std::string path = cwd.dir().File("t.bmp").string();
    test::WriteFile(path, test::WindowsBmp24(8, 8));
    hl().keepBitmapPixels = true;  // Paste takes back the rows Copy gave
    headless::ResetOutput();
    // An installed printer lets Print end in a recorded job.
    headless::InstallPrinter("PDF", "cups-pdf:/;CUPS.Generic PDF;PDF;", "copies=1\n");
    CreateWindow();
    OpenThroughDialog(path);
    // The resize dialog's OK applies the 1024 × 768 choice; the factor is also set.
    viewerOptions.resizeChoice = IDC_RESIZE_1024_768;
    viewerOptions.resizeFactor = 1.5f;

    using Kernel = std::function<bool(const PictureView&, Picture*)>;
    auto mirror = [](int horizontal) -> Kernel {
        return [horizontal](const PictureView& v, Picture* out) { return MirrorPicture(v, horizontal, out); };
    };
    auto rotate = [](int right) -> Kernel {
        return [right](const PictureView& v, Picture* out) { return RotatePicture(v, right, out); };
    };
    struct Case {
        std::uint16_t id;
        bool waits;            // with an image and every dialog answered OK
        std::uint16_t dialog;  // dialog run, 0 for none
        Reach reach;
        Kernel kernel;                      // Reach::Picture: the rows it makes, when given
        std::array<std::uint32_t, 3> size;  // Reach::Picture: cx, cy and depth after
    };
    // The cases share one picture, so each starts from the one before. Gray makes it 8-bit, the
    // custom resize gives 1024 × 768, Half gives 512 × 384, Double brings it back to 1024 × 768,
    // and Dither leaves 1 bit per pixel.
    const Case cases[] = {
        {IDM_SAVE_OS2_BMP, true, 0, Reach::SaveDialog, {}, {}},
        {IDM_SAVE_SUN_PM, true, 0, Reach::SaveDialog, {}, {}},
        {IDM_SAVE_WIN_BMP, true, 0, Reach::SaveDialog, {}, {}},
        {IDM_SAVE_PCX, true, 0, Reach::SaveDialog, {}, {}},
        {IDM_SAVE_GIF, true, 0, Reach::SaveDialog, {}, {}},
        {IDM_SAVE_JPEG, true, 0, Reach::SaveDialog, {}, {}},
        {IDM_SAVE_PNG, true, 0, Reach::SaveDialog, {}, {}},
        {IDM_PRINT, true, DLG_PRINT, Reach::Print, {}, {}},
        {IDM_MIRROR_HORIZONTAL, true, 0, Reach::Picture, mirror(1), {8, 8, 24}},
        {IDM_MIRROR_VERTICAL, true, 0, Reach::Picture, mirror(0), {8, 8, 24}},
        {IDM_ROTATE_LEFT, true, 0, Reach::Picture, rotate(0), {8, 8, 24}},
        {IDM_ROTATE_RIGHT, true, 0, Reach::Picture, rotate(1), {8, 8, 24}},
        {IDM_INVERT,
         true,
         0,
         Reach::Picture,
         [](const PictureView& v, Picture* out) { return InvertPicture(v, out); },
         {8, 8, 24}},
        {IDM_GRAY,
         true,
         0,
         Reach::Picture,
         [](const PictureView& v, Picture* out) { return GrayPicture(v, out); },
         {8, 8, 8}},
        {IDM_IMAGE_INFO, false, DLG_IMAGE_INFO, Reach::Nothing, {}, {}},
        {IDM_RESIZE_CUSTOM, true, DLG_RESIZE, Reach::Picture, {}, {1024, 768, 8}},
        {IDM_RESIZE_HALF, true, 0, Reach::Picture, {}, {512, 384, 8}},
        {IDM_RESIZE_DOUBLE, true, 0, Reach::Picture, {}, {1024, 768, 8}},
        {IDM_DITHER, true, DLG_DITHER, Reach::Picture, {}, {1024, 768, 1}},
        {IDM_COPY, true, 0, Reach::Copy, {}, {}},
        {IDM_PASTE, true, 0, Reach::Paste, {}, {}},
        {IDM_ORIGINAL_SIZE, false, 0, Reach::Nothing, {}, {}},
        {IDM_WINDOW_50, false, 0, Reach::Nothing, {}, {}},
        {IDM_WINDOW_200, false, 0, Reach::Nothing, {}, {}},
        {IDM_WINDOW_300, false, 0, Reach::Nothing, {}, {}},
        {IDM_WINDOW_100, false, 0, Reach::Nothing, {}, {}},
        {IDM_ADJUST_WINDOW_SIZE, false, 0, Reach::Nothing, {}, {}},
        {IDM_ASPECT_RATIO, false, 0, Reach::Nothing, {}, {}},
        {IDM_SAVE_OPTIONS, false, 0, Reach::Nothing, {}, {}},
        {IDM_PALETTE_MANAGER, true, 0, Reach::Nothing, {}, {}},
        {IDM_USING_HELP, false, 0, Reach::Nothing, {}, {}},
        {IDM_GENERAL_HELP, false, 0, Reach::Nothing, {}, {}},
        {IDM_HELP_INDEX, false, 0, Reach::Nothing, {}, {}},
        {IDM_PRODUCT_INFO, false, DLG_PRODUCT_INFO, Reach::Nothing, {}, {}},
        {IDM_FILE, false, 0, Reach::Nothing, {}, {}},
        {IDM_SAVE_AS, false, 0, Reach::Nothing, {}, {}},
        {1234, false, 0, Reach::Nothing, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Every dialog is scripted to click OK each round; the scripts are cleared after the case,
        // so unused ones do not carry into the next.
        for (std::uint16_t dialog : {DLG_PRINT, DLG_IMAGE_INFO, DLG_DITHER, DLG_RESIZE, DLG_PRODUCT_INFO})
            hl().dialogScripts.push_back({dialog, {{headless::DialogAction::Click, IDC_OK, {}}}});
        const Observed before = Observe();
        // The expected rows are computed before the command, from the picture the command will
        // edit.
        const std::vector<std::uint8_t> expectedRows = c.kernel ? KernelRows(c.kernel) : std::vector<std::uint8_t>{};
        const int waits = idleSem.waitsEntered();
        const std::size_t dialogs = hl().dialogsRun.size();
        Command(c.id);
        // Blocks until a dither job started by the command has posted idleSem, then posts it
        // again, so the next command is not held up.
        idleSem.Wait();  // a started dither job has ended
        idleSem.Post();
        // The test's own Wait enters once, so a count above one means the command itself waited.
        EXPECT_EQ(idleSem.waitsEntered() - waits > 1, c.waits);
        if (c.dialog) {
            ASSERT_EQ(hl().dialogsRun.size(), dialogs + 1);
            EXPECT_EQ(hl().dialogsRun.back(), c.dialog);
        } else {
            EXPECT_EQ(hl().dialogsRun.size(), dialogs);
        }
        const Observed after = Observe();
        // A save command with no scripted answer ends in a cancelled dialog, but its request is
        // recorded, with the format's save pattern as the initial name.
        EXPECT_EQ(after.fileDialogs, before.fileDialogs + (c.reach == Reach::SaveDialog ? 1 : 0));
        if (c.reach == Reach::SaveDialog) {
            EXPECT_EQ(after.fileDialogName, FindFormatBySaveCommand(c.id)->savePattern);
        }
        EXPECT_EQ(after.printJobs, before.printJobs + (c.reach == Reach::Print ? 1 : 0));
        EXPECT_EQ(after.clipboardOpens > before.clipboardOpens, c.reach == Reach::Copy || c.reach == Reach::Paste);
        // Only Paste renames the record, to "Clipboard".
        EXPECT_EQ(after.fileName, c.reach == Reach::Paste ? "Clipboard" : before.fileName);
        if (c.reach == Reach::Picture) {
            EXPECT_EQ((std::array<std::uint32_t, 3>{after.cx, after.cy, after.bitCount}), c.size);
            if (c.kernel) {
                EXPECT_EQ(after.rows, expectedRows);
            } else {
                // Resize and dither have no kernel, so their rows need only differ from before.
                EXPECT_NE(after.rows, before.rows);
            }
        } else {
            // Every other command leaves the picture's rows and width as they were.
            EXPECT_EQ(after.rows, before.rows);
            EXPECT_EQ(after.cx, before.cx);
        }
        hl().dialogScripts.clear();
    }
}

TEST_F(ShellTest, DialogCommandsCancelledDoNotWaitOrRun)
{
    const std::string path = cwd.dir().File("t.bmp").string();
    test::WriteFile(path, test::WindowsBmp24(8, 8));
    CreateWindow();
    OpenThroughDialog(path);
    const Observed before = Observe();
    for (std::uint16_t id : {IDM_PRINT, IDM_RESIZE_CUSTOM, IDM_DITHER}) {
        const int waits = idleSem.waitsEntered();
        Command(id);  // no script: the dialog ends with Cancel
        // A cancelled dialog must not enter a wait, and nothing may change.
        EXPECT_EQ(idleSem.waitsEntered(), waits) << id;
    }
    EXPECT_EQ(Observe().rows, before.rows);
    EXPECT_EQ(Observe().printJobs, before.printJobs);
}

TEST_F(ShellTest, PrintAndDitherNeedAnImage)
{
    CreateWindow();
    Command(IDM_PRINT);
    Command(IDM_DITHER);
    // Without an image, Print and Dither do not even open their dialogs.
    EXPECT_TRUE(hl().dialogsRun.empty());
}

TEST_F(ShellTest, DitherHandsItsThreadTheOptionsAndTheJobPostsAgain)
{
    const std::string path = cwd.dir().File("t.bmp").string();
    test::WriteFile(path, test::WindowsBmp24(8, 8));
    CreateWindow();
    OpenThroughDialog(path);
    // These options must reach the dither thread through ditherParams.
    viewerOptions.ditherAlgorithm = 5;
    viewerOptions.ditherThreshold = 99.0f;
    viewerOptions.ditherRandomFactor = 2.5f;
    hl().dialogScripts.push_back({DLG_DITHER, {{headless::DialogAction::Click, IDC_OK, {}}}});
    Command(IDM_DITHER);
    // Returns once the job has posted idleSem; the Post afterwards restores it, so the Gray
    // command below does not block.
    idleSem.Wait();  // the job has ended
    EXPECT_EQ(ditherParams.window, client);
    EXPECT_EQ(ditherParams.algorithm, 5);
    EXPECT_EQ(ditherParams.threshold, 99.0f);
    EXPECT_EQ(ditherParams.randomFactor, 2.5f);
    EXPECT_EQ(Record().picture().bitCount(), 1u);  // the job dithered
    idleSem.Post();
    // idleSem is posted again: a waiting command goes through.
    Command(IDM_GRAY);
    EXPECT_EQ(Record().picture().bitCount(), 8u);
}

// Waits, without a clock, until some thread has entered WaitEventSem `count` times in all.
void UntilWaitsReach(int count)
{
    while (idleSem.waitsEntered() < count)
        std::this_thread::yield();
}

TEST_F(ShellTest, CommandsWaitForARunningJobAndOthersDoNot)
{
    const std::string path = cwd.dir().File("t.bmp").string();
    test::WriteFile(path, test::WindowsBmp24(8, 8));
    CreateWindow();
    OpenThroughDialog(path);
    // An unposted idleSem stands for a job in progress.
    idleSem.Reset();  // a job is running

    // A command that does not wait runs at once.
    Command(IDM_ORIGINAL_SIZE);
    // Original size does not wait, so it takes effect although idleSem is unposted.
    EXPECT_EQ(viewerOptions.originalSize, 1);

    const int waits = idleSem.waitsEntered();
    // Gray is sent from a second thread because it blocks on idleSem until the Post below.
    std::thread pm([&] { Command(IDM_GRAY); });
    UntilWaitsReach(waits + 1);
    EXPECT_EQ(Record().picture().bitCount(), 24u);  // blocked on idleSem
    idleSem.Post();                                 // the job ends
    pm.join();
    EXPECT_EQ(Record().picture().bitCount(), 8u);
}

TEST_F(ShellTest, DitherWhileDitheringOpensTheDialogThenWaits)
{
    const std::string path = cwd.dir().File("t.bmp").string();
    test::WriteFile(path, test::WindowsBmp24(8, 8));
    CreateWindow();
    OpenThroughDialog(path);
    idleSem.Reset();
    hl().dialogScripts.push_back({DLG_DITHER, {{headless::DialogAction::Click, IDC_OK, {}}}});

    const int waits = idleSem.waitsEntered();
    std::thread pm([&] { Command(IDM_DITHER); });
    UntilWaitsReach(waits + 1);
    {
        // The command thread may be touching the headless state, so it is read under the lock.
        std::lock_guard lock(headless::Mutex());
        EXPECT_EQ(hl().dialogsRun.size(), 1u);          // the dialog ran before the wait
        EXPECT_EQ(Record().picture().bitCount(), 24u);  // and no job started
    }
    idleSem.Post();
    pm.join();
    // The dither job started after the Post; waiting here makes sure it has finished before its
    // result is checked.
    idleSem.Wait();
    EXPECT_EQ(Record().picture().bitCount(), 1u);  // the job dithered
    idleSem.Post();
}

TEST_F(ShellTest, ExitWaitsForTheJobBeforeFreeingTheImage)
{
    const std::string path = cwd.dir().File("t.bmp").string();
    test::WriteFile(path, test::WindowsBmp24(8, 8));
    CreateWindow();
    OpenThroughDialog(path);
    idleSem.Reset();

    const int waits = idleSem.waitsEntered();
    // DestroyWindow blocks on idleSem, and the picture must still exist while it waits.
    std::thread pm([&] { pf::DestroyWindow(frame); });
    UntilWaitsReach(waits + 1);
    EXPECT_TRUE(Record().loaded());
    EXPECT_TRUE(Record().picture());  // still there while the job runs
    idleSem.Post();
    pm.join();
    // Once the job has ended, the picture is freed and no bitmaps are left.
    EXPECT_FALSE(Record().picture());
    EXPECT_TRUE(hl().bitmaps.empty());
}

TEST_F(ShellTest, CloseEndsTheMessageLoop)
{
    // The queue holds a command, a close and another command. WM_CLOSE ends the loop, so aspect
    // ratio keeps its default of 1 instead of being toggled.
    hl().nextWindow = 100;  // the window to come: frame 100, client 101
    hl().queue.push_back({101, pf::WM_COMMAND, IDM_ORIGINAL_SIZE, 0});
    hl().queue.push_back({100, pf::WM_CLOSE, 0, 0});
    hl().queue.push_back({101, pf::WM_COMMAND, IDM_ASPECT_RATIO, 0});  // never reached
    LumyMain(1, nullptr);
    EXPECT_EQ(viewerOptions.originalSize, 1);
    EXPECT_EQ(viewerOptions.keepAspectRatio, 1);
}

TEST_F(ShellTest, SaveOptionsCommandWritesIntoTheCurrentDirectory)
{
    std::filesystem::create_directory(cwd.dir().File("other"));
    const std::string path = cwd.dir().File("other").string() + "/x.bmp";
    test::WriteFile(path, test::WindowsBmp24(2, 2));
    CreateWindow();
    OpenThroughDialog(path);
    Command(IDM_SAVE_OPTIONS);
    // Opening the image made "other" the current directory, so the options file is written there.
    EXPECT_TRUE(std::filesystem::exists(cwd.dir().File("other") / "lumy.ini"));
    EXPECT_FALSE(std::filesystem::exists(cwd.dir().File("lumy.ini")));
}

TEST_F(ShellTest, PaletteToggleWithAnImageRebuildsTheBitmap)
{
    const std::string path = cwd.dir().File("t.bmp").string();
    test::WriteFile(path, test::WindowsBmp24(8, 8));
    CreateWindow();
    OpenThroughDialog(path);
    const int made = hl().bitmapsCreated;
    Command(IDM_PALETTE_MANAGER);
    // Turning the palette manager off with an image loaded creates one new bitmap, and only one
    // bitmap remains afterwards.
    EXPECT_EQ(hl().bitmapsCreated, made + 1);
    EXPECT_EQ(hl().bitmaps.size(), 1u);
    EXPECT_FALSE(Checked(IDM_PALETTE_MANAGER));
}

}  // namespace
