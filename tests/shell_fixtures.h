// Helpers shared by the shell tests: a working directory of the test's own,
// and a clean shell, image record and headless layer.
#pragma once

#include <filesystem>

#include "tests/shell_reset.h"
#include "tests/test_support.h"

namespace test {

// Runs the test in a fresh temporary directory and returns to the previous
// one afterwards (the options file lives in the current directory).
class InTempDir {
public:
    InTempDir() : previous_(std::filesystem::current_path()) { std::filesystem::current_path(dir_.path()); }
    ~InTempDir() { std::filesystem::current_path(previous_); }
    const TempDir& dir() const { return dir_; }

private:
    TempDir dir_;
    std::filesystem::path previous_;
};

}  // namespace test

#include <gtest/gtest.h>

#include "app/image_record.h"
#include "app/options.h"
#include "app/window_title.h"
#include "image/endian.h"
#include "resources/ids.h"
#include "shell/commands.h"
#include "shell/display_bitmap.h"
#include "shell/shell.h"
#include "tests/headless/headless.h"

namespace test {

// A Windows bitmap of 24 bits per pixel, every pixel mid grey.
inline std::vector<std::uint8_t> WindowsBmp24(std::uint32_t width, std::uint32_t height)
{
    const std::uint32_t rowSize = (width * 24 + 31) / 32 * 4;
    std::vector<std::uint8_t> bytes(54 + rowSize * height, 0x80);
    std::uint8_t* p = bytes.data();
    p[0] = 'B';
    p[1] = 'M';
    PutU32Le(p + 2, static_cast<std::uint32_t>(bytes.size()));  // file size
    PutU32Le(p + 6, 0);                                         // reserved
    PutU32Le(p + 10, 54);                                       // offset of the rows
    PutU32Le(p + 14, 40);                                       // header size
    PutU32Le(p + 18, width);
    PutU32Le(p + 22, height);
    PutU16Le(p + 26, 1);   // planes
    PutU16Le(p + 28, 24);  // bits per pixel
    for (std::size_t offset = 30; offset < 54; offset += 4)
        PutU32Le(p + offset, 0);  // no compression, sizes, resolution, colours
    return bytes;
}

// A clean program, shell and headless layer, in a directory of the test's own.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramState();
        test::ResetShellState();
    }
    void TearDown() override
    {
        test::ResetShellState();
        ResetProgramState();
    }

    // Creates the main window as start-up does (WM_CREATE runs inside).
    void CreateWindow()
    {
        frame = pf::CreateMainWindow(titleText, CLIENTWNDPROC, &client);
        ASSERT_NE(frame, 0u);
    }
    void Command(std::uint16_t id) { pf::SendMessage(client, pf::WM_COMMAND, id, 0); }
    bool Disabled(std::uint16_t id) { return pf::QueryMenuItemAttr(frame, id, pf::MIA_DISABLED) != 0; }
    bool Checked(std::uint16_t id) { return pf::QueryMenuItemAttr(frame, id, pf::MIA_CHECKED) != 0; }
    headless::State& hl() { return headless::Current(); }

    // Opens a file through the Open command and a scripted file dialog.
    void OpenThroughDialog(const std::string& path)
    {
        hl().fileDialogAnswers.push_back({true, true, path});
        Command(IDM_OPEN);
    }

    InTempDir cwd;
    pf::Window frame = 0;
    pf::Window client = 0;
};

}  // namespace test
