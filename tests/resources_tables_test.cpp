#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "resources/resources.h"

namespace {

TEST(Resources, MenuOrderTextsAndAttributes)
{
    struct Row {
        std::uint16_t id;
        const char* text;
        std::uint16_t attributes;
    };
    const Row want[] = {
        {100, "~File", 0},
        {101, "~Open\tCtrl+O", 0},
        {102, "Save ~As...", 0x4000},
        {107, "CompuServe GIF", 0},
        {108, "JPEG", 0},
        {103, "OS/2 1.x BMP", 0},
        {110, "PNG", 0},
        {104, "Sun Release 4.0 PM", 0},
        {105, "Windows 3.x BMP", 0},
        {106, "ZSoft PCX", 0},
        {112, "AVIF", 0},
        {109, "~Print...\tCtrl+P", 0x4000},
        {0x8004, "E~xit\tAlt+F4", 0},
        {150, "~Edit", 0},
        {166, "~Undo\tCtrl+Z", 0x4000},
        {167, "R~edo\tCtrl+Y", 0x4000},
        {164, "~Copy\tCtrl+Ins", 0x4000},
        {165, "~Paste\tShift+Ins", 0x4000},
        {153, "Image ~information...\tCtrl+I", 0x4000},
        {151, "Convert to ~Gray\tCtrl+G", 0x4000},
        {154, "~Horizontal mirror\tCtrl+H", 0x4000},
        {155, "~Vertical mirror\tCtrl+V", 0x4000},
        {156, "Rotate ~Left\tCtrl+L", 0x4000},
        {157, "Rotate ~Right\tCtrl+R", 0x4000},
        {158, "I~nvert", 0x4000},
        {159, "Re~size image", 0x4000},
        {160, "Cu~stom...\tCtrl+S", 0},
        {161, "~50 %", 0},
        {162, "~200 %", 0},
        {163, "~Dither...\tCtrl+D", 0x4000},
        {180, "~Window", 0},
        {181, "~Original size", 0},
        {182, "~Window size", 0x4000},
        {183, "~50 %", 0},
        {186, "~100 %", 0},
        {184, "~200 %", 0},
        {185, "~300 %", 0},
        {187, "~Adjust window size", 0x2000},
        {188, "Aspect ~Ratio", 0x2000},
        {190, "Use ~Palette Manager", 0x2000},
        {189, "~Save options", 0},
        {9000, "~Help", 0},
        {9400, "Help ~index", 0},
        {9200, "~General help", 0},
        {9100, "~Using help", 0},
        {9600, "~Product information", 0},
    };
    std::vector<const res::MenuEntry*> items;
    for (const res::MenuEntry& entry : res::MainMenu())
        if (entry.kind != res::MenuKind::Separator)
            items.push_back(&entry);
    ASSERT_EQ(items.size(), std::size(want));
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->id, want[i].id) << i;
        EXPECT_STREQ(items[i]->text, want[i].text) << i;
        EXPECT_EQ(items[i]->attributes, want[i].attributes) << i;
    }
}

// The item each separator follows (0 when it is first in its menu).
TEST(Resources, MenuSeparatorsStandWhereTheyBelong)
{
    std::vector<std::uint16_t> before;
    std::uint16_t previous = 0;
    for (const res::MenuEntry& entry : res::MainMenu()) {
        if (entry.kind == res::MenuKind::Separator)
            before.push_back(previous);
        else
            previous = entry.id;
    }
    // In the File menu the separators follow the Save As submenu's last item (112) and Print.
    EXPECT_EQ(before, (std::vector<std::uint16_t>{112, 109, 167, 165, 153, 151, 157, 158, 160, 162, 188, 190, 9100}));
}

