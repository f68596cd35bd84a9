/*
 * Ties a help instance to the main frame and sends the Help menu's commands to its panels,
 * reporting each failure in a box from the message table. InitHelp must run first: it clears
 * helpEnabled, loads the title and library strings, creates the instance and associates it, and
 * only then sets helpEnabled, which ShowPanel checks before every request. A failed panel request
 * is reported against hwndClient; a failed creation is reported against hwndFrame with the error
 * tone.
 */
#include "app/help.h"

#include "app/main_window_state.h"
#include "resources/ids.h"
#include "resources/resources.h"

pf::Window hwndHelp = 0;
int helpEnabled = 0;

namespace {

constexpr std::size_t HELP_TEXT_BUFFER = 20;  // the title and library name fit in 19 characters

void ShowPanel(std::uint16_t panel)
{
    if (!helpEnabled)
        return;
    if (!pf::ShowHelpPanel(hwndHelp, panel))
        MessageFromTable(hwndClient, MSG_HELP_PANEL_FAILED, pf::MB_ERROR, 0);
}

// The extended help of the active window, which is always the main window:
// the panel its row of the main help table names.
std::uint16_t ExtendedHelpPanel()
{
    for (const res::HelpTableRow& row : res::HelpTable(HELP_TABLE_MAIN))
        if (row.windowId == ID_MAIN_WINDOW)
            return row.extendedPanel;
    // 0 when the table has no row for ID_MAIN_WINDOW, and ShowPanel then passes 0 on as the panel.
    return 0;
}

}  // namespace

std::uint32_t MessageFromTable(pf::Window owner, std::uint16_t messageId, std::uint32_t style, int tone)
{
    const char* text = res::LoadMessage(messageId);
    if (!text) {
        pf::Alarm();
        return pf::MBID_ERROR;
    }
    if (tone)
        pf::Alarm();
    return pf::MessageBox(owner, text, {}, ID_MESSAGE_BOX, style);
}

void InitHelp()
{
    helpEnabled = 0;
    const char* title = res::LoadString(STR_HELP_TITLE);
    const char* library = res::LoadString(STR_HELP_LIBRARY);
    if (!title || !library) {
        MessageFromTable(hwndClient, MSG_LOAD_STRING_FAILED, pf::MB_ERROR, 0);
        return;
    }
    pf::HelpInit init;
    init.helpTableId = HELP_TABLE_MAIN;
    // Both names are cut to HELP_TEXT_BUFFER - 1 characters, so a 25-character title keeps its
    // first 19.
    init.windowTitle = std::string(title).substr(0, HELP_TEXT_BUFFER - 1);
    init.libraryName = std::string(library).substr(0, HELP_TEXT_BUFFER - 1);
    std::uint32_t returnCode = 0;
    hwndHelp = pf::CreateHelpInstance(init, &returnCode);
    if (!hwndHelp || returnCode != 0 || !pf::AssociateHelpInstance(hwndHelp, hwndFrame)) {
        MessageFromTable(hwndFrame, MSG_HELP_MANAGER_FAILED, pf::MB_ERROR, 1);
        return;
    }
    helpEnabled = 1;
}

void ShowUsingHelp()
{
    ShowPanel(HELP_PANEL_USING_HELP);
}

void ShowGeneralHelp()
{
    ShowPanel(ExtendedHelpPanel());
}

void ShowHelpIndex()
{
    ShowPanel(HELP_PANEL_INDEX);
}

void ShowProductInformation(pf::Window owner)
{
    pf::DialogBox(owner, DLG_PRODUCT_INFO, nullptr);
}
