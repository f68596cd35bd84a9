// The slideshow on the Qt layer: F5 starts it from the picture shown, each
// tick of its timer shows the next picture, and a key, even one with a
// meaning of its own (Right), only stops it and brings back the first.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <string>
#include <vector>

#include "app/main_window_state.h"
#include "app/slideshow.h"
#include "platform/platform.h"
#include "platform/qt/qt_platform.h"
#include "resources/ids.h"
#include "shell/shell.h"
#include "tests/qt/program_run.h"
#include "tests/qt/qt_fixtures.h"
#include "tests/shell_reset.h"

namespace {

// A Windows 3.x BMP of 1 x 1, 24 bits, of one grey level.
std::vector<std::uint8_t> GreyBmp(std::uint8_t level)
{
    std::vector<std::uint8_t> file = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  40,
                                      0,   0,   0,  1, 0, 0, 0, 1, 0, 0, 0,  1, 0, 24, 0};
    file.resize(54, 0);
    file.insert(file.end(), {level, level, level, 0});
    return file;
}

TEST(QtSlideshow, F5StepsOnEachTickAndAKeyStopsItWhereItStarted)
{
    qtest::ScratchFolder folder;
    ASSERT_TRUE(folder.valid());
    const std::string a = folder.File("a.bmp", GreyBmp(0x20));
    folder.File("b.bmp", GreyBmp(0x80));

    QStringList titles;
    bool f5 = false, running = false, stopped = false;
    qtest::RunProgramOn(a, [&] {
        QWidget* frame = QtWindowWidget(hwndFrame);
        QWidget* client = QtWindowWidget(hwndClient);
        frame->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
        client->setFocus();
        QAction* item = QtMenuAction(hwndFrame, IDM_SLIDESHOW);
        f5 = item && item->shortcuts().contains(QKeySequence(Qt::Key_F5));
        QTest::keyClick(client, Qt::Key_F5);
        running = SlideshowRunning();
        pf::SendMessage(hwndClient, pf::WM_TIMER, kSlideshowTimer, 0);
        titles << frame->windowTitle();
        QTest::keyClick(client, Qt::Key_Right);
        stopped = !SlideshowRunning();
        titles << frame->windowTitle();
        QTest::keyClick(client, Qt::Key_Right);  // an ordinary key again
        titles << frame->windowTitle();
    });

    EXPECT_TRUE(f5);
    EXPECT_TRUE(running);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(titles, QStringList({"Lumy 1.7 - b.bmp", "Lumy 1.7 - a.bmp", "Lumy 1.7 - b.bmp"}));
}

}  // namespace
