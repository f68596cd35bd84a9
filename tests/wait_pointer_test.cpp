// The wait pointer lasts only while a command works: after every command,
// finished, cancelled or failed, the pointer is the arrow again.
#include "app/idle_sem.h"
#include "resources/ids.h"
#include "tests/shell_fixtures.h"

namespace {

using test::ShellTest;

class WaitPointerTest : public ShellTest {
protected:
    void OpenGrayPicture()
    {
        const std::string path = cwd.dir().File("t.bmp").string();
        test::WriteFile(path, test::WindowsBmp24(8, 6));
        CreateWindow();
        OpenThroughDialog(path);
        ASSERT_TRUE(Record().loaded());
    }
    void Ok(std::uint16_t dialog) { hl().dialogScripts.push_back({dialog, {{headless::DialogAction::Click, 1, {}}}}); }
    pf::PointerShape Pointer()
    {
        std::lock_guard lock(headless::Mutex());
        return hl().pointer;
    }
};

TEST_F(WaitPointerTest, EditsEndWithTheArrow)
{
    OpenGrayPicture();
    EXPECT_EQ(Pointer(), pf::PointerShape::Arrow);
    // Convert to Gray, mirrors, rotations, Invert, Resize 50 % and 200 %.
    for (std::uint16_t id : {IDM_GRAY, IDM_MIRROR_HORIZONTAL, IDM_MIRROR_VERTICAL, IDM_ROTATE_LEFT, IDM_ROTATE_RIGHT,
                             IDM_INVERT, IDM_RESIZE_HALF, IDM_RESIZE_DOUBLE}) {
        const int paints = hl().invalidations;
        Command(id);
        EXPECT_GT(hl().invalidations, paints) << id << ": the edit ran";
        EXPECT_EQ(Pointer(), pf::PointerShape::Arrow) << id;
    }
}

TEST_F(WaitPointerTest, DialogCommandsEndWithTheArrow)
{
    OpenGrayPicture();
    viewerOptions.resizeChoice = IDC_RESIZE_FACTOR;
    viewerOptions.resizeFactor = 0.5f;
    Ok(DLG_RESIZE);
    Command(IDM_RESIZE_CUSTOM);
    EXPECT_EQ(Record().picture().header.cx, 4u);
    EXPECT_EQ(Pointer(), pf::PointerShape::Arrow);

    Ok(DLG_DITHER);
    Command(IDM_DITHER);  // Dither: the job converts to gray on its own thread
    idleSem.Wait();
    EXPECT_EQ(Record().picture().header.cBitCount, 1);
    EXPECT_EQ(Pointer(), pf::PointerShape::Arrow);

    // Cancelled dialogs after an edit.
    Command(IDM_GRAY);
    for (std::uint16_t id : {IDM_RESIZE_CUSTOM, IDM_DITHER, IDM_PRINT}) {
        Command(id);
        EXPECT_EQ(Pointer(), pf::PointerShape::Arrow) << id;
    }
}

TEST_F(WaitPointerTest, CancelledSaveAsAndOpenEndWithTheArrow)
{
    OpenGrayPicture();
    Command(IDM_INVERT);
    // No answer queued: the user cancels the file dialog.
    for (std::uint16_t id :
         {IDM_SAVE_OS2_BMP, IDM_SAVE_SUN_PM, IDM_SAVE_WIN_BMP, IDM_SAVE_PCX, IDM_SAVE_GIF, IDM_OPEN}) {
        Command(id);
        EXPECT_EQ(Pointer(), pf::PointerShape::Arrow) << id;
    }
    EXPECT_EQ(hl().fileDialogRequests.size(), 7u);  // the first Open and the six cancelled
}

TEST_F(WaitPointerTest, AFailedOpenAndACompletedSaveEndWithTheArrow)
{
    OpenGrayPicture();
    const std::string bad = cwd.dir().File("bad.bmp").string();
    test::WriteFile(bad, {'B', 'M', 1, 2, 3});
    Command(IDM_MIRROR_VERTICAL);
    OpenThroughDialog(bad);
    EXPECT_FALSE(Record().loaded());
    EXPECT_EQ(hl().messageBoxes.size(), 1u);
    EXPECT_EQ(Pointer(), pf::PointerShape::Arrow);

    OpenThroughDialog(cwd.dir().File("t.bmp").string());
    ASSERT_TRUE(Record().loaded());
    Command(IDM_ROTATE_LEFT);
    hl().fileDialogAnswers.push_back({true, true, cwd.dir().File("out.pm").string()});
    Command(IDM_SAVE_SUN_PM);  // Sun PM: the save converts to gray first
    EXPECT_TRUE(std::filesystem::exists(cwd.dir().File("out.pm")));
    EXPECT_EQ(Pointer(), pf::PointerShape::Arrow);
}

}  // namespace
