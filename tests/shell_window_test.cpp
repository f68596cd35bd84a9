#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "shell/display.h"
#include "shell/help.h"
#include "tests/shell_fixtures.h"

namespace {

using test::ShellTest;

constexpr std::uint16_t IMAGE_ITEMS[] = {102, 109, 164, 153, 151, 154, 155, 156, 157, 158, 159, 163, 182};

TEST_F(ShellTest, StartWithoutOptionsFileCoversTheMiddleHalfOfTheScreen)
{
    hl().screenWidth = 1024;
    hl().screenHeight = 768;
    hl().queue.push_back({0, pf::WM_QUIT, 0, 0});
    EXPECT_EQ(LumyMain(1, nullptr), 0);
    EXPECT_EQ(hl().frameRect.left, 256);
    EXPECT_EQ(hl().frameRect.bottom, 192);
    EXPECT_EQ(hl().frameRect.right - hl().frameRect.left, 512);
    EXPECT_EQ(hl().frameRect.top - hl().frameRect.bottom, 384);
    EXPECT_EQ(hl().titles.front(), "Lumy 1.7");
    EXPECT_TRUE(hl().destroyed);
}

TEST_F(ShellTest, InitialMenuStatesFollowTheDefaults)
{
    CreateWindow();
    EXPECT_TRUE(Checked(187));
    EXPECT_TRUE(Checked(188));
    EXPECT_TRUE(Checked(190));
    EXPECT_FALSE(Checked(181));
    EXPECT_TRUE(Disabled(165));  // the clipboard holds no bitmap
    for (std::uint16_t item : IMAGE_ITEMS)
        EXPECT_TRUE(Disabled(item)) << item;
    EXPECT_EQ(hl().pointer, pf::PointerShape::Arrow);
}

TEST_F(ShellTest, SavedPlacementAndTogglesComeBack)
{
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
    EXPECT_TRUE(Checked(181));
    EXPECT_FALSE(Checked(188));
}

TEST_F(ShellTest, DisplayCapabilitiesOverrideTheOptionsFile)
{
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
    std::filesystem::create_directory(cwd.dir().File("pics"));
    const std::string path = cwd.dir().File("pics").string() + "/cat.bmp";
    test::WriteFile(path, test::WindowsBmp24(40, 30));
    CreateWindow();
    OpenThroughDialog(path);

    EXPECT_EQ(image.imageLoaded, 1u);
    EXPECT_EQ(hl().title, "Lumy 1.7 - cat.bmp");
    EXPECT_EQ(image.imageFileName, path);
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(cwd.dir().File("pics")));
    for (std::uint16_t item : IMAGE_ITEMS)
        EXPECT_FALSE(Disabled(item)) << item;
    EXPECT_TRUE(hl().messageBoxes.empty());
    ASSERT_EQ(hl().fileDialogRequests.size(), 1u);
    EXPECT_EQ(hl().fileDialogRequests[0].initialName, "");
    EXPECT_EQ(hl().fileDialogRequests[0].kind, pf::FileDialogKind::Open);
    // "~Adjust window size" is on: the frame was sized to the 40 × 30 image.
    const pf::Rect c = pf::QueryWindowRect(client);
    EXPECT_EQ(c.right, 40);
    EXPECT_EQ(c.top, 30);
    EXPECT_EQ(hl().pointer, pf::PointerShape::Arrow);
}

TEST_F(ShellTest, OpenOfAFileThatFailsDropsTheImageAndTellsOnce)
{
    const std::string good = cwd.dir().File("good.bmp").string();
    test::WriteFile(good, test::WindowsBmp24(4, 4));
    const std::string bad = cwd.dir().File("notes.txt").string();
    test::WriteFile(bad, std::vector<std::uint8_t>(100, 'x'));
    CreateWindow();
    OpenThroughDialog(good);
    ASSERT_EQ(image.imageLoaded, 1u);

    OpenThroughDialog(bad);
    EXPECT_EQ(image.imageLoaded, 0u);
    EXPECT_FALSE(image.imageHeader);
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
    Command(101);  // no scripted answer: the user cancels
    EXPECT_EQ(image.imageLoaded, 1u);
    EXPECT_EQ(hl().title, "Lumy 1.7 - good.bmp");
    EXPECT_EQ(hl().titles.size(), titles);
    EXPECT_TRUE(hl().messageBoxes.empty());
}

