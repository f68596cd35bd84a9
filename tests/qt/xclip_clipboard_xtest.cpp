// Copy and Paste against a real X clipboard: the whole program runs on Xvfb
// (tests/qt/xvfb_run.sh) and xclip is the other program on the desktop. It
// reads what Copy put there, and what it puts there is pasted at its depth.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstring>
#include <functional>
#include <vector>

#include "app/file_open.h"
#include "app/image_record.h"
#include "app/main_window_state.h"
#include "app/pointer.h"
#include "image/image_limits.h"
#include "platform/platform.h"
#include "platform/qt/qt_platform.h"
#include "resources/ids.h"
#include "shell/shell.h"
#include "tests/qt/qt_fixtures.h"
#include "tests/shell_reset.h"
#include "tests/record_fixtures.h"

namespace {

constexpr int XCLIP_WAIT_MS = 10000;

void Command(std::uint16_t id)
{
    QAction* action = QtMenuAction(hwndFrame, id);
    ASSERT_NE(action, nullptr) << id;
    action->trigger();
}

// Opening the Edit pull-down brings "~Paste" up to date with the clipboard.
bool PasteEnabledOnOpeningEdit()
{
    QAction* edit = QtMenuAction(hwndFrame, IDM_EDIT);
    if (!edit || !edit->menu())
        return false;
    emit edit->menu()->aboutToShow();
    return QtMenuAction(hwndFrame, IDM_PASTE)->isEnabled();
}

// xclip run to its end with the event loop turning, so that this program can
// answer it when it asks for the clipboard; its standard output.
QByteArray XclipOutput(const QStringList& arguments)
{
    QProcess xclip;
    xclip.start("xclip", QStringList{"-selection", "clipboard"} + arguments);
    if (!xclip.waitForStarted(XCLIP_WAIT_MS))
        return {};
    const bool ended = QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, XCLIP_WAIT_MS);
    if (!ended) {
        xclip.kill();
        xclip.waitForFinished();
        ADD_FAILURE() << "xclip " << arguments.join(' ').toStdString() << " did not end";
        return {};
    }
    EXPECT_EQ(xclip.exitCode(), 0) << xclip.readAllStandardError().toStdString();
    return xclip.readAllStandardOutput();
}

// xclip holding a PNG file on the clipboard, in the background until ended by its process id.
class XclipOwner {
public:
    explicit XclipOwner(const QString& png)
    {
        xclip_.start("xclip", {"-selection", "clipboard", "-t", "image/png", "-i", png, "-quiet"});
        started_ = xclip_.waitForStarted(XCLIP_WAIT_MS);
    }
    ~XclipOwner() { End(); }

    // Waits until the clipboard offers the picture.
    bool Offering()
    {
        return started_ && QTest::qWaitFor(
                               [] {
                                   const QMimeData* data = QGuiApplication::clipboard()->mimeData();
                                   return data && data->hasImage();
                               },
                               XCLIP_WAIT_MS);
    }

    void End()
    {
        const qint64 pid = xclip_.processId();
        if (pid <= 0)
            return;
        ::kill(static_cast<pid_t>(pid), SIGTERM);
        if (!xclip_.waitForFinished(XCLIP_WAIT_MS)) {
            ::kill(static_cast<pid_t>(pid), SIGKILL);
            xclip_.waitForFinished();
        }
    }

private:
    QProcess xclip_;
    bool started_ = false;
};

// Loads an image the way a reader and FinishLoad do; `bits` holds the padded
// rows, bottom row first.
void LoadRecord(std::uint32_t width, std::uint32_t height, std::uint16_t bitCount,
                const std::vector<std::uint8_t>& bits, const std::vector<RGB2>& colors)
{
    ASSERT_EQ(bits.size(), RowSize(width, bitCount) * height);
    test::SetImageSide(width, height, bitCount, bits, colors);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    RenameImage("/pictures/loaded.bmp");
    FinishLoad(hwndClient, 1);
    RestorePointer();
    ASSERT_TRUE(Record().loaded());
}

std::vector<std::uint8_t> RecordBits()
{
    return {Record().picture().bits.data(), Record().picture().bits.data() + Record().picture().bits.size()};
}

