// A dithering job on Qt: the window paints its progress bar while the job
// runs, and Esc, pressed on the window, cancels it and leaves the picture.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <fstream>
#include <future>
#include <thread>
#include <vector>

#include "app/dither_job.h"
#include "app/file_open.h"
#include "app/idle_sem.h"
#include "app/image_record.h"
#include "app/pointer.h"
#include "app/window_title.h"
#include "platform/platform.h"
#include "platform/qt/qt_platform.h"
#include "shell/commands.h"
#include "shell/display.h"
#include "shell/shell.h"
#include "tests/qt/qt_fixtures.h"
#include "tests/shell_reset.h"

namespace {

void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A Windows 3.x BMP, 40 × 30, 24 bits, a colour ramp.
std::vector<std::uint8_t> RampBmp()
{
    const std::uint32_t width = 40, height = 30, rowSize = 120;
    std::vector<std::uint8_t> file{'B', 'M'};
    PutLe(file, 54 + rowSize * height, 4);
    PutLe(file, 0, 4);
    PutLe(file, 54, 4);
    PutLe(file, 40, 4);
    PutLe(file, width, 4);
    PutLe(file, height, 4);
    PutLe(file, 1, 2);
    PutLe(file, 24, 2);
    for (int i = 0; i < 6; ++i)
        PutLe(file, 0, 4);
    for (std::uint32_t i = 0; i < rowSize * height; ++i)
        file.push_back(static_cast<std::uint8_t>(i * 11));
    return file;
}

// The dithering thread waits for the test's go before it starts.
std::shared_future<void> go;

void GatedDitherThread(void* params)
{
    go.wait();
    DitherThread(params);
}

class QtDitherProgress : public ::testing::Test {
protected:
    void SetUp() override
    {
        qtest::App();
        ASSERT_TRUE(dir.isValid());
        previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        frame = pf::CreateMainWindow(titleText, CLIENTWNDPROC, &client);
        ASSERT_NE(frame, 0u);
        pf::SetWindowPos(frame, 10, 10, 300, 200);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWindowWidget(frame)));
    }
    void TearDown() override
    {
        pf::DestroyWindow(frame);
        test::ResetShellState();
        ReleaseImage();
        QDir::setCurrent(previous);
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        RestorePointer();
    }

    // The colour of client pixel (x, y), y counted from the bottom as the program does.
    QRgb PixelAt(const QImage& shot, int x, int y) { return shot.pixel(x, shot.height() - 1 - y) & 0xFFFFFF; }

    QTemporaryDir dir;
    QString previous;
    pf::Window frame = 0;
    pf::Window client = 0;
};

TEST_F(QtDitherProgress, BarShowsWhileTheJobRunsAndEscCancelsIt)
{
    const std::string path = (dir.path() + "/ramp.bmp").toStdString();
    const std::vector<std::uint8_t> bytes = RampBmp();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    RenameImage(path);
    OpenCurrentFile(client);
    ASSERT_TRUE(Record().loaded());
    const BITMAPINFOHEADER2 header = Record().picture().header;
    const auto displayBits = [] {
        return std::vector<std::uint8_t>(Record().picture().bits.data(),
                                         Record().picture().bits.data() + Record().picture().header.cbImage);
    };
    const std::vector<std::uint8_t> bits = displayBits();

    // The job as the Dither command starts it, held before its first row.
    std::promise<void> release;
    go = release.get_future().share();
    ditherParams = DitherParams{client, 5, 127.5f, 10.0f, DitherDestination::Screen, 1};
    ditherProgress.percent = 0;
    ditherProgress.cancel = false;
    ditherRunning = true;
    idleSem.Reset();
    std::thread job(GatedDitherThread, &ditherParams);

    // Forty per cent: the bar's done part is blue, the rest of the track white.
    ditherProgress.percent = 40;
    QWidget* widget = QtWindowWidget(client);
    QImage shot = widget->grab().toImage();
    const ProgressBar bar = PlaceProgressBar(widget->width(), widget->height(), 40);
    const int middle = (bar.track.bottom + bar.track.top) / 2;
    EXPECT_EQ(PixelAt(shot, bar.done.left + 1, middle), PROGRESS_DONE);
    EXPECT_EQ(PixelAt(shot, bar.done.right - 2, middle), PROGRESS_DONE);
    EXPECT_EQ(PixelAt(shot, bar.done.right + 2, middle), PROGRESS_TRACK);
    EXPECT_EQ(PixelAt(shot, bar.frame.left, middle), PROGRESS_FRAME);

    // Esc on the window reaches the job's cancel flag without waiting for it.
    QWidget* frameWidget = QtWindowWidget(frame);
    frameWidget->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frameWidget));
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_Escape);
    EXPECT_TRUE(ditherProgress.cancel.load());

    release.set_value();
    job.join();
    idleSem.Wait();
    EXPECT_FALSE(ditherRunning.load());
    EXPECT_EQ(0, std::memcmp(&Record().picture().header, &header, sizeof header));
    EXPECT_EQ(displayBits(), bits);

    // The bar is gone with the job.
    shot = widget->grab().toImage();
    EXPECT_NE(PixelAt(shot, bar.done.left + 1, middle), PROGRESS_DONE);
    EXPECT_NE(PixelAt(shot, bar.done.right + 2, middle), PROGRESS_TRACK);
}

}  // namespace