TEST_F(ShellTest, CommandLineFileOpensAtCreationAndSizesAtFirstPaint)
{
    const std::string path = cwd.dir().File("start.bmp").string();
    test::WriteFile(path, test::WindowsBmp24(64, 48));
    startFileName = path;
    startFilePending = true;
    CreateWindow();
    EXPECT_EQ(image.imageLoaded, 1u);
    EXPECT_EQ(hl().title, "Lumy 1.7 - start.bmp");
    EXPECT_TRUE(startFilePending);
    pf::SendMessage(client, pf::WM_PAINT, 0, 0);
    EXPECT_FALSE(startFilePending);
    EXPECT_EQ(pf::QueryWindowRect(client).right, 64);
    EXPECT_EQ(pf::QueryWindowRect(client).top, 48);
}

TEST_F(ShellTest, CommandLineFileThatCannotLoadNamesItInTheCaption)
{
    startFileName = cwd.dir().File(std::string(300, 'n') + "").string();  // longer than any old buffer
    startFilePending = true;
    CreateWindow();
    ASSERT_EQ(hl().messageBoxes.size(), 1u);
    EXPECT_EQ(hl().messageBoxes[0].caption, startFileName);
}

TEST_F(ShellTest, TogglesChangeFlagCheckMarkAndRepaint)
{
    CreateWindow();
    struct Case {
        std::uint16_t id;
        std::int32_t ViewerOptions::*flag;
        bool repaintWhenOff;
        bool repaintWhenOn;
    };
    const Case cases[] = {
        {181, &ViewerOptions::originalSize, true, true},
        {187, &ViewerOptions::adjustWindowSize, false, true},
        {188, &ViewerOptions::keepAspectRatio, true, true},
        {190, &ViewerOptions::usePaletteManager, false, false},  // without an image: only the check mark
    };
    for (const Case& c : cases) {
        for (int round = 0; round < 2; ++round) {
            const std::int32_t before = viewerOptions.*c.flag;
            const int invalidations = hl().invalidations;
            Command(c.id);
            EXPECT_EQ(viewerOptions.*c.flag, !before) << c.id;
            EXPECT_EQ(Checked(c.id), !before) << c.id;
            const bool expectRepaint = before ? c.repaintWhenOff : c.repaintWhenOn;
            EXPECT_EQ(hl().invalidations > invalidations, expectRepaint) << c.id << " round " << round;
        }
    }
}

TEST_F(ShellTest, ZoomCommandsDoNothingWithoutAnImage)
{
    CreateWindow();
    const int moves = hl().windowPosCalls;
    for (std::uint16_t id : {183, 184, 185, 186})
        Command(id);
    EXPECT_EQ(hl().windowPosCalls, moves);
}

TEST_F(ShellTest, ZoomCommandsSizeTheClientToTheImage)
{
    const std::string path = cwd.dir().File("z.bmp").string();
    test::WriteFile(path, test::WindowsBmp24(100, 60));
    CreateWindow();
    OpenThroughDialog(path);
    const struct {
        std::uint16_t id;
        int width, height;
    } cases[] = {{183, 50, 30}, {186, 100, 60}, {184, 200, 120}, {185, 300, 180}};
    for (const auto& c : cases) {
        Command(c.id);
        EXPECT_EQ(pf::QueryWindowRect(client).right, c.width) << c.id;
        EXPECT_EQ(pf::QueryWindowRect(client).top, c.height) << c.id;
    }
}

TEST_F(ShellTest, EditMenuOpeningAsksTheClipboard)
{
    CreateWindow();
    commandHooks.clipboardHasBitmap = [] { return 1; };
    pf::SendMessage(client, pf::WM_INITMENU, 180, 0);
    EXPECT_TRUE(Disabled(165));  // another menu: left alone
    pf::SendMessage(client, pf::WM_INITMENU, 150, 0);
    EXPECT_FALSE(Disabled(165));
}

// What each command reaches, recorded by the test's hooks.
std::vector<std::string> calls;

void RecordCall(const std::string& what)
{
    calls.push_back(what);
}

