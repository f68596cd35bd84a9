// The program's commands on the Qt layer: no busy pointer is left behind a
// command, modal windows show the arrow, and Paste follows the clipboard.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QTemporaryDir>
#include <fstream>
#include <vector>

#include "app/file_open.h"
#include "app/image_record.h"
#include "app/pointer.h"
#include "app/window_title.h"
#include "platform/platform.h"
#include "platform/qt/qt_platform.h"
#include "resources/ids.h"
#include "shell/shell.h"
#include "tests/qt/qt_fixtures.h"
#include "tests/shell_reset.h"

namespace {

void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A Windows 3.x BMP, 8 × 6, 24 bits, a colour ramp.
std::vector<std::uint8_t> RampBmp()
{
    const std::uint32_t rowSize = 24;
    std::vector<std::uint8_t> file{'B', 'M'};
    PutLe(file, 54 + rowSize * 6, 4);
    PutLe(file, 0, 4);
    PutLe(file, 54, 4);
    PutLe(file, 40, 4);
    PutLe(file, 8, 4);
    PutLe(file, 6, 4);
    PutLe(file, 1, 2);
    PutLe(file, 24, 2);
    for (int i = 0; i < 6; ++i)
        PutLe(file, 0, 4);
    for (std::uint32_t i = 0; i < rowSize * 6; ++i)
        file.push_back(static_cast<std::uint8_t>(i * 11));
    return file;
}

class QtCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        qtest::App();
        ASSERT_TRUE(dir.isValid());
        previous = QDir::currentPath();
        QDir::setCurrent(dir.path());  // the options file is looked for here
        QGuiApplication::clipboard()->clear();
        QCoreApplication::processEvents();
        frame = pf::CreateMainWindow(titleText, CLIENTWNDPROC, &client);
        ASSERT_NE(frame, 0u);
    }
    void TearDown() override
    {
        pf::DestroyWindow(frame);
        test::ResetShellState();
        ReleaseImage();
        QDir::setCurrent(previous);
        // Whatever a failed test left, the next one starts without a busy pointer.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        RestorePointer();
    }

    std::string Write(const char* name, const std::vector<std::uint8_t>& bytes)
    {
        const std::string path = (dir.path() + "/" + name).toStdString();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }
    void Open(const std::string& path)
    {
        RenameImage(path);
        OpenCurrentFile(client);
    }
    void Command(std::uint16_t id) { pf::SendMessage(client, pf::WM_COMMAND, id, 0); }
    bool PasteEnabled() { return QtMenuAction(frame, IDM_PASTE)->isEnabled(); }

    QTemporaryDir dir;
    QString previous;
    pf::Window frame = 0;
    pf::Window client = 0;
};

TEST_F(QtCommands, NoBusyPointerOutlivesACommand)
{
    Open(Write("ramp.bmp", RampBmp()));
    ASSERT_TRUE(Record().loaded());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Convert to Gray, mirrors, rotations, Invert, Resize 50 % and 200 %.
    for (std::uint16_t id : {IDM_GRAY, IDM_MIRROR_HORIZONTAL, IDM_MIRROR_VERTICAL, IDM_ROTATE_LEFT, IDM_ROTATE_RIGHT,
                             IDM_INVERT, IDM_RESIZE_HALF, IDM_RESIZE_DOUBLE}) {
        Command(id);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << id;
    }
    EXPECT_EQ(Record().picture().header.cBitCount, 8);  // the edits ran

    // A cancelled Save As after an edit.
    Command(IDM_GRAY);
    qtest::WhenModalShows([](QWidget* modal) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    });
    Command(IDM_SAVE_WIN_BMP);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(QtCommands, MessageBoxOfAFailedOpenShowsTheArrow)
{
    const std::string bad = Write("bad.bmp", {'B', 'M', 0, 0});
    bool shown = false;
    Qt::CursorShape shape = Qt::WaitCursor;
    qtest::WhenModalShows([&](QWidget* modal) {
        shown = true;
        if (const QCursor* cursor = QApplication::overrideCursor())
            shape = cursor->shape();
        else
            shape = Qt::ArrowCursor;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->accept();
    });
    Open(bad);  // the load shows the wait pointer, then the unsupported-format box
    EXPECT_TRUE(shown);
    EXPECT_EQ(shape, Qt::ArrowCursor);
    EXPECT_FALSE(Record().loaded());
}

TEST_F(QtCommands, PasteFollowsTheClipboardWithoutOpeningTheMenu)
{
    EXPECT_FALSE(PasteEnabled());
    Open(Write("ramp.bmp", RampBmp()));
    Command(IDM_COPY);
    EXPECT_TRUE(PasteEnabled());

    // Another program puts text there, then a picture.
    QGuiApplication::clipboard()->setText("words");
    QCoreApplication::processEvents();
    EXPECT_FALSE(PasteEnabled());
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(picture);
    QCoreApplication::processEvents();
    EXPECT_TRUE(PasteEnabled());

    // Paste takes the 2 × 2 picture.
    Command(IDM_PASTE);
    ASSERT_TRUE(Record().loaded());
    EXPECT_EQ(Record().picture().header.cx, 2u);
    EXPECT_EQ(Record().fileName(), "Clipboard");
}

}  // namespace
