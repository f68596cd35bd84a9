// On a screen scaled to twice the size (QT_SCALE_FACTOR=2), 100 % puts one
// picture pixel on one device pixel: a checkerboard of single pixels stays
// one in a screenshot, and Adjust window size gives the client the
// picture's size in device pixels.
#include <QScreen>

#include "resources/ids.h"
#include "shell/view_control.h"
#include "tests/qt/view_fixtures.h"

namespace {

// Every pixel of the image's inside differs from its right and lower
// neighbours, and all are black or white.
int CheckerboardFaults(const QImage& shot, int margin)
{
    int faults = 0;
    for (int y = margin; y + 1 < shot.height() - margin; ++y) {
        for (int x = margin; x + 1 < shot.width() - margin; ++x) {
            const QRgb here = shot.pixel(x, y);
            const bool pure = here == qRgb(0, 0, 0) || here == qRgb(255, 255, 255);
            if (!pure || here == shot.pixel(x + 1, y) || here == shot.pixel(x, y + 1))
                ++faults;
        }
    }
    return faults;
}

TEST(ViewHiDpiX, APixelCheckerboardAtActualPixelsStaysOneDevicePixelPerPixel)
{
    qputenv("QT_SCALE_FACTOR", "2");
    qtest::App();
    ASSERT_DOUBLE_EQ(qApp->devicePixelRatio(), 2.0);
    viewtest::RunViewer(viewtest::TwoColourBmp(640, 480, [](int x, int y) { return (x + y) % 2 == 1; }), [] {
        QWidget* client = QtWindowWidget(hwndClient);
        ASSERT_DOUBLE_EQ(client->devicePixelRatioF(), 2.0);
        // Adjust window size: 640 × 480 device pixels are 320 × 240 here.
        EXPECT_EQ(client->size(), QSize(320, 240));

        // Screenshots of the client in device pixels, fitted (which is 100 % here) and at 100 %.
        const auto shoot = [client] {
            QScreen* screen = client->screen();
            const QPoint corner = client->mapToGlobal(QPoint(0, 0)) - screen->geometry().topLeft();
            return screen->grabWindow(0, corner.x(), corner.y(), client->width(), client->height()).toImage();
        };
        const QImage fitted = shoot();
        EXPECT_EQ(fitted.size(), QSize(640, 480));
        EXPECT_EQ(CheckerboardFaults(fitted, 0), 0);

        viewtest::Trigger(IDM_ZOOM_IN);
        viewtest::Trigger(IDM_ACTUAL_PIXELS);
        QTest::qWait(200);
        ASSERT_TRUE(CurrentView().zoomed);
        EXPECT_DOUBLE_EQ(CurrentView().zoom.scale, 1.0);
        EXPECT_EQ(CheckerboardFaults(shoot(), 0), 0);

        // Enlarged to 200 %, each pixel is a sharp 2 × 2 square.
        viewtest::Trigger(IDM_ZOOM_IN);
        viewtest::Trigger(IDM_ZOOM_IN);
        viewtest::Trigger(IDM_ZOOM_IN);  // 1.25³ ≈ 1.95
        QTest::qWait(200);
        const QImage enlarged = shoot();
        int grey = 0;
        for (int y = 0; y < enlarged.height(); y += 3)
            for (int x = 0; x < enlarged.width(); x += 3)
                grey += enlarged.pixel(x, y) != qRgb(0, 0, 0) && enlarged.pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_EQ(grey, 0);
    });
}

}  // namespace