void InstallRecordingHooks()
{
    calls.clear();
    commandHooks.saveImageAs = [](pf::Window, int id) { RecordCall("save " + std::to_string(id)); };
    commandHooks.printImage = [] {
        RecordCall("print");
        return true;
    };
    commandHooks.convertToGray = [](pf::Window) {
        RecordCall("gray");
        return true;
    };
    commandHooks.invertImage = [](pf::Window) {
        RecordCall("invert");
        return true;
    };
    commandHooks.mirrorImage = [](pf::Window, int h) {
        RecordCall("mirror " + std::to_string(h));
        return true;
    };
    commandHooks.rotateImage = [](pf::Window, int r) {
        RecordCall("rotate " + std::to_string(r));
        return true;
    };
    commandHooks.resizeImage = [](pf::Window, std::int16_t choice, float f) {
        RecordCall("resize " + std::to_string(choice) + " " + std::to_string(f));
    };
    commandHooks.copyToClipboard = [](pf::Window) {
        RecordCall("copy");
        return 1;
    };
    commandHooks.pasteFromClipboard = [](pf::Window) {
        RecordCall("paste");
        return 0;
    };
    commandHooks.ditherThread = [](void* params) {
        const auto* p = static_cast<DitherParams*>(params);
        RecordCall("dither " + std::to_string(p->algorithm));
        pf::PostEventSem(idleSem);
    };
}

TEST_F(ShellTest, CommandTableWaitsAndEffects)
{
    const std::string path = cwd.dir().File("t.bmp").string();
    test::WriteFile(path, test::WindowsBmp24(8, 8));
    CreateWindow();
    OpenThroughDialog(path);
    InstallRecordingHooks();
    viewerOptions.resizeChoice = 325;
    viewerOptions.resizeFactor = 1.5f;

    struct Case {
        std::uint16_t id;
        bool waits;                  // with an image and every dialog answered OK
        std::uint16_t dialog;        // dialog run, 0 for none
        const char* call;            // hook reached, "" for none
    };
    const Case cases[] = {
        {103, true, 0, "save 103"},    {104, true, 0, "save 104"},  {105, true, 0, "save 105"},
        {106, true, 0, "save 106"},    {107, true, 0, "save 107"},  {108, true, 0, "save 108"},
        {110, true, 0, "save 110"},    {109, true, 120, "print"},
        {151, true, 0, "gray"},        {153, false, 170, ""},       {154, true, 0, "mirror 1"},
        {155, true, 0, "mirror 0"},    {156, true, 0, "rotate 0"},  {157, true, 0, "rotate 1"},
        {158, true, 0, "invert"},      {160, true, 320, "resize 325 1.500000"},
        {161, true, 0, "resize 329 0.500000"},                      {162, true, 0, "resize 329 2.000000"},
        {163, true, 300, "dither 3"},  {164, true, 0, "copy"},      {165, true, 0, "paste"},
        {181, false, 0, ""},           {183, false, 0, ""},         {184, false, 0, ""},
        {185, false, 0, ""},           {186, false, 0, ""},         {187, false, 0, ""},
        {188, false, 0, ""},           {189, false, 0, ""},         {190, true, 0, ""},
        {9100, false, 0, ""},          {9200, false, 0, ""},        {9400, false, 0, ""},
        {9600, false, 502, ""},        {100, false, 0, ""},         {102, false, 0, ""},
        {1234, false, 0, ""},
    };
    for (const Case& c : cases) {
        for (std::uint16_t dialog : {120, 170, 300, 320, 502})
            hl().dialogScripts.push_back({dialog, {{headless::DialogAction::Click, 1, {}}}});
        calls.clear();
        const int waits = headless::SemWaits();
        const std::size_t dialogs = hl().dialogsRun.size();
        Command(c.id);
        pf::WaitEventSem(idleSem);  // a started dither job has ended
        EXPECT_EQ(headless::SemWaits() - waits > 1, c.waits) << c.id;
        if (c.dialog) {
            ASSERT_EQ(hl().dialogsRun.size(), dialogs + 1) << c.id;
            EXPECT_EQ(hl().dialogsRun.back(), c.dialog) << c.id;
        } else {
            EXPECT_EQ(hl().dialogsRun.size(), dialogs) << c.id;
        }
        if (*c.call) {
            ASSERT_EQ(calls.size(), 1u) << c.id;
            EXPECT_EQ(calls[0], c.call) << c.id;
        } else {
            EXPECT_TRUE(calls.empty()) << c.id;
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
    InstallRecordingHooks();
    for (std::uint16_t id : {109, 160, 163}) {
        const int waits = headless::SemWaits();
        Command(id);  // no script: the dialog ends with Cancel
        EXPECT_EQ(headless::SemWaits(), waits) << id;
    }
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(hl().threadsStarted, 0);
}

TEST_F(ShellTest, PrintAndDitherNeedAnImage)
{
    CreateWindow();
    InstallRecordingHooks();
    Command(109);
    Command(163);
    EXPECT_TRUE(hl().dialogsRun.empty());
}

TEST_F(ShellTest, DitherFillsParamsAndAFailedThreadStartPostsAgain)
{
    const std::string path = cwd.dir().File("t.bmp").string();
    test::WriteFile(path, test::WindowsBmp24(8, 8));
    CreateWindow();
    OpenThroughDialog(path);
    InstallRecordingHooks();
    viewerOptions.ditherAlgorithm = 5;
    viewerOptions.ditherThreshold = 99.0f;
    viewerOptions.ditherRandomFactor = 2.5f;
    hl().failThreadStart = true;
    hl().dialogScripts.push_back({300, {{headless::DialogAction::Click, 1, {}}}});
    Command(163);
    EXPECT_EQ(hl().alarms, 1);
    EXPECT_EQ(ditherParams.window, client);
    EXPECT_EQ(ditherParams.algorithm, 5);
    EXPECT_EQ(ditherParams.threshold, 99.0f);
    EXPECT_EQ(ditherParams.randomFactor, 2.5f);
    // idleSem is posted again: a waiting command goes through.
    Command(151);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "gray");
}

// Waits, without a clock, until some thread has entered WaitEventSem `count` times in all.
void UntilWaitsReach(int count)
{
    while (headless::SemWaits() < count)
        std::this_thread::yield();
}

TEST_F(ShellTest, CommandsWaitForARunningJobAndOthersDoNot)
{
    const std::string path = cwd.dir().File("t.bmp").string();
    test::WriteFile(path, test::WindowsBmp24(8, 8));
    CreateWindow();
    OpenThroughDialog(path);
    InstallRecordingHooks();
    pf::ResetEventSem(idleSem);  // a job is running

    // A command that does not wait runs at once.
    Command(181);
    EXPECT_EQ(viewerOptions.originalSize, 1);

    const int waits = headless::SemWaits();
    std::thread pm([&] { Command(151); });
    UntilWaitsReach(waits + 1);
    EXPECT_TRUE(calls.empty());  // blocked on idleSem
    pf::PostEventSem(idleSem);   // the job ends
    pm.join();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "gray");
}

