// Helpers of the Save As, dialog and dithering-job tests: a colourful
// 24-bit Windows bitmap opened through the main window.
#pragma once

#include "tests/shell_fixtures.h"

namespace wiring {

// A Windows bitmap of 24 bits per pixel whose pixel (x, y), y counted from
// the bottom, is blue 12x, green 12y, red 5(x + y): every pixel its own
// colour up to 21 × 21.
inline std::vector<std::uint8_t> ColourfulBmp24(std::uint32_t width, std::uint32_t height)
{
    std::vector<std::uint8_t> bytes = test::WindowsBmp24(width, height);
    const std::uint32_t rowSize = (width * 24 + 31) / 32 * 4;
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* row = bytes.data() + 54 + y * rowSize;
        for (std::uint32_t x = 0; x < width; ++x) {
            row[3 * x] = static_cast<std::uint8_t>(12 * x);
            row[3 * x + 1] = static_cast<std::uint8_t>(12 * y);
            row[3 * x + 2] = static_cast<std::uint8_t>(5 * (x + y));
        }
        for (std::uint32_t pad = 3 * width; pad < rowSize; ++pad)
            row[pad] = 0;
    }
    return bytes;
}

class WiringTest : public test::ShellTest {
protected:
    // Creates the window and opens a colourful width × height picture.
    void OpenColourful(std::uint32_t width, std::uint32_t height)
    {
        CreateWindow();
        const std::string path = cwd.dir().File("start.bmp").string();
        test::WriteFile(path, ColourfulBmp24(width, height));
        OpenThroughDialog(path);
        ASSERT_TRUE(Record().loaded());
    }
    void AnswerFileDialog(const std::string& path) { hl().fileDialogAnswers.push_back({true, true, path}); }
    void Script(std::uint16_t dialog, std::vector<headless::DialogAction> actions)
    {
        hl().dialogScripts.push_back({dialog, std::move(actions)});
    }
    static headless::DialogAction Click(std::uint16_t id) { return {headless::DialogAction::Click, id, {}}; }
    static headless::DialogAction Type(std::uint16_t id, std::string text)
    {
        return {headless::DialogAction::SetText, id, std::move(text)};
    }
    const headless::ControlState& Control(std::uint16_t id) { return hl().lastDialog.controls.at(id); }
};

}  // namespace wiring