// The colour of the record's pixel (x, y), y counted from the top.
QRgb RecordPixel(int x, int y)
{
    const BITMAPINFOHEADER2& header = Record().picture().header;
    const std::uint8_t* row = Record().picture().bits.data() +
                              RowSize(header.cx, header.cBitCount) * (header.cy - 1 - static_cast<std::uint32_t>(y));
    if (header.cBitCount == 24)
        return qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    const int index = header.cBitCount == 1 ? (row[x / 8] >> (7 - x % 8)) & 1 : row[x];
    const RGB2 color = Record().picture().colors.at(static_cast<std::size_t>(index));
    return qRgb(color.bRed, color.bGreen, color.bBlue);
}

// Rows of a pattern that differs in every byte, pad bytes and pad bits clear.
std::vector<std::uint8_t> PatternRows(std::uint32_t width, std::uint32_t height, std::uint16_t bitCount)
{
    const std::uint64_t rowSize = RowSize(width, bitCount);
    const std::uint64_t used = (std::uint64_t{width} * bitCount + 7) / 8;
    std::vector<std::uint8_t> bits(rowSize * height);
    for (std::size_t i = 0; i < bits.size(); ++i)
        bits[i] = static_cast<std::uint8_t>(i * 37 + 11);
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* row = bits.data() + y * rowSize;
        std::fill(row + used, row + rowSize, 0);
        if (bitCount == 1 && width % 8)
            row[used - 1] &= static_cast<std::uint8_t>(0xFF << (8 - width % 8));
    }
    return bits;
}

std::vector<RGB2> PatternColors(std::size_t count)
{
    std::vector<RGB2> colors(count);
    for (std::size_t i = 0; i < count; ++i)
        colors[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 7),
                     0};
    return colors;
}

const std::vector<RGB2> TWO_COLOURS{{255, 255, 255, 0}, {0, 0, 0, 0}};

class XClipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        qtest::App();
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs an X server and Qt's xcb platform, not "
                         << QGuiApplication::platformName().toStdString();
        ASSERT_TRUE(dir.isValid());
        previous = QDir::currentPath();
        QDir::setCurrent(dir.path());  // the options file is looked for here
    }
    void TearDown() override
    {
        if (!previous.isEmpty())
            QDir::setCurrent(previous);
    }

    // Runs the program without a file; `steps` once its window is up and
    // active, then Exit.
    static void RunProgram(const std::function<void()>& steps)
    {
        QTimer::singleShot(0, [&] {
            QWidget* frame = QtWindowWidget(hwndFrame);
            EXPECT_TRUE(QTest::qWaitForWindowExposed(frame));
            // Xvfb has no window manager to give the window the focus.
            frame->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
            steps();
            QtMenuAction(hwndFrame, SC_CLOSE)->trigger();
        });
        // A box would stop the run: answer it so the test ends regardless.
        qtest::WhenModalShows([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
        char name[] = "lumy";
        char* argv[] = {name, nullptr};
        EXPECT_EQ(LumyMain(1, argv), 0);
        test::ResetShellState();
    }

    QString FilePath(const char* name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QString previous;
};

TEST_F(XClipboard, ImageCopiedHereIsReadByXclip)
{
    RunProgram([] {
        struct Case {
            std::uint16_t bitCount;
            std::uint32_t width, height;
            std::vector<RGB2> colors;
        };
        for (const Case& c : {Case{24, 5, 3, {}}, Case{8, 4, 3, PatternColors(256)}, Case{1, 11, 2, TWO_COLOURS}}) {
            SCOPED_TRACE(c.bitCount);
            LoadRecord(c.width, c.height, c.bitCount, PatternRows(c.width, c.height, c.bitCount), c.colors);
            Command(IDM_COPY);

            const QByteArray targets = XclipOutput({"-t", "TARGETS", "-o"});
            EXPECT_TRUE(targets.contains("image/png")) << targets.toStdString();
            EXPECT_TRUE(targets.contains("image/bmp")) << targets.toStdString();
            for (const char* type : {"png", "bmp"}) {
                SCOPED_TRACE(type);
                const QByteArray bytes = XclipOutput({"-t", QString("image/") + type, "-o"});
                const QImage read = QImage::fromData(bytes, type);
                ASSERT_EQ(read.size(), QSize(int(c.width), int(c.height)));
                for (int y = 0; y < read.height(); ++y)
                    for (int x = 0; x < read.width(); ++x)
                        ASSERT_EQ(read.pixel(x, y), RecordPixel(x, y)) << x << "," << y;
            }
        }
    });
}

TEST_F(XClipboard, ImagePutThereByXclipIsPastedAtItsDepth)
{
    // Pictures as another program offers them; transparency is laid on white.
    QImage mono(11, 2, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});  // black first: the bits turn over
    mono.fill(0);
    mono.setPixel(1, 0, 1);
    mono.setPixel(10, 1, 1);
    QImage palette(3, 2, QImage::Format_Indexed8);
    palette.setColorTable({qRgb(10, 20, 30), qRgb(200, 100, 50), qRgb(0, 255, 0)});
    for (int i = 0; i < 6; ++i)
        palette.setPixel(i % 3, i / 3, static_cast<uint>(i % 3));
    QImage rgb(4, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            rgb.setPixel(x, y, qRgb(60 * x, 80 * y, 255 - 50 * x));
    QImage argb(2, 1, QImage::Format_ARGB32);
    argb.setPixel(0, 0, qRgba(255, 0, 0, 255));
    argb.setPixel(1, 0, qRgba(0, 0, 0, 0));

    struct Case {
        const char* name;
        const QImage* picture;
        std::uint16_t bitCount;
    };
    const Case cases[] = {{"mono", &mono, 1}, {"palette", &palette, 8}, {"rgb", &rgb, 24}, {"argb", &argb, 24}};
    for (const Case& c : cases)
        ASSERT_TRUE(c.picture->save(FilePath(c.name) + ".png", "PNG"));

    RunProgram([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            XclipOwner xclip(FilePath(c.name) + ".png");
            ASSERT_TRUE(xclip.Offering()) << "xclip did not take the clipboard";
            EXPECT_TRUE(PasteEnabledOnOpeningEdit());
            Command(IDM_PASTE);

            ASSERT_TRUE(Record().loaded());
            EXPECT_EQ(Record().fileName(), "Clipboard");
            EXPECT_EQ(QtWindowWidget(hwndFrame)->windowTitle(), "Lumy 1.7 - Clipboard");
            ASSERT_TRUE(Record().picture());
            ASSERT_EQ(Record().picture().header.cx, std::uint32_t(c.picture->width()));
            ASSERT_EQ(Record().picture().header.cy, std::uint32_t(c.picture->height()));
            ASSERT_EQ(Record().picture().header.cBitCount, c.bitCount);
            if (c.bitCount == 1) {
                EXPECT_EQ(Record().picture().colors, TWO_COLOURS);
            }
            for (int y = 0; y < c.picture->height(); ++y)
                for (int x = 0; x < c.picture->width(); ++x) {
                    const QRgb want = qAlpha(c.picture->pixel(x, y)) == 0 ? qRgb(255, 255, 255)
                                                                          : c.picture->pixel(x, y) | 0xFF000000u;
                    EXPECT_EQ(RecordPixel(x, y), want) << x << "," << y;
                }

            // With xclip gone the clipboard is empty, and Paste follows it.
            xclip.End();
            EXPECT_TRUE(QTest::qWaitFor([] { return !PasteEnabledOnOpeningEdit(); }, XCLIP_WAIT_MS));
        }
    });
}

TEST_F(XClipboard, CopyThenPasteGivesTheSameImageUnderTheNameClipboard)
{
    RunProgram([] {
        for (std::uint16_t bitCount : {1, 8, 24}) {
            SCOPED_TRACE(bitCount);
            const auto bits = PatternRows(13, 5, bitCount);
            const auto colors = bitCount == 1 ? TWO_COLOURS : PatternColors(bitCount == 8 ? 256 : 0);
            LoadRecord(13, 5, bitCount, bits, colors);
            Command(IDM_COPY);
            LoadRecord(3, 2, 24, PatternRows(3, 2, 24), {});  // something else meanwhile
            EXPECT_TRUE(PasteEnabledOnOpeningEdit());
            Command(IDM_PASTE);

            ASSERT_TRUE(Record().loaded());
            EXPECT_EQ(Record().fileName(), "Clipboard");
            EXPECT_EQ(QtWindowWidget(hwndFrame)->windowTitle(), "Lumy 1.7 - Clipboard");
            ASSERT_TRUE(Record().picture());
            EXPECT_EQ(Record().picture().header.cx, 13u);
            EXPECT_EQ(Record().picture().header.cy, 5u);
            EXPECT_EQ(Record().picture().header.cBitCount, bitCount);
            EXPECT_EQ(RecordBits(), bits);
            EXPECT_EQ(Record().picture().colors, colors);
        }
    });
}

}  // namespace
