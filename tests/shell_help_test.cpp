/*
 * Tests for the shell's messages and help: table-driven message boxes, the help commands, a
 * missing help library, a panel that fails, and the product information dialog. The headless layer
 * records every box, alarm, panel and dialog, and the tests read those records.
 */
#include <gtest/gtest.h>

#include "app/help.h"
#include "app/main_window_state.h"
#include "resources/ids.h"
#include "tests/shell_fixtures.h"

namespace {

using test::ShellTest;

TEST_F(ShellTest, MessageFromTableShowsTheTextWithBoxId1001)
{
    // tone 0 must sound no alarm, tone 1 exactly one.
    const struct {
        int tone;
        int alarms;
    } cases[] = {{0, 0}, {1, 1}};
    for (const auto& c : cases) {
        // Clears the recorded boxes and alarms so each case counts only its own.
        headless::Reset();
        EXPECT_EQ(MessageFromTable(42, MSG_FILE_EXISTS, pf::MB_YESNO | pf::MB_ICONQUESTION, c.tone), pf::MBID_YES);
        ASSERT_EQ(hl().messageBoxes.size(), 1u);
        EXPECT_EQ(hl().messageBoxes[0].text, "The file already exists. Do you want to replace it?");
        EXPECT_EQ(hl().messageBoxes[0].caption, "");
        EXPECT_EQ(hl().messageBoxes[0].boxId, ID_MESSAGE_BOX);
        // The box is owned by the window passed in, here 42.
        EXPECT_EQ(hl().messageBoxes[0].owner, 42u);
        EXPECT_EQ(hl().alarms, c.alarms);
    }
}

TEST_F(ShellTest, MessageFromTableForAMissingIdOnlySoundsTheTone)
{
    // Ids with no text in the table, 0 among them: no box, one alarm, and MBID_ERROR returned.
    for (std::uint16_t id : {5, 6, 7, 26, 0}) {
        headless::Reset();
        EXPECT_EQ(MessageFromTable(1, id, pf::MB_ERROR, 0), pf::MBID_ERROR) << id;
        EXPECT_TRUE(hl().messageBoxes.empty()) << id;
        EXPECT_EQ(hl().alarms, 1) << id;
    }
}

TEST_F(ShellTest, HelpCommandsShowTheirPanels)
{
    CreateWindow();
    // InitHelp reads hwndFrame, and helpFrame checks that help was tied to it.
    hwndFrame = frame;
    InitHelp();
    ASSERT_EQ(helpEnabled, 1);
    EXPECT_EQ(hl().helpFrame, frame);
    Command(IDM_USING_HELP);
    Command(IDM_GENERAL_HELP);
    Command(IDM_HELP_INDEX);
    EXPECT_EQ(hl().helpPanelsShown, (std::vector<std::uint16_t>{HELP_PANEL_USING_HELP, 2100, HELP_PANEL_INDEX}));
    EXPECT_TRUE(hl().messageBoxes.empty());
}

TEST_F(ShellTest, WithoutAHelpLibraryOneBoxThenSilence)
{
    hl().helpLibraryPresent = false;
    // LumyMain numbers its windows from nextWindow, so the queued commands can be addressed in
    // advance to client 101.
    hl().nextWindow = 100;  // the window to come: frame 100, client 101
    for (std::uint16_t id : {IDM_USING_HELP, IDM_GENERAL_HELP, IDM_HELP_INDEX})
        hl().queue.push_back({101, pf::WM_COMMAND, id, 0});
    // Runs the whole program. Loading help fails once, and the three help commands after it stay
    // silent.
    LumyMain(1, nullptr);
    EXPECT_EQ(helpEnabled, 0);
    ASSERT_EQ(hl().messageBoxes.size(), 1u);
    EXPECT_EQ(hl().messageBoxes[0].text, "Failed to load help manager.");
    EXPECT_EQ(hl().messageBoxes[0].owner, 100u);  // the frame
    EXPECT_EQ(hl().messageBoxes[0].style, pf::MB_ERROR);
    EXPECT_EQ(hl().alarms, 1);
    EXPECT_TRUE(hl().helpPanelsShown.empty());
}

TEST_F(ShellTest, AHelpPanelThatCannotBeShownIsReported)
{
    CreateWindow();
    hwndFrame = frame;
    InitHelp();
    hl().failHelpPanels = true;
    Command(IDM_GENERAL_HELP);
    ASSERT_EQ(hl().messageBoxes.size(), 1u);
    EXPECT_EQ(hl().messageBoxes[0].text, "Failed to display help panel.");
    // A failed panel is reported once, owned by the client, with no alarm.
    EXPECT_EQ(hl().messageBoxes[0].owner, client);
    EXPECT_EQ(hl().alarms, 0);
}

TEST_F(ShellTest, ProductInformationRunsDialog502UntilOk)
{
    CreateWindow();
    Command(IDM_PRODUCT_INFO);
    ASSERT_EQ(hl().dialogsRun.size(), 1u);
    EXPECT_EQ(hl().dialogsRun[0], DLG_PRODUCT_INFO);
    // The dialog ends through OK with result 1.
    EXPECT_EQ(hl().lastDialog.result, 1u);
}

}  // namespace