TEST(Resources, AcceleratorsGiveEveryLetterInBothCases)
{
    const std::pair<char, std::uint16_t> letters[] = {{'O', 101}, {'P', 109}, {'I', 153}, {'G', 151},
                                                      {'H', 154}, {'V', 155}, {'L', 156}, {'R', 157},
                                                      {'D', 163}, {'S', 160}};
    auto has = [](res::KeyKind kind, std::uint16_t key, std::uint16_t modifiers, std::uint16_t command) {
        for (const res::Accelerator& a : res::Accelerators())
            if (a.kind == kind && a.key == key && a.modifiers == modifiers && a.command == command)
                return true;
        return false;
    };
    for (const auto& [letter, command] : letters) {
        EXPECT_TRUE(has(res::KeyKind::Char, letter, res::KEY_CTRL, command)) << letter;
        EXPECT_TRUE(has(res::KeyKind::Char, std::tolower(letter), res::KEY_CTRL, command)) << letter;
    }
    EXPECT_TRUE(has(res::KeyKind::Virtual, res::VK_INSERT, res::KEY_CTRL, 164));
    EXPECT_TRUE(has(res::KeyKind::Virtual, res::VK_INSERT, res::KEY_SHIFT, 165));
    // Paging through the folder: the arrows and the page keys, without modifiers.
    EXPECT_TRUE(has(res::KeyKind::Virtual, res::VK_RIGHT, 0, res::CMD_NEXT_PICTURE));
    EXPECT_TRUE(has(res::KeyKind::Virtual, res::VK_PAGEDOWN, 0, res::CMD_NEXT_PICTURE));
    EXPECT_TRUE(has(res::KeyKind::Virtual, res::VK_LEFT, 0, res::CMD_PREVIOUS_PICTURE));
    EXPECT_TRUE(has(res::KeyKind::Virtual, res::VK_PAGEUP, 0, res::CMD_PREVIOUS_PICTURE));
    // Esc stops a running dithering job.
    EXPECT_TRUE(has(res::KeyKind::Virtual, res::VK_ESC, 0, res::CMD_CANCEL_DITHER));
    EXPECT_EQ(res::Accelerators().size(), 31u);
}

TEST(Resources, StringAndMessageTables)
{
    EXPECT_STREQ(res::LoadString(2), "Lumy 1.7");
    EXPECT_STREQ(res::LoadString(3), "lumy.hlp");
    EXPECT_STREQ(res::LoadString(5), "Lumy Help");
    EXPECT_STREQ(res::LoadString(8), " - ");
    EXPECT_STREQ(res::LoadString(10), "lumy.ini");
    EXPECT_EQ(res::LoadString(11), nullptr);
    EXPECT_STREQ(res::LoadMessage(10), "Failed to load help manager.");
    EXPECT_STREQ(res::LoadMessage(17), "Error while printing.  Printing aborted.");
    EXPECT_STREQ(res::LoadMessage(25), "This application still doesn't offer any tutorial.");
    for (std::uint16_t missing : {0, 5, 6, 7, 26})
        EXPECT_EQ(res::LoadMessage(missing), nullptr) << missing;
    for (std::uint16_t id = 1; id <= 25; ++id) {
        if (const char* text = res::LoadMessage(id)) {
            EXPECT_LT(std::string(text).size(), 80u) << id;  // the texts fit an 80-byte buffer
        }
    }
}

TEST(Resources, HelpTablesAndTheirPanels)
{
    const auto table = res::HelpTable(1000);
    ASSERT_EQ(table.size(), 6u);
    EXPECT_EQ(table[0].windowId, 1);
    EXPECT_EQ(table[0].subtableId, 2000);
    EXPECT_EQ(table[0].extendedPanel, 2100);
    EXPECT_EQ(table[1].windowId, 1001);
    EXPECT_EQ(table[1].subtableId, 3000);
    EXPECT_EQ(table[1].extendedPanel, 3100);

    const std::uint16_t order[] = {100,  101,  102,  109,  0x8004, 150,  166,  167,  164,  165,  151,
                                   153,  156,  157,  154,  155,    158,  159,  163,  180,  181,  182,
                                   187,  188,  190,  189,  9000,   9400, 9200, 9100, 9300, 9500, 9600};
    const auto sub = res::HelpSubtable(2000);
    ASSERT_EQ(sub.size(), std::size(order));
    for (std::size_t i = 0; i < sub.size(); ++i)
        EXPECT_EQ(sub[i].itemId, order[i]) << i;
    EXPECT_EQ(sub[4].panel, 2290);
    EXPECT_EQ(sub[32].panel, 2980);
    ASSERT_EQ(res::HelpSubtable(3000).size(), 1u);
    EXPECT_EQ(res::HelpSubtable(3000)[0].panel, 3110);

    // Every panel a table names exists in the help text.
    std::set<std::uint16_t> named = {2100, 3100};
    for (const auto& row : sub)
        named.insert(row.panel);
    named.insert(3110);
    for (std::uint16_t panel : named)
        EXPECT_NE(res::FindHelpPanel(panel), nullptr) << panel;
}

