// The view on a real X server without a window manager: a camera-sized
// picture opens fitted within the screen, the wheel and a drag zoom and move
// it without touching the frame, 1 and 0 switch between 100 % and fit, F11
// covers the screen and gives the frame back, and a small picture keeps the
// menu bar whole.
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QWheelEvent>

#include "resources/ids.h"
#include "shell/view_control.h"
#include "tests/qt/view_fixtures.h"

namespace {

using viewtest::RunViewer;
using viewtest::TwoColourBmp;

QWidget* Frame()
{
    return QtWindowWidget(hwndFrame);
}

QWidget* Client()
{
    return QtWindowWidget(hwndClient);
}

void Wheel(QPoint at, int delta)
{
    QWheelEvent event(QPointF(at), QPointF(Client()->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Client(), &event);
    QTest::qWait(50);
}

// What the screen shows of the client now.
QImage ClientOnScreen()
{
    QScreen* screen = Client()->screen();
    const QPoint corner = Client()->mapToGlobal(QPoint(0, 0)) - screen->geometry().topLeft();
    return screen->grabWindow(0, corner.x(), corner.y(), Client()->width(), Client()->height()).toImage();
}

// Blocks of 100 pixels, black and white by turns, with a black cross of one
// pixel through (3000, 2000) so a place in the picture can be found.
bool CameraPixel(int x, int y)
{
    if (x == 3000 || y == 2000)
        return true;
    return ((x / 100) + (y / 100)) % 2 == 1;
}

TEST(ViewZoomX, ACameraPhotoOpensFittedZoomsAndPansWithoutMovingTheFrame)
{
    RunViewer(TwoColourBmp(6000, 4000, CameraPixel), [] {
        const QRect available = Frame()->screen()->availableGeometry();
        const QRect frame = Frame()->frameGeometry();
        EXPECT_TRUE(available.contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        EXPECT_NEAR(double(Client()->width()) / Client()->height(), 1.5, 0.01);
        EXPECT_FALSE(CurrentView().zoomed);

        // The wheel at a point of the client: a quarter larger, the frame unmoved.
        const QPoint at(Client()->width() / 3, Client()->height() / 4);
        Wheel(at, 120);
        ASSERT_TRUE(CurrentView().zoomed);
        const double fitted = double(Client()->width()) / 6000;
        EXPECT_NEAR(CurrentView().zoom.scale, fitted * 1.25, fitted * 0.01);
        Wheel(at, 240);
        EXPECT_NEAR(CurrentView().zoom.scale, fitted * 1.25 * 1.5625, fitted * 0.02);
        EXPECT_EQ(Frame()->frameGeometry(), frame);

        // A drag with the left button moves the picture by as much as the pointer.
        const ZoomView before = CurrentView().zoom;
        const QPoint from(Client()->width() / 2, Client()->height() / 2);
        QTest::mousePress(Client(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(Client(), from + QPoint(40, 30));
        QTest::mouseRelease(Client(), Qt::LeftButton, Qt::NoModifier, from + QPoint(40, 30));
        QTest::qWait(50);
        const double ratio = Client()->devicePixelRatioF();
        EXPECT_NEAR((before.centreX - CurrentView().zoom.centreX) * before.scale, 40 * ratio, 1.0);
        EXPECT_NEAR((CurrentView().zoom.centreY - before.centreY) * before.scale, 30 * ratio, 1.0);  // y grows upward
        EXPECT_EQ(Frame()->frameGeometry(), frame);

        // 1: the cross's pixel at the client's centre is one pixel wide on the screen.
        QTest::keyClick(Frame(), Qt::Key_0);
        QTest::qWait(50);
        EXPECT_FALSE(CurrentView().zoomed);
        QTest::keyClick(Frame(), Qt::Key_1);
        QTest::qWait(100);
        ASSERT_TRUE(CurrentView().zoomed);
        EXPECT_DOUBLE_EQ(CurrentView().zoom.scale, 1.0);
        const QImage shot = ClientOnScreen();
        const int w = shot.width();
        int blackRun = 0;  // the black pixels of one row in a white block left of the cross
        for (int x = 0; x < w; ++x)
            blackRun += qGray(shot.pixel(x, 5)) < 128 ? 1 : 0;
        // Row 5 crosses whole 100-pixel blocks, half of them black, and the cross's column once.
        EXPECT_NEAR(blackRun, w / 2, 101);
        // The picture is exact at 100 %: every pixel black or white.
        for (int x = 0; x < w; x += 7)
            EXPECT_TRUE(shot.pixel(x, 5) == qRgb(0, 0, 0) || shot.pixel(x, 5) == qRgb(255, 255, 255)) << x;
        QTest::keyClick(Frame(), Qt::Key_0);
        QTest::qWait(50);
        EXPECT_FALSE(CurrentView().zoomed);
        EXPECT_EQ(Frame()->frameGeometry(), frame);
    });
}

TEST(ViewZoomX, F11CoversTheScreenAndGivesTheFrameBack)
{
    RunViewer(TwoColourBmp(300, 200, [](int x, int y) { return (x / 10 + y / 10) % 2 == 0; }), [] {
        const QRect frame = Frame()->geometry();
        QTest::keyClick(Frame(), Qt::Key_F11);
        QTest::qWait(300);
        EXPECT_TRUE(CurrentView().fullScreen);
        EXPECT_EQ(Frame()->geometry(), Frame()->screen()->geometry());
        EXPECT_FALSE(static_cast<QMainWindow*>(Frame())->menuBar()->isVisible());
        EXPECT_EQ(Client()->size(), Frame()->screen()->geometry().size());
        EXPECT_TRUE(QtMenuAction(hwndFrame, IDM_FULLSCREEN)->isChecked());
        // Fitted with its proportions on black: a 3:2 picture on the 5:4 screen leaves bands above and below.
        const QImage shot = ClientOnScreen();
        EXPECT_EQ(shot.pixel(shot.width() / 2, 0), qRgb(0, 0, 0));
        EXPECT_EQ(shot.pixel(shot.width() / 2, shot.height() - 1), qRgb(0, 0, 0));
        // Keys still work without the menu bar.
        QTest::keyClick(Frame(), Qt::Key_Plus);
        QTest::qWait(50);
        EXPECT_TRUE(CurrentView().zoomed);

        QTest::keyClick(Frame(), Qt::Key_F11);
        QTest::qWait(300);
        EXPECT_FALSE(CurrentView().fullScreen);
        EXPECT_EQ(Frame()->geometry(), frame);
        EXPECT_TRUE(static_cast<QMainWindow*>(Frame())->menuBar()->isVisible());

        // A double-click goes there and back too, and Esc leaves.
        QTest::mouseDClick(Client(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        QTest::qWait(300);
        EXPECT_TRUE(CurrentView().fullScreen);
        QTest::keyClick(Frame(), Qt::Key_Escape);
        QTest::qWait(300);
        EXPECT_FALSE(CurrentView().fullScreen);
        EXPECT_EQ(Frame()->geometry(), frame);
    });
}

TEST(ViewZoomX, ASmallPictureKeepsTheMenuBarWhole)
{
    RunViewer(TwoColourBmp(70, 46, [](int x, int) { return x % 2 == 0; }), [] {
        QMenuBar* bar = static_cast<QMainWindow*>(Frame())->menuBar();
        const QList<QAction*> titles = bar->actions();
        ASSERT_EQ(titles.size(), 4);
        for (QAction* title : titles) {
            const QRect place = bar->actionGeometry(title);
            EXPECT_FALSE(place.isEmpty()) << title->text().toStdString();
            EXPECT_LE(place.right(), bar->width()) << title->text().toStdString();
            EXPECT_EQ(place.top(), bar->actionGeometry(titles.front()).top()) << title->text().toStdString();
        }
        EXPECT_GE(Client()->height(), 64);
    });
}

TEST(ViewZoomX, BelowActualPixelsThePictureIsAveraged)
{
    // Single-pixel squares reduce to an even grey, at every zoom below 100 %,
    // whether reduced from the picture or from one of its halved copies.
    RunViewer(TwoColourBmp(1600, 1200, [](int x, int y) { return (x + y) % 2 == 1; }), [] {
        viewtest::Trigger(IDM_ACTUAL_PIXELS);
        for (int step = 0; step < 12; ++step) {
            viewtest::Trigger(IDM_ZOOM_OUT);
            QTest::qWait(30);
            const QImage shot = ClientOnScreen();
            // Over a few pixels: one screen pixel may cover a little more of
            // one colour than the other.
            int sum = 0, extreme = 0;
            for (int y = -8; y < 8; ++y) {
                for (int x = -8; x < 8; ++x) {
                    const int grey = qGray(shot.pixel(shot.width() / 2 + x, shot.height() / 2 + y));
                    sum += grey;
                    extreme += grey < 40 || grey > 215;
                }
            }
            EXPECT_NEAR(sum / 256.0, 128, 8) << "scale " << CurrentView().zoom.scale;
            EXPECT_EQ(extreme, 0) << "scale " << CurrentView().zoom.scale;
        }
    });
}

TEST(ViewZoomX, TheZoomAndFullscreenItemsAnswerTheirKeys)
{
    RunViewer(TwoColourBmp(120, 80, [](int x, int y) { return (x ^ y) & 4; }), [] {
        const struct {
            std::uint16_t id;
            const char* keys;
        } cases[] = {
            {IDM_ZOOM_IN, "+"},       {IDM_ZOOM_IN, "="},
            {IDM_ZOOM_IN, "Ctrl++"},  {IDM_ZOOM_IN, "Ctrl+="},
            {IDM_ZOOM_OUT, "-"},      {IDM_ZOOM_OUT, "Ctrl+-"},
            {IDM_ACTUAL_PIXELS, "1"}, {IDM_ACTUAL_PIXELS, "Ctrl+1"},
            {IDM_FIT_TO_WINDOW, "0"}, {IDM_FIT_TO_WINDOW, "Ctrl+0"},
            {IDM_FULLSCREEN, "F11"},
        };
        for (const auto& c : cases) {
            QAction* action = QtCommandAction(hwndFrame, c.id);
            ASSERT_NE(action, nullptr) << c.id;
            EXPECT_TRUE(action->shortcuts().contains(QKeySequence(QString::fromLatin1(c.keys))))
                << c.id << " " << c.keys;
        }
        // The items follow the Window size submenu, Fullscreen checkable.
        EXPECT_TRUE(QtMenuAction(hwndFrame, IDM_FULLSCREEN)->isCheckable());
        EXPECT_FALSE(QtMenuAction(hwndFrame, IDM_FULLSCREEN)->isChecked());
        EXPECT_EQ(QtMenuAction(hwndFrame, IDM_ZOOM_IN)->text(), QString("Zoom &in"));
    });
}

}  // namespace
