// Running the whole program inside a Qt test: a scratch current folder, and
// LumyMain on one file with the test's steps inside its event loop.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/main_window_state.h"
#include "platform/qt/qt_platform.h"
#include "shell/shell.h"
#include "tests/qt/qt_fixtures.h"
#include "tests/shell_reset.h"

namespace qtest {

// A fresh folder made the current one for the life of a test (the options
// file is looked for there), the previous one restored afterwards.
class ScratchFolder {
public:
    ScratchFolder() : previous_(QDir::currentPath()) { QDir::setCurrent(dir_.path()); }
    ~ScratchFolder() { QDir::setCurrent(previous_); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool valid() const { return dir_.isValid(); }

    // The full path of `name` in the folder, written with `bytes` when given.
    std::string File(const std::string& name, const std::vector<std::uint8_t>& bytes = {}) const
    {
        const std::string path = (dir_.path() + "/" + QString::fromStdString(name)).toStdString();
        if (!bytes.empty())
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }

private:
    QTemporaryDir dir_;
    QString previous_;
};

// Runs the program on `path`. `steps` runs inside its loop once the main
// window is exposed; then Exit ends the program, which must return 0. A
// modal box is answered with Escape, so a failed start ends the test too.
inline void RunProgramOn(const std::string& path, const std::function<void()>& steps)
{
    App();
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(QtWindowWidget(hwndFrame)));
        steps();
        QtMenuAction(hwndFrame, 0x8004)->trigger();  // Exit
    });
    char name[] = "lumy";
    std::vector<char> file(path.begin(), path.end());
    file.push_back('\0');
    char* argv[] = {name, file.data(), nullptr};
    WhenModalShows([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    EXPECT_EQ(LumyMain(2, argv), 0);
    test::ResetShellState();
}

}  // namespace qtest