TEST(Resources, EveryDialogFieldHasHelp)
{
    // The dialogs' rows follow the main frame's and the message boxes'.
    const struct {
        std::uint16_t dialog;
        std::uint16_t extendedPanel;
    } dialogs[] = {{120, 2500}, {170, 2530}, {300, 2560}, {320, 2600}};
    const auto table = res::HelpTable(1000);
    for (std::size_t i = 0; i < std::size(dialogs); ++i) {
        ASSERT_LT(i + 2, table.size());
        EXPECT_EQ(table[i + 2].windowId, dialogs[i].dialog);
        EXPECT_EQ(table[i + 2].extendedPanel, dialogs[i].extendedPanel);
    }
    for (const auto& d : dialogs) {
        const res::DialogTemplate* dialog = res::FindDialog(d.dialog);
        ASSERT_NE(dialog, nullptr);
        for (const res::DialogControl& control : dialog->controls) {
            const bool field = control.kind == res::ControlKind::EntryField ||
                               control.kind == res::ControlKind::AutoCheckBox ||
                               control.kind == res::ControlKind::AutoRadioButton ||
                               (d.dialog == 170 && control.kind == res::ControlKind::Text);
            if (!field || control.id == res::NO_ID)
                continue;
            const std::uint16_t panel = res::HelpPanelFor(1000, d.dialog, control.id);
            EXPECT_NE(panel, d.extendedPanel) << d.dialog << " " << control.id;
            EXPECT_NE(res::FindHelpPanel(panel), nullptr) << d.dialog << " " << control.id;
        }
        // A button, or anything the subtable does not name, gets the dialog's own panel.
        EXPECT_EQ(res::HelpPanelFor(1000, d.dialog, 1), d.extendedPanel);
    }
    EXPECT_EQ(res::HelpPanelFor(1000, 300, 306), 2566);  // Floyd-Steinberg
    EXPECT_EQ(res::HelpPanelFor(1000, 1, 101), 2220);    // the menu's Open
    EXPECT_EQ(res::HelpPanelFor(1000, 1, 4711), 2100);
    EXPECT_EQ(res::HelpPanelFor(1000, 502, 1), 0);       // Product information has no help
    EXPECT_EQ(res::HelpPanelFor(4711, 1, 101), 0);
}

// Links inside the texts, in their "[[NNNN]]" form.
std::vector<std::uint16_t> LinksOf(const std::string& text)
{
    std::vector<std::uint16_t> links;
    for (std::size_t at = text.find("[["); at != std::string::npos; at = text.find("[[", at + 2)) {
        const std::size_t end = text.find("]]", at);
        if (end == std::string::npos || end != at + 6) {
            links.push_back(0);  // malformed
            continue;
        }
        links.push_back(static_cast<std::uint16_t>(std::stoi(text.substr(at + 2, 4))));
    }
    return links;
}

TEST(Resources, TheManualHoldsTogether)
{
    std::set<std::uint16_t> seen;
    std::set<std::uint16_t> linked;
    for (const res::HelpPanel& panel : res::HelpPanels()) {
        EXPECT_TRUE(seen.insert(panel.panel).second) << "twice: " << panel.panel;
        EXPECT_GT(std::string(panel.title).size(), 0u) << panel.panel;
        const std::string text = panel.text;
        EXPECT_EQ(text.find("\n\n\n"), std::string::npos) << panel.panel;
        for (std::uint16_t link : LinksOf(text)) {
            EXPECT_NE(res::FindHelpPanel(link), nullptr) << panel.panel << " links " << link;
            linked.insert(link);
        }
    }
    // Every topic but the overview is reachable by a link as well as from the index.
    for (const res::HelpPanel& panel : res::HelpPanels()) {
        if (panel.panel != 2100 && panel.panel != 2920 && panel.panel < 3000) {
            EXPECT_TRUE(linked.count(panel.panel)) << "no link leads to " << panel.panel;
        }
    }

    // The pages a user needs, with the words they look for.
    const struct {
        std::uint16_t panel;
        const char* words;
    } needed[] = {
        {2950, "Ctrl+O"},        {2950, "Page Down"},  {2950, "Ctrl+D"},         {2225, "Page Up"},
        {2235, "PNG"},           {2235, "JPEG"},       {2235, "quality 90"},     {2480, "lumy.ini"},
        {2490, "lumy-convert"},  {2490, "--dither"},   {2571, "[[2566]]"}, {2226, "first"},
        {2950, "Esc"},           {2390, "Esc"},        {2560, "Esc"},            {2490, "-j N"},
    };
    for (const auto& n : needed) {
        const res::HelpPanel* panel = res::FindHelpPanel(n.panel);
        ASSERT_NE(panel, nullptr) << n.panel;
        EXPECT_NE(std::string(panel->text).find(n.words), std::string::npos) << n.panel << ": " << n.words;
    }
    // Every key of the menu is named on the Keys page.
    const std::string keys = res::FindHelpPanel(2950)->text;
    for (const res::MenuEntry& entry : res::MainMenu()) {
        const std::string text = entry.text;
        const std::size_t tab = text.find('\t');
        if (tab != std::string::npos) {
            EXPECT_NE(keys.find(text.substr(tab + 1)), std::string::npos) << text;
        }
    }
    // The comparison shows the source and one picture per algorithm, each panel existing.
    std::set<std::string> files;
    for (const res::HelpPicture& picture : res::HelpPictures()) {
        EXPECT_NE(res::FindHelpPanel(picture.panel), nullptr) << picture.file;
        files.insert(picture.file);
    }
    EXPECT_EQ(files, (std::set<std::string>{"source.bmp", "dither-0.bmp", "dither-1.bmp", "dither-2.bmp",
                                            "dither-3.bmp", "dither-4.bmp", "dither-5.bmp"}));
}

