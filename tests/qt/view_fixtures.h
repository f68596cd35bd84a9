// Helpers of the view tests on a real X server: a two-colour BMP drawn by a
// rule, and the program run on it with the test's steps inside its loop.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>
#include <vector>

#include "app/main_window_state.h"
#include "platform/qt/qt_platform.h"
#include "shell/shell.h"
#include "tests/qt/program_run.h"
#include "tests/qt/qt_fixtures.h"
#include "tests/shell_reset.h"

namespace viewtest {

inline void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A Windows BMP of one bit per pixel, white where black(x, y) is false;
// (0, 0) is the top-left pixel.
inline std::vector<std::uint8_t> TwoColourBmp(int width, int height, const std::function<bool(int, int)>& black)
{
    const std::uint32_t rowSize = (static_cast<std::uint32_t>(width) + 31) / 32 * 4;
    std::vector<std::uint8_t> file{'B', 'M'};
    PutLe(file, 14 + 40 + 8 + rowSize * height, 4);
    PutLe(file, 0, 4);
    PutLe(file, 14 + 40 + 8, 4);  // offset of the rows
    PutLe(file, 40, 4);
    PutLe(file, width, 4);
    PutLe(file, height, 4);
    PutLe(file, 1, 2);  // planes
    PutLe(file, 1, 2);  // bits per pixel
    for (int i = 0; i < 6; ++i)
        PutLe(file, 0, 4);
    PutLe(file, 0xFFFFFF, 4);                      // entry 0 white
    PutLe(file, 0x000000, 4);                      // entry 1 black
    for (int row = height - 1; row >= 0; --row) {  // bottom row first
        std::vector<std::uint8_t> bits(rowSize, 0);
        for (int x = 0; x < width; ++x)
            if (black(x, row))
                bits[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        file.insert(file.end(), bits.begin(), bits.end());
    }
    return file;
}

// Triggers a menu item or command as its keys would.
inline void Trigger(std::uint16_t id)
{
    QAction* action = QtCommandAction(hwndFrame, id);
    ASSERT_NE(action, nullptr) << id;
    action->trigger();
}

// Runs the program on a picture file in a fresh folder; `steps` runs once
// the window is up and has taken the picture's size, then the program exits.
inline void RunViewer(const std::vector<std::uint8_t>& picture, const std::function<void()>& steps)
{
    qtest::ScratchFolder folder;
    ASSERT_TRUE(folder.valid());
    qtest::RunProgramOn(folder.File("PICTURE.BMP", picture), [&] {
        QTest::qWait(400);  // the first paint sizes the window to the picture
        steps();
    });
}

}  // namespace viewtest
