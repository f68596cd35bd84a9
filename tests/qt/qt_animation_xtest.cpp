// An animated GIF on the Qt layer under a real X server: started with the
// file, the screen shows its three frames' colours in order as the frames
// fall due (on a clock the test moves), and Space pauses the play.
#include <gtest/gtest.h>

#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <string>
#include <vector>

#include "app/animation_player.h"
#include "app/main_window_state.h"
#include "platform/platform.h"
#include "platform/qt/qt_platform.h"
#include "resources/ids.h"
#include "shell/shell.h"
#include "tests/qt/program_run.h"
#include "tests/qt/qt_fixtures.h"
#include "tests/shell_reset.h"

namespace {

std::uint64_t fakeNow = 1000;
std::uint64_t FakeClock()
{
    return fakeNow;
}

// A GIF89a of 2 x 1 playing for ever: red, green and blue frames that fill
// the screen, 100 ms each.
std::vector<std::uint8_t> ThreeFrameGif()
{
    std::vector<std::uint8_t> b = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1,   0,   0x81, 0,  0,
                                   255, 0,   0,   0,   255, 0,   0, 0, 255, 255, 255,  255};
    b.insert(b.end(), {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0});
    for (int index = 0; index < 3; ++index) {
        b.insert(b.end(), {0x21, 0xF9, 4, 0, 10, 0, 0, 0});
        b.insert(b.end(), {0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0, 2});
        // Clear, the index twice, end: three-bit codes, low bits first.
        const std::uint32_t bits =
            4u | (static_cast<std::uint32_t>(index) << 3) | (static_cast<std::uint32_t>(index) << 6) | (5u << 9);
        b.insert(b.end(), {2, static_cast<std::uint8_t>(bits & 0xFF), static_cast<std::uint8_t>(bits >> 8), 0});
    }
    b.push_back(0x3B);
    return b;
}

TEST(QtAnimation, AThreeFrameGifChangesColourOnScreenInOrder)
{
    qtest::ScratchFolder folder;
    ASSERT_TRUE(folder.valid());
    SetAnimationClock(FakeClock);

    std::vector<QRgb> colours;
    bool pausedBySpace = false;
    qtest::RunProgramOn(folder.File("anim.gif", ThreeFrameGif()), [&] {
        QWidget* frame = QtWindowWidget(hwndFrame);
        QWidget* client = QtWindowWidget(hwndClient);
        QTest::qWait(100);  // the first paint sizes the window to the picture
        // The middle of the client as the X server has it, once the paint is through.
        const auto middle = [client] {
            QTest::qWait(100);
            QScreen* screen = client->screen();
            const QPoint corner = client->mapToGlobal(QPoint(0, 0)) - screen->geometry().topLeft();
            const QImage shot =
                screen->grabWindow(0, corner.x(), corner.y(), client->width(), client->height()).toImage();
            return shot.pixel(shot.width() / 2, shot.height() / 2) | 0xFF000000u;
        };
        colours.push_back(middle());
        for (int step = 0; step < 3; ++step) {
            fakeNow += 100;
            AnimationWaitAhead();
            pf::SendMessage(hwndClient, pf::WM_TIMER, kAnimationTimer, 0);
            colours.push_back(middle());
        }
        frame->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
        client->setFocus();
        QTest::keyClick(client, Qt::Key_Space);
        pausedBySpace = AnimationPaused();
    });
    SetAnimationClock(nullptr);

    EXPECT_EQ(colours, (std::vector<QRgb>{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 0, 0)}));
    EXPECT_TRUE(pausedBySpace);
}

}  // namespace
