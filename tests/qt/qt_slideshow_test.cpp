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
#include "tests/qt/qt_fixtures.h"
#include "tests/shell_reset.h"

namespace {

// A Windows 3.x BMP of 1 x 1, 24 bits, of one grey level.
void WriteBmp(const std::string& path, std::uint8_t level)
{
    std::vector<std::uint8_t> file = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  40,
                                      0,   0,   0,  1, 0, 0, 0, 1, 0, 0, 0,  1, 0, 24, 0};
    file.resize(54, 0);
    file.insert(file.end(), {level, level, level, 0});
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
}

TEST(QtSlideshow, F5StepsOnEachTickAndAKeyStopsItWhereItStarted)
{
    qtest::App();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const std::string a = (dir.path() + "/a.bmp").toStdString();
    WriteBmp(a, 0x20);
    WriteBmp((dir.path() + "/b.bmp").toStdString(), 0x80);

    QStringList titles;
    bool f5 = false, running = false, stopped = false;
    QTimer::singleShot(0, [&] {
        QWidget* frame = QtWindowWidget(hwndFrame);
        QWidget* client = QtWindowWidget(hwndClient);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frame));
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
        QtMenuAction(hwndFrame, 0x8004)->trigger();  // Exit
    });
    char name[] = "lumy";
    std::vector<char> file(a.begin(), a.end());
    file.push_back('\0');
    char* argv[] = {name, file.data(), nullptr};
    qtest::WhenModalShows([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    EXPECT_EQ(LumyMain(2, argv), 0);
    test::ResetShellState();
    QDir::setCurrent(previous);

    EXPECT_TRUE(f5);
    EXPECT_TRUE(running);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(titles, QStringList({"Lumy 1.7 - b.bmp", "Lumy 1.7 - a.bmp", "Lumy 1.7 - b.bmp"}));
}

}  // namespace
