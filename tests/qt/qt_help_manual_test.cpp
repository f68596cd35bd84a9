// The manual in the Qt help window: the texts' paragraphs, lists and links,
// the dithering pictures, the index, and help from the dialogs' Help button
// and F1 on the field that has the focus.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

#include "platform/platform.h"
#include "platform/qt/qt_platform.h"
#include "resources/ids.h"
#include "resources/resources.h"
#include "tests/qt/qt_fixtures.h"

namespace {

TEST(QtHelpText, ParagraphsListsAndLinks)
{
    qtest::App();
    const struct {
        const char* text;
        QString html;
    } cases[] = {
        {"One line.", "<p>One line.</p>"},
        {"First\nstill first.\n\nSecond.", "<p>First still first.</p><p>Second.</p>"},
        {"Keys:\n- Ctrl+O Open\n- a < b", "<p>Keys:</p><ul><li>Ctrl+O Open</li><li>a &lt; b</li></ul>"},
        {"See [[2220]] and [[2390]].",
         "<p>See <a href=\"panel:2220\">Open</a> and <a href=\"panel:2390\">Dither</a>.</p>"},
        {"- [[2561]]\nAfter.", "<ul><li><a href=\"panel:2561\">Constant Threshold</a></li></ul><p>After.</p>"},
        {"Not a link: [[22]] or [2220].", "<p>Not a link: [[22]] or [2220].</p>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QtHelpTextHtml(c.text), c.html) << c.text;
}

class QtManual : public ::testing::Test {
protected:
    void SetUp() override
    {
        qtest::App();
        frame = pf::CreateMainWindow("Lumy 1.7", pf::DefWindowProc, &client);
        ASSERT_NE(frame, 0u);
        std::uint32_t rc = 1;
        help = pf::CreateHelpInstance({HELP_TABLE_MAIN, "Lumy Help", "lumy.hlp"}, &rc);
        ASSERT_NE(help, 0u);
        // The frame gets the help instance; the last test shows that a dialog under a frame
        // without one has no Help button.
        ASSERT_TRUE(pf::AssociateHelpInstance(help, frame));
    }
    void TearDown() override { pf::DestroyWindow(frame); }  // the help window goes with its frame

    // The first QTextBrowser child of the help window; the tests show a panel first so that it
    // exists.
    QTextBrowser* Browser() { return QtHelpWindow(help)->findChild<QTextBrowser*>(); }

    pf::Window frame = 0;
    pf::Window client = 0;
    pf::Window help = 0;
};

TEST_F(QtManual, TheComparisonShowsEveryAlgorithmsPicture)
{
    ASSERT_TRUE(pf::ShowHelpPanel(help, HELP_PANEL_INDEX));
    QTextBrowser* browser = Browser();
    ASSERT_NE(browser, nullptr);
    // Follow the index's link, as a user would.
    emit browser->anchorClicked(QUrl("panel:2571"));
    EXPECT_EQ(QtHelpPanelShown(help), 2571);
    const QString html = browser->toHtml();
    int shown = 0;
    // Only pictures listed for panel 2571 are checked, and their count must come to 7.
    for (const res::HelpPicture& picture : res::HelpPictures()) {
        if (picture.panel != 2571)
            continue;
        ++shown;
        EXPECT_TRUE(html.contains(QString::fromUtf8(picture.caption))) << picture.file;
        // The picture was made by the build and the viewer found it.
        const QVariant image = browser->document()->resource(QTextDocument::ImageResource, QUrl(picture.file));
        ASSERT_TRUE(image.isValid()) << picture.file;
        // The document may hold the image as a QImage or as a QPixmap, so both forms are taken
        // before the size is compared.
        const QImage loaded = image.value<QImage>().isNull() ? image.value<QPixmap>().toImage() : image.value<QImage>();
        EXPECT_EQ(loaded.size(), QSize(96, 64)) << picture.file;
    }
    EXPECT_EQ(shown, 7);
}

TEST_F(QtManual, TheIndexLinksEveryTopic)
{
    ASSERT_TRUE(pf::ShowHelpPanel(help, HELP_PANEL_INDEX));
    const QString html = Browser()->toHtml();
    for (const res::HelpPanel& panel : res::HelpPanels()) {
        // The index is the one panel it need not link to itself.
        if (panel.panel != HELP_PANEL_INDEX) {
            EXPECT_TRUE(html.contains(QStringLiteral("panel:%1").arg(panel.panel))) << panel.panel;
        }
    }
}

// Runs dialog `dialogId` with the default procedure; `act` runs once it shows.
void RunDialog(pf::Window owner, std::uint16_t dialogId, std::function<void(QWidget*)> act)
{
    // The timer is armed before DialogBox, because DialogBox runs the dialog modally and returns
    // only after it closes; the act runs inside that loop, and WhenModalShows closes the dialog
    // afterwards.
    qtest::WhenModalShows(act);
    pf::DialogBox(owner, dialogId, nullptr);
}

TEST_F(QtManual, DialogHelpExplainsTheFocusedField)
{
    const struct {
        std::uint16_t dialog;
        std::uint16_t field;  // 0: the focus on a push button
        std::uint16_t panel;
    } cases[] = {
        {DLG_RESIZE, IDC_RESIZE_KEEP_ASPECT, 2606},
        {DLG_RESIZE, IDC_RESIZE_640_480, 2602},  // a fixed size
        {DLG_RESIZE, 0, 2600},                   // the dialog itself
        {DLG_DITHER, IDC_DITHER_FLOYD_STEINBERG, 2566},
        {DLG_DITHER, IDC_DITHER_TO_PRINTER, 2569},  // Destination
        {DLG_PRINT, IDC_PRINT_USE_PRINTER_RESOLUTION, 2503},
        {DLG_IMAGE_INFO, 0, 2530},
    };
    for (const auto& c : cases) {
        // The results are written inside the lambda and checked after DialogBox returns, since a
        // failed ASSERT inside the lambda only leaves the lambda.
        bool hadButton = false;
        std::uint16_t byF1 = 0, byButton = 0;
        RunDialog(client, c.dialog, [&](QWidget* dialog) {
            // The Image Information dialog has an OK button of its own id, used when a case has no
            // field.
            const std::uint16_t okButton = c.dialog == DLG_IMAGE_INFO ? IDC_INFO_OK : IDC_OK;
            QWidget* field = QtDialogItem(QtRunningDialog(), c.field ? c.field : okButton);
            ASSERT_NE(field, nullptr);
            field->setFocus();
            // The key goes where the focus is, as a user's key would.
            QTest::keyClick(field, Qt::Key_F1);
            byF1 = QtHelpPanelShown(help);
            // The help window is hidden between F1 and the button, so the button's panel is read
            // after a help window closed by the test.
            QtHelpWindow(help)->hide();
            // The Help button is found by its object name "help".
            auto* button = dialog->findChild<QPushButton*>("help");
            hadButton = button != nullptr;
            if (button) {
                button->click();
                byButton = QtHelpPanelShown(help);
            }
        });
        EXPECT_TRUE(hadButton) << c.dialog;
        EXPECT_EQ(byF1, c.panel) << c.dialog << " " << c.field;
        EXPECT_EQ(byButton, c.panel) << c.dialog << " " << c.field;
    }
}

TEST_F(QtManual, TheHelpButtonKeepsClearOfTheTemplatesButtons)
{
    for (std::uint16_t id : {DLG_PRINT, DLG_IMAGE_INFO, DLG_DITHER, DLG_RESIZE}) {
        RunDialog(client, id, [&](QWidget* dialog) {
            auto* help = dialog->findChild<QPushButton*>("help");
            ASSERT_NE(help, nullptr) << id;
            // The button must lie wholly inside the dialog and overlap no other push button.
            EXPECT_TRUE(dialog->rect().contains(help->geometry())) << id;
            for (QPushButton* other : dialog->findChildren<QPushButton*>()) {
                if (other != help) {
                    EXPECT_FALSE(other->geometry().intersects(help->geometry())) << id;
                }
            }
        });
    }
}

TEST_F(QtManual, NoHelpButtonWithoutHelpForTheDialog)
{
    // The flags start true, so the test fails if the dialog never shows and the lambda never runs.
    bool productHasButton = true;
    RunDialog(client, DLG_PRODUCT_INFO,
              [&](QWidget* dialog) { productHasButton = dialog->findChild<QPushButton*>("help"); });
    EXPECT_FALSE(productHasButton);

    // A frame without a help instance: no button either.
    pf::Window otherClient = 0;
    // This second frame is never associated with the help instance.
    const pf::Window other = pf::CreateMainWindow("Lumy 1.7", pf::DefWindowProc, &otherClient);
    bool hasButton = true;
    RunDialog(otherClient, DLG_RESIZE, [&](QWidget* dialog) { hasButton = dialog->findChild<QPushButton*>("help"); });
    EXPECT_FALSE(hasButton);
    // Destroyed here because TearDown destroys only the fixture's frame.
    pf::DestroyWindow(other);
}

}  // namespace