TEST(Resources, DialogTemplates)
{
    for (std::uint16_t id : {120, 170, 300, 320, 502})
        ASSERT_NE(res::FindDialog(id), nullptr) << id;
    EXPECT_EQ(res::FindDialog(121), nullptr);

    const res::DialogTemplate& product = *res::FindDialog(502);
    EXPECT_STREQ(product.title, "Product information");
    EXPECT_EQ(product.x, 70);
    EXPECT_EQ(product.cx, 261);
    EXPECT_STREQ(product.controls[0].text, "Lumy 1.7 for OS/2 - 32 bit");
    EXPECT_STREQ(product.controls[1].text, "February 1994");
    EXPECT_EQ(product.controls.back().id, 1);
    EXPECT_EQ(product.controls.back().kind, res::ControlKind::DefaultPushButton);

    const res::DialogTemplate& print = *res::FindDialog(120);
    EXPECT_EQ(print.cx, 231);
    EXPECT_EQ(print.cy, 156);

    auto find = [](const res::DialogTemplate& d, std::uint16_t id) -> const res::DialogControl* {
        for (const res::DialogControl& c : d.controls)
            if (c.id == id)
                return &c;
        return nullptr;
    };
    // Controls that start disabled.
    for (std::uint16_t id : {307, 308, 309, 310})
        EXPECT_TRUE(find(*res::FindDialog(300), id)->flags & res::CTL_DISABLED) << id;
    for (std::uint16_t id : {330, 331, 332, 333, 334})
        EXPECT_TRUE(find(*res::FindDialog(320), id)->flags & res::CTL_DISABLED) << id;
    EXPECT_TRUE(find(*res::FindDialog(320), 321)->flags & res::CTL_READONLY);
    for (std::uint16_t id = 171; id <= 176; ++id)
        EXPECT_STREQ(find(*res::FindDialog(170), id)->text, "") << id;
    EXPECT_EQ(find(*res::FindDialog(170), 215)->kind, res::ControlKind::DefaultPushButton);
    EXPECT_STREQ(find(print, 126)->text, "Center Horizontally");
    EXPECT_EQ(find(print, 126)->x, 108);
    EXPECT_EQ(find(print, 126)->y, 57);
}

// A key-only command sharing a menu item's id would run that item instead
// (folder paging once collided with Save As PNG this way).
TEST(Resources, KeyOnlyCommandsHaveIdsNoMenuItemUses)
{
    std::set<std::uint16_t> menuIds;
    for (const res::MenuEntry& entry : res::MainMenu())
        if (entry.kind == res::MenuKind::Item)
            menuIds.insert(entry.id);
    for (const res::Accelerator& key : res::Accelerators()) {
        const bool isMenuItem = menuIds.count(key.command) != 0;
        const bool isKeyOnly = key.command == res::CMD_NEXT_PICTURE || key.command == res::CMD_PREVIOUS_PICTURE ||
                               key.command == res::CMD_CANCEL_DITHER;
        EXPECT_NE(isMenuItem, isKeyOnly) << "key command " << key.command;
    }
}

}  // namespace
