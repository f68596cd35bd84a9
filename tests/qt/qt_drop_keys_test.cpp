// The main window on Qt: files dropped on the client reach its procedure as
// DM_DROPFILE, and the folder-paging keys and the Undo and Redo keys reach it
// as their commands.
#include <gtest/gtest.h>

#include <QAction>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/qt/qt_platform.h"
#include "resources/ids.h"
#include "resources/resources.h"
#include "tests/qt/qt_fixtures.h"

namespace {

std::vector<std::uint16_t> commands;
std::vector<std::string> drops;

// Records each WM_COMMAND by the low word of mp1 and each DM_DROPFILE path, in arrival order, then
// passes those messages on to DefWindowProc as well; only WM_PAINT is handled here and ends
// without the default procedure.
pf::Param RecordingProc(pf::Window hwnd, pf::Message msg, pf::Param mp1, pf::Param mp2)
{
    if (msg == pf::WM_COMMAND)
        commands.push_back(pf::LowWord(mp1));
    if (msg == pf::DM_DROPFILE)
        drops.push_back(*reinterpret_cast<const std::string*>(mp1));
    if (msg == pf::WM_PAINT) {
        // Painting only erases, so the client draws a plain background and the procedure returns 0
        // for it.
        const pf::PresentationSpace ps = pf::BeginPaint(hwnd);
        pf::Erase(ps);
        pf::EndPaint(ps);
        return 0;
    }
    return pf::DefWindowProc(hwnd, msg, mp1, mp2);
}

class QtDropAndKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        qtest::App();
        // The recorders are globals shared by every test, so they are emptied here; otherwise a
        // test would see an earlier test's commands or drops.
        commands.clear();
        drops.clear();
        // RecordingProc serves as the procedure handed to the new frame, and the second window's
        // handle comes back through client.
        frame = pf::CreateMainWindow("Lumy 1.7", RecordingProc, &client);
        ASSERT_NE(frame, 0u);
        pf::SetWindowPos(frame, 10, 10, 300, 200);
        // Waiting for exposure lets the widgets exist on screen before any drag or key event is
        // sent to them.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWindowWidget(frame)));
    }
    void TearDown() override { pf::DestroyWindow(frame); }

    // Drags `data` over the client and drops it; true when the drag was accepted.
    bool DragAndDrop(const QMimeData& data)
    {
        QWidget* widget = QtWindowWidget(client);
        const QPoint at(20, 20);
        // The enter event decides acceptance: when it is refused the drop is never sent, so a
        // refused drag returns false and cannot reach the procedure.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &drop);
        return drop.isAccepted();
    }

    pf::Window frame = 0;
    pf::Window client = 0;
};

TEST_F(QtDropAndKeys, TheFirstLocalFileOfADropReachesTheProcedure)
{
    QMimeData data;
    // The web URL comes first, so the one path recorded shows that it is skipped, that only the
    // first local file is sent and that its space is kept as a plain space.
    data.setUrls({QUrl("https://example.org/cat.gif"), QUrl::fromLocalFile("/pics/first cat.gif"),
                  QUrl::fromLocalFile("/pics/second.bmp")});
    EXPECT_TRUE(DragAndDrop(data));
    EXPECT_EQ(drops, (std::vector<std::string>{"/pics/first cat.gif"}));
}

TEST_F(QtDropAndKeys, DropsWithoutALocalFileAreRefused)
{
    QMimeData remote;
    remote.setUrls({QUrl("https://example.org/cat.gif")});
    QMimeData text;
    text.setText("/pics/cat.gif");
    // A remote URL alone and a path given only as text are both refused at drag enter, which
    // leaves drops empty.
    EXPECT_FALSE(DragAndDrop(remote));
    EXPECT_FALSE(DragAndDrop(text));
    EXPECT_TRUE(drops.empty());
}

TEST_F(QtDropAndKeys, PagingKeysSendTheirCommands)
{
    const struct {
        Qt::Key key;
        std::uint16_t command;
    } cases[] = {
        {Qt::Key_Right, CMD_NEXT_PICTURE},
        {Qt::Key_PageDown, CMD_NEXT_PICTURE},
        {Qt::Key_Left, CMD_PREVIOUS_PICTURE},
        {Qt::Key_PageUp, CMD_PREVIOUS_PICTURE},
    };
    QWidget* frameWidget = QtWindowWidget(frame);
    // Key shortcuts are tested only once the frame is active and the client has the focus, as they
    // would be for a user.
    frameWidget->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frameWidget));
    QtWindowWidget(client)->setFocus();
    for (const auto& c : cases) {
        // Each paging command must have an action carrying its key although the check below finds
        // no menu item for it.
        QAction* action = QtCommandAction(frame, c.command);
        ASSERT_NE(action, nullptr) << c.command;
        EXPECT_TRUE(action->shortcuts().contains(QKeySequence(c.key))) << c.key;
        EXPECT_EQ(QtMenuAction(frame, c.command), nullptr);  // no menu item of its own

        // Cleared per case so that exactly one command per key click is expected, with no second
        // copy.
        commands.clear();
        QTest::keyClick(QtWindowWidget(client), c.key);
        EXPECT_EQ(commands, (std::vector<std::uint16_t>{c.command})) << c.key;
    }
    // With Ctrl the arrows are no paging keys.
    commands.clear();
    // Ctrl+Right must send nothing, neither the next-picture command nor any other.
    QTest::keyClick(QtWindowWidget(client), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_TRUE(commands.empty());
}

}  // namespace

namespace {

// Undo on Ctrl+Z, Redo on Ctrl+Y and Ctrl+Shift+Z, each only while its item is on.
TEST_F(QtDropAndKeys, UndoAndRedoKeysSendTheirCommandsWhileEnabled)
{
    const struct {
        // QKeyCombination keeps key and modifiers together, so one value builds the QKeySequence
        // and is split again for keyClick.
        QKeyCombination key;
        std::uint16_t command;
    } cases[] = {
        {QKeyCombination(Qt::ControlModifier, Qt::Key_Z), IDM_UNDO},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_Y), IDM_REDO},
        {QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z), IDM_REDO},
    };
    QWidget* frameWidget = QtWindowWidget(frame);
    frameWidget->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frameWidget));
    QtWindowWidget(client)->setFocus();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        QAction* action = QtMenuAction(frame, c.command);
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->shortcuts().contains(QKeySequence(c.key)));

        // Off as the menu starts: the key does nothing.
        commands.clear();
        // The menu starts with Undo and Redo disabled, and the disabled item's shortcut must send
        // no command.
        QTest::keyClick(QtWindowWidget(client), c.key.key(), c.key.keyboardModifiers());
        EXPECT_TRUE(commands.empty());

        // A value of 0 under the MIA_DISABLED mask enables the item; disabling it again afterwards
        // matters because the third case uses IDM_REDO once more and expects it disabled at first.
        pf::SetMenuItemAttr(frame, c.command, pf::MIA_DISABLED, 0);
        QTest::keyClick(QtWindowWidget(client), c.key.key(), c.key.keyboardModifiers());
        EXPECT_EQ(commands, (std::vector<std::uint16_t>{c.command}));
        pf::SetMenuItemAttr(frame, c.command, pf::MIA_DISABLED, pf::MIA_DISABLED);
    }
}

}  // namespace