TEST_F(ShellTest, DitherWhileDitheringOpensTheDialogThenWaits)
{
    const std::string path = cwd.dir().File("t.bmp").string();
    test::WriteFile(path, test::WindowsBmp24(8, 8));
    CreateWindow();
    OpenThroughDialog(path);
    InstallRecordingHooks();
    pf::ResetEventSem(idleSem);
    hl().dialogScripts.push_back({300, {{headless::DialogAction::Click, 1, {}}}});

    const int waits = headless::SemWaits();
    std::thread pm([&] { Command(163); });
    UntilWaitsReach(waits + 1);
    {
        std::lock_guard lock(headless::Mutex());
        EXPECT_EQ(hl().dialogsRun.size(), 1u);  // the dialog ran before the wait
        EXPECT_EQ(hl().threadsStarted, 0);
    }
    pf::PostEventSem(idleSem);
    pm.join();
    pf::WaitEventSem(idleSem);
    EXPECT_EQ(hl().threadsStarted, 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "dither 3");
}

TEST_F(ShellTest, ExitWaitsForTheJobBeforeFreeingTheImage)
{
    const std::string path = cwd.dir().File("t.bmp").string();
    test::WriteFile(path, test::WindowsBmp24(8, 8));
    CreateWindow();
    OpenThroughDialog(path);
    pf::ResetEventSem(idleSem);

    const int waits = headless::SemWaits();
    std::thread pm([&] { pf::DestroyWindow(frame); });
    UntilWaitsReach(waits + 1);
    EXPECT_EQ(image.imageLoaded, 1u);
    EXPECT_TRUE(image.imageHeader);  // still there while the job runs
    pf::PostEventSem(idleSem);
    pm.join();
    EXPECT_FALSE(image.imageHeader);
    EXPECT_TRUE(hl().bitmaps.empty());
    EXPECT_EQ(idleSem, 0u);
}

TEST_F(ShellTest, CloseEndsTheMessageLoop)
{
    hl().nextWindow = 100;  // the window to come: frame 100, client 101
    hl().queue.push_back({101, pf::WM_COMMAND, 181, 0});
    hl().queue.push_back({100, pf::WM_CLOSE, 0, 0});
    hl().queue.push_back({101, pf::WM_COMMAND, 188, 0});  // never reached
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
    Command(189);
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
    Command(190);
    EXPECT_EQ(hl().bitmapsCreated, made + 1);
    EXPECT_EQ(hl().bitmaps.size(), 1u);
    EXPECT_FALSE(Checked(190));
}

}  // namespace
