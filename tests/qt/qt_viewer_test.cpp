// The whole program on the Qt layer: started with a file, it shows the
// picture, names it in the title, enables the image items and ends on Exit.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <vector>

#include "app/main_window_state.h"
#include "platform/platform.h"
#include "platform/qt/qt_platform.h"
#include "resources/ids.h"
#include "shell/shell.h"
#include "tests/qt/program_run.h"
#include "tests/qt/qt_fixtures.h"
#include "tests/shell_reset.h"

namespace {

void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A Windows 3.x BMP, 2 × 1, 24 bits: red on the left, blue on the right.
std::vector<std::uint8_t> TwoPelBmp()
{
    std::vector<std::uint8_t> file{'B', 'M'};
    PutLe(file, 14 + 40 + 8, 4);  // file size
    PutLe(file, 0, 4);            // reserved
    PutLe(file, 14 + 40, 4);      // offset of the pixels
    PutLe(file, 40, 4);           // header size
    PutLe(file, 2, 4);            // width
    PutLe(file, 1, 4);            // height
    PutLe(file, 1, 2);            // planes
    PutLe(file, 24, 2);           // bits per pixel
    for (int i = 0; i < 6; ++i)
        PutLe(file, 0, 4);                                    // no compression, sizes, resolutions, colours
    const std::uint8_t row[] = {0, 0, 255, 255, 0, 0, 0, 0};  // BGR BGR, padded to 8
    file.insert(file.end(), row, row + sizeof row);
    return file;
}

TEST(QtViewer, StartsWithAFileShowsItAndEndsOnExit)
{
    qtest::App();
    qtest::ScratchFolder folder;
    ASSERT_TRUE(folder.valid());

    QString title;
    bool saveAsEnabled = false, ditherEnabled = false, pasteEnabled = true;
    QRgb left = 0, right = 0, corner = 0;
    qtest::RunProgramOn(folder.File("TWO.BMP", TwoPelBmp()), [&] {
        QWidget* frame = QtWindowWidget(hwndFrame);
        QWidget* client = QtWindowWidget(hwndClient);
        QTest::qWait(200);  // the first paint sizes the window to the picture
        title = frame->windowTitle();
        saveAsEnabled = QtMenuAction(hwndFrame, IDM_SAVE_AS)->isEnabled();
        ditherEnabled = QtMenuAction(hwndFrame, IDM_DITHER)->isEnabled();
        pasteEnabled = QtMenuAction(hwndFrame, IDM_PASTE)->isEnabled();
        // Aspect ratio on: a 2 × 1 picture fills a client of twice its height in width, centred.
        pf::SetWindowPos(hwndFrame, 100, 100, 400, 300);
        QTest::qWait(50);
        const QImage shot = client->grab().toImage();
        const int w = shot.width(), h = shot.height();
        left = shot.pixel(w / 4, h / 2);
        right = shot.pixel(3 * w / 4, h / 2);
        corner = shot.pixel(1, 1);  // above the picture: black
    });

    EXPECT_EQ(title, QString("Lumy 1.7 - TWO.BMP"));
    EXPECT_TRUE(saveAsEnabled);
    EXPECT_TRUE(ditherEnabled);
    EXPECT_FALSE(pasteEnabled);
    EXPECT_EQ(left, qRgb(255, 0, 0));
    EXPECT_EQ(right, qRgb(0, 0, 255));
    EXPECT_EQ(corner, qRgb(0, 0, 0));
}

}  // namespace
