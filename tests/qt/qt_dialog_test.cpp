// Dialogs built from the templates, driven by their procedures; message
// boxes and their results; the help window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <vector>

#include "platform/platform.h"
#include "platform/qt/qt_platform.h"
#include "resources/ids.h"
#include "resources/resources.h"
#include "tests/qt/qt_fixtures.h"

namespace {

// Gives the widget's class name for failure messages, or "none" when no item has the id.
const char* KindName(QWidget* w)
{
    return w ? w->metaObject()->className() : "none";
}

// Maps a template control kind to the Qt widget class it must be built as; qobject_cast of a null
// widget is null, so a missing item counts as the wrong kind.
bool IsKind(res::ControlKind kind, QWidget* w)
{
    switch (kind) {
    case res::ControlKind::GroupBox:
        // Text, centred text and bitmap are all labels, and both push-button kinds are
        // QPushButton; default-ness is checked separately in InspectingProc.
        return qobject_cast<QGroupBox*>(w);
    case res::ControlKind::Text:
    case res::ControlKind::CenteredText:
    case res::ControlKind::Bitmap:
        return qobject_cast<QLabel*>(w);
    case res::ControlKind::EntryField:
        return qobject_cast<QLineEdit*>(w);
    case res::ControlKind::AutoCheckBox:
        return qobject_cast<QCheckBox*>(w);
    case res::ControlKind::AutoRadioButton:
        return qobject_cast<QRadioButton*>(w);
    case res::ControlKind::PushButton:
    case res::ControlKind::DefaultPushButton:
        return qobject_cast<QPushButton*>(w);
    }
    // Reached only for a kind value outside the listed enumerators.
    return false;
}

// What a dialog looked like when its procedure got WM_INITDLG.
struct Inspection {
    // The template to compare against, set before DialogBox because the procedure receives only
    // the window and message parameters.
    std::uint16_t dialogId = 0;
    // Gathered inside the procedure and reported by the test once the modal loop has returned, so
    // one dialog can report several mismatches.
    std::vector<std::string> problems;
    // Stays false unless WM_INITDLG arrived, so a dialog whose procedure never ran fails.
    bool inited = false;
};
// Global so the plain function pointer InspectingProc can reach it.
Inspection inspection;

pf::Param InspectingProc(pf::Window dialog, pf::Message msg, pf::Param mp1, pf::Param mp2)
{
    if (msg != pf::WM_INITDLG)
        return pf::DefDialogProc(dialog, msg, mp1, mp2);
    inspection.inited = true;
    // The first message is inspected and answered; every later one goes to the default procedure
    // above.
    const res::DialogTemplate* t = res::FindDialog(inspection.dialogId);
    QWidget* window = QtWindowWidget(dialog);
    if (window->windowTitle() != QString(t->title))
        inspection.problems.push_back("title " + window->windowTitle().toStdString());
    for (const res::DialogControl& c : t->controls) {
        // Controls without an id cannot be looked up, so only the numbered ones are checked.
        if (c.id == res::NO_ID)
            continue;
        QWidget* item = QtDialogItem(dialog, c.id);
        // At most one of kind, enabled state and position is recorded per control, in that order;
        // a control is wrong when its enabled state equals its disabled flag, or when its geometry
        // does not lie wholly within the dialog's own rectangle.
        if (!IsKind(c.kind, item))
            inspection.problems.push_back(std::to_string(c.id) + " is " + KindName(item));
        else if (item->isEnabled() == bool(c.flags & res::CTL_DISABLED))
            inspection.problems.push_back(std::to_string(c.id) + " enabled state");
        else if (!window->rect().contains(item->geometry()))
            inspection.problems.push_back(std::to_string(c.id) + " outside the dialog");
        // Checked regardless of the chain above: only a DefaultPushButton control may be the
        // default button, and non-buttons fail the cast and are skipped.
        if (auto* button = qobject_cast<QPushButton*>(item);
            button && button->isDefault() != (c.kind == res::ControlKind::DefaultPushButton))
            inspection.problems.push_back(std::to_string(c.id) + " default");
    }
    // Leave with the template's first push button, as a user would.
    pf::DismissDialog(dialog, 77);
    return 0;
}

TEST(QtDialogs, EveryTemplateBuildsItsControlsById)
{
    qtest::App();
    for (std::uint16_t id : {DLG_PRINT, DLG_IMAGE_INFO, DLG_DITHER, DLG_RESIZE, DLG_PRODUCT_INFO}) {
        inspection = Inspection{id, {}, false};
        // DialogBox returns the value given to DismissDialog, here 77 from InspectingProc.
        EXPECT_EQ(pf::DialogBox(0, id, InspectingProc), 77u) << id;
        EXPECT_TRUE(inspection.inited) << id;
        for (const std::string& problem : inspection.problems)
            ADD_FAILURE() << "dialog " << id << ": " << problem;
    }
    EXPECT_EQ(pf::DialogBox(0, 4711, InspectingProc), 0u);  // no such template
}

// A procedure in the style of the program's own: fills the fields at
// init, enables the entry field when its radio button is clicked, reads the
// text at OK.
std::vector<std::string> heard;
std::string readAtOk;

// Records each message it sees in heard, so the test can check both the order and the notification
// codes.
pf::Param ResizeLikeProc(pf::Window dialog, pf::Message msg, pf::Param mp1, pf::Param mp2)
{
    switch (msg) {
    case pf::WM_INITDLG:
        heard.push_back("init");
        pf::SetDialogItemText(dialog, IDC_RESIZE_CURRENT_WIDTH, "640");
        pf::SetDialogItemChecked(dialog, IDC_RESIZE_640_480, true);
        pf::SetDialogFocus(dialog, IDC_RESIZE_640_480);
        return 0;
    case pf::WM_CONTROL:
        // The low word of mp1 is the control id and the high word its notification code.
        heard.push_back("control " + std::to_string(pf::LowWord(mp1)) + "/" + std::to_string(pf::HighWord(mp1)));
        // The percent field follows the factor radio button's checked state; it is only
        // re-evaluated on a click of that button.
        if (pf::LowWord(mp1) == IDC_RESIZE_FACTOR && pf::HighWord(mp1) == pf::BN_CLICKED)
            pf::EnableDialogItem(dialog, IDC_RESIZE_FACTOR_PERCENT,
                                 pf::QueryDialogItemChecked(dialog, IDC_RESIZE_FACTOR));
        return 0;
    case pf::WM_COMMAND:
        heard.push_back("command " + std::to_string(pf::LowWord(mp1)));
        if (pf::LowWord(mp1) == pf::DID_OK) {
            // Joins the factor text (at most 5 characters), the width text (at most 10) and the id
            // of whichever of the two radio buttons is checked.
            readAtOk =
                pf::QueryDialogItemText(dialog, IDC_RESIZE_FACTOR_PERCENT, 5) + "|" +
                pf::QueryDialogItemText(dialog, IDC_RESIZE_CURRENT_WIDTH, 10) + "|" +
                (pf::QueryDialogItemChecked(dialog, IDC_RESIZE_640_480) ? std::to_string(IDC_RESIZE_640_480) : "") +
                (pf::QueryDialogItemChecked(dialog, IDC_RESIZE_FACTOR) ? std::to_string(IDC_RESIZE_FACTOR) : "");
            // Dismissing with 1 is what DialogBox returns to the test.
            pf::DismissDialog(dialog, 1);
            return 0;
        }
        return pf::DefDialogProc(dialog, msg, mp1, mp2);
    default:
        return pf::DefDialogProc(dialog, msg, mp1, mp2);
    }
}

TEST(QtDialogs, ProcedureDrivenFromInitThroughControlsToOk)
{
    qtest::App();
    heard.clear();
    readAtOk.clear();
    // Runs once the dialog is shown modal; QtRunningDialog gives the handle of the dialog in
    // progress, which must be the widget that opened.
    qtest::WhenModalShows([](QWidget* modal) {
        const pf::Window dialog = QtRunningDialog();
        ASSERT_EQ(QtWindowWidget(dialog), modal);
        auto* factor = qobject_cast<QLineEdit*>(QtDialogItem(dialog, IDC_RESIZE_FACTOR_PERCENT));
        auto* current = qobject_cast<QLineEdit*>(QtDialogItem(dialog, IDC_RESIZE_CURRENT_WIDTH));
        // At start the percent field is disabled, while the width field holds the init text and
        // cannot be edited.
        EXPECT_FALSE(factor->isEnabled());
        EXPECT_EQ(current->text(), QString("640"));
        EXPECT_TRUE(current->isReadOnly());
        // The click at (5,5) lands on the factor radio button and reaches ResizeLikeProc as
        // WM_CONTROL, which enables the percent field.
        QTest::mouseClick(QtDialogItem(dialog, IDC_RESIZE_FACTOR), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(factor->isEnabled());
        QTest::keyClicks(factor, "150");
        // Clicking OK sends WM_COMMAND with DID_OK, where the procedure reads the fields and
        // dismisses.
        qobject_cast<QPushButton*>(QtDialogItem(dialog, pf::DID_OK))->click();
    });
    EXPECT_EQ(pf::DialogBox(0, DLG_RESIZE, ResizeLikeProc), 1u);
    EXPECT_EQ(readAtOk, "150|640|329");  // the radio group let 323 go when 329 was clicked
    // Six entries at least: init, the click, one change per character of "150", and the OK
    // command.
    ASSERT_GE(heard.size(), 6u);
    EXPECT_EQ(heard.front(), "init");
    EXPECT_EQ(heard[1], "control 329/1");
    EXPECT_EQ(heard[2], "control 333/4");  // every typed character is a change
    EXPECT_EQ(heard.back(), "command 1");
    // Once DialogBox has returned, no dialog is running any more.
    EXPECT_EQ(QtRunningDialog(), 0u);
}

TEST(QtDialogs, EscapeIsCancelAndTheDefaultProcedureEndsWithTheButton)
{
    qtest::App();
    qtest::WhenModalShows([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    // With no procedure, Escape ends the dialog as DID_CANCEL and an OK click ends it with 1.
    EXPECT_EQ(pf::DialogBox(0, DLG_DITHER, nullptr), pf::DID_CANCEL);

    qtest::WhenModalShows(
        [](QWidget*) { qobject_cast<QPushButton*>(QtDialogItem(QtRunningDialog(), IDC_OK))->click(); });
    EXPECT_EQ(pf::DialogBox(0, DLG_PRODUCT_INFO, nullptr), 1u);
}

TEST(QtDialogs, RadioGroupsAreSeparateAndCheckCanBeCleared)
{
    qtest::App();
    // Static because the lambda below must be captureless to convert to a dialog procedure
    // pointer, so it cannot capture a local.
    static bool ok = false;
    ok = false;
    pf::DialogBox(0, DLG_DITHER, [](pf::Window dialog, pf::Message msg, pf::Param mp1, pf::Param mp2) -> pf::Param {
        if (msg != pf::WM_INITDLG)
            return pf::DefDialogProc(dialog, msg, mp1, mp2);
        // The algorithm and destination groups each keep their own choice.
        pf::SetDialogItemChecked(dialog, IDC_DITHER_FLOYD_STEINBERG, true);
        pf::SetDialogItemChecked(dialog, IDC_DITHER_TO_SCREEN, true);
        // Both buttons checked at once proves the two radio buttons belong to different groups.
        const bool both = pf::QueryDialogItemChecked(dialog, IDC_DITHER_FLOYD_STEINBERG) &&
                          pf::QueryDialogItemChecked(dialog, IDC_DITHER_TO_SCREEN);
        // Unchecking one must leave the other group's choice untouched.
        pf::SetDialogItemChecked(dialog, IDC_DITHER_FLOYD_STEINBERG, false);
        ok = both && !pf::QueryDialogItemChecked(dialog, IDC_DITHER_FLOYD_STEINBERG) &&
             pf::QueryDialogItemChecked(dialog, IDC_DITHER_TO_SCREEN);
        pf::DismissDialog(dialog, 2);
        return 0;
    });
    EXPECT_TRUE(ok);
}

TEST(QtMessageBoxes, ButtonsMapToResults)
{
    EXPECT_EQ(QtMessageBoxResult(QMessageBox::Ok), pf::MBID_OK);
    EXPECT_EQ(QtMessageBoxResult(QMessageBox::Cancel), pf::MBID_CANCEL);
    EXPECT_EQ(QtMessageBoxResult(QMessageBox::Yes), pf::MBID_YES);
    EXPECT_EQ(QtMessageBoxResult(QMessageBox::No), pf::MBID_NO);
    // A button outside the four mapped ones comes back as MBID_ERROR.
    EXPECT_EQ(QtMessageBoxResult(QMessageBox::Abort), pf::MBID_ERROR);
}

TEST(QtMessageBoxes, ShownWithIconButtonsAndTheAnswer)
{
    qtest::App();
    const struct {
        std::uint32_t style;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton press;
        std::uint32_t result;
    } cases[] = {
        {pf::MB_YESNO | pf::MB_ICONQUESTION, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
         pf::MBID_NO},
        {pf::MB_YESNO | pf::MB_ICONQUESTION, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::Yes, pf::MBID_YES},
        {pf::MB_OK | pf::MB_ICONEXCLAMATION, QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok, pf::MBID_OK},
        {pf::MB_ERROR, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok, pf::MBID_OK},
    };
    for (const auto& c : cases) {
        // Reset on each case so values seen for one box cannot satisfy the next case's checks.
        QMessageBox::Icon icon{};
        QMessageBox::StandardButtons buttons{};
        QString text, title;
        qtest::WhenModalShows([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            icon = box->icon();
            buttons = box->standardButtons();
            text = box->text();
            title = box->windowTitle();
            box->button(c.press)->click();
        });
        // The style picks the icon and buttons; the pressed button comes back through the same
        // mapping as QtMessageBoxResult.
        EXPECT_EQ(pf::MessageBox(0, "The file already exists.", "CAT.GIF", ID_MESSAGE_BOX, c.style), c.result);
        EXPECT_EQ(icon, c.icon);
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(text, QString("The file already exists."));
        EXPECT_EQ(title, QString("CAT.GIF"));
    }
}

TEST(QtFileDialog, PatternsBecomeFilters)
{
    // A pattern becomes a filter named by itself, followed by All files; an empty string or a
    // plain file name gives All files alone.
    EXPECT_EQ(QtFileDialogFilter("*.BMP"), QString("*.BMP (*.BMP);;All files (*)"));
    // Two patterns for one format: the dialog shows files that match either.
    EXPECT_EQ(QtFileDialogFilter("*.jpg *.jpeg"), QString("*.jpg *.jpeg (*.jpg *.jpeg);;All files (*)"));
    EXPECT_EQ(QtFileDialogFilter("*.png"), QString("*.png (*.png);;All files (*)"));
    EXPECT_EQ(QtFileDialogFilter(""), QString("All files (*)"));
    EXPECT_EQ(QtFileDialogFilter("cat.gif"), QString("All files (*)"));
}

TEST(QtHelp, RequestsOpenTheirPanels)
{
    qtest::App();
    pf::HelpInit init{HELP_TABLE_MAIN, "Lumy Help", "lumy.hlp"};
    // Starts at 1 so the expectation below proves CreateHelpInstance wrote 0.
    std::uint32_t rc = 1;
    const pf::Window help = pf::CreateHelpInstance(init, &rc);
    ASSERT_NE(help, 0u);
    EXPECT_EQ(rc, 0u);
    EXPECT_EQ(QtWindowWidget(help)->windowTitle(), QString("Lumy Help"));
    for (std::uint16_t panel : {std::uint16_t{2100}, HELP_PANEL_INDEX, HELP_PANEL_USING_HELP}) {
        // Each accepted panel becomes the one QtHelpPanelShown reports.
        EXPECT_TRUE(pf::ShowHelpPanel(help, panel));
        EXPECT_EQ(QtHelpPanelShown(help), panel);
    }
    // An unknown panel is refused and an unknown help table gives no window.
    EXPECT_FALSE(pf::ShowHelpPanel(help, 0x0999));  // nothing to show
    EXPECT_EQ(pf::CreateHelpInstance({4711, "x", "y"}, &rc), 0u);
    QtWindowWidget(help)->close();
    delete QtWindowWidget(help);
}

}  // namespace
