// The Print dialog: units, conversions and enable rules, through the Print command.
#include "app/file_open.h"
#include "output/print.h"
#include "resources/ids.h"
#include "tests/output_fixtures.h"

namespace {

using headless::DialogAction;

// Each test starts with a 4 x 2 24-bit image loaded, which the Print command needs before it opens
// the dialog.
class PrintDialogTest : public test::OutputTest {
protected:
    void SetUp() override
    {
        test::OutputTest::SetUp();
        LoadRecord(4, 2, 24, test::PatternRows(4, 2, 24, 0), {});
    }

    // Runs the dialog with these actions; its result.
    std::uint32_t Run(std::vector<DialogAction> actions)
    {
        // The script must be queued before DialogBox runs the dialog; the result is 1 for OK and 0
        // for Cancel, as the tests below expect.
        hl().dialogScripts.push_back({DLG_PRINT, std::move(actions)});
        return pf::DialogBox(client, DLG_PRINT, PrintDialogProc);
    }
    // Reads the controls as they stood when the last dialog closed; at() throws for an id that
    // dialog lacked.
    const headless::ControlState& Item(std::uint16_t id) { return hl().lastDialog.controls.at(id); }
    // Width, height, left margin, top margin, in the order the Texts below list them.
    std::vector<std::string> Lengths()
    {
        return {Item(IDC_PRINT_WIDTH).text, Item(IDC_PRINT_HEIGHT).text, Item(IDC_PRINT_LEFT_MARGIN).text,
                Item(IDC_PRINT_TOP_MARGIN).text};
    }
    static DialogAction Click(std::uint16_t id) { return {DialogAction::Click, id, {}}; }
    static DialogAction Type(std::uint16_t id, std::string text)
    {
        return {DialogAction::SetText, id, std::move(text)};
    }
};

using Texts = std::vector<std::string>;

TEST_F(PrintDialogTest, OpensInInchesWithTheInitialOptions)
{
    EXPECT_EQ(Run({Click(pf::DID_CANCEL)}), 0u);
    // Inches show two decimals and centimetres one: 19.0 cm / 2.54 = 7.48 in and 14.0 cm / 2.54 =
    // 5.51 in.
    EXPECT_EQ(Lengths(), (Texts{"7.48", "5.51", "0.00", "0.00"}));
    EXPECT_TRUE(Item(IDC_PRINT_UNIT_IN).checked);
    EXPECT_FALSE(Item(IDC_PRINT_UNIT_CM).checked);
    EXPECT_TRUE(Item(IDC_PRINT_KEEP_ASPECT).checked);
    EXPECT_TRUE(Item(IDC_PRINT_USE_PRINTER_RESOLUTION).checked);
    EXPECT_FALSE(Item(IDC_PRINT_CENTER_HORIZONTALLY).checked);
    EXPECT_FALSE(Item(IDC_PRINT_CENTER_VERTICALLY).checked);
    // One pixel per pel: no size to set.
    EXPECT_FALSE(Item(IDC_PRINT_WIDTH).enabled);
    EXPECT_FALSE(Item(IDC_PRINT_HEIGHT).enabled);
    EXPECT_FALSE(Item(IDC_PRINT_KEEP_ASPECT).enabled);
    EXPECT_TRUE(Item(IDC_PRINT_LEFT_MARGIN).enabled);
    EXPECT_TRUE(Item(IDC_PRINT_TOP_MARGIN).enabled);
}

TEST_F(PrintDialogTest, UnitSwitchShowsTheStoredValues)
{
    Run({Click(IDC_PRINT_UNIT_CM)});
    EXPECT_EQ(Lengths(), (Texts{"19.0", "14.0", "0.0", "0.0"}));
    EXPECT_TRUE(Item(IDC_PRINT_UNIT_CM).checked);
    EXPECT_FALSE(Item(IDC_PRINT_UNIT_IN).checked);

    // What was typed is replaced by the stored value, in the other unit or the same one.
    Run({Click(IDC_PRINT_USE_PRINTER_RESOLUTION), Type(IDC_PRINT_WIDTH, "3"), Type(IDC_PRINT_TOP_MARGIN, "9"),
         Click(IDC_PRINT_UNIT_IN)});
    EXPECT_EQ(Lengths(), (Texts{"7.48", "5.51", "0.00", "0.00"}));
    // Clicking the unit already selected also throws away what was typed.
    Run({Click(IDC_PRINT_USE_PRINTER_RESOLUTION), Type(IDC_PRINT_WIDTH, "3"), Click(IDC_PRINT_UNIT_CM),
         Type(IDC_PRINT_HEIGHT, "8"), Click(IDC_PRINT_UNIT_CM)});
    EXPECT_EQ(Lengths(), (Texts{"19.0", "14.0", "0.0", "0.0"}));
}

TEST_F(PrintDialogTest, OkStoresCentimetres)
{
    EXPECT_EQ(Run({Click(IDC_PRINT_USE_PRINTER_RESOLUTION), Type(IDC_PRINT_WIDTH, "10"), Click(pf::DID_OK)}), 1u);
    // 10 typed in inches is stored as 10 × 2.54 = 25.4 cm, while the chosen unit stays inches.
    EXPECT_FLOAT_EQ(viewerOptions.printWidth, 25.4f);
    EXPECT_FLOAT_EQ(viewerOptions.printHeight, static_cast<float>(5.51f * 2.54));  // the shown text read back
    EXPECT_EQ(viewerOptions.printUsePrinterResolution, 0);
    EXPECT_EQ(viewerOptions.printUnit, IDC_PRINT_UNIT_IN);

    // The next opening in centimetres shows 25.4.
    viewerOptions.printUnit = IDC_PRINT_UNIT_CM;
    Run({});
    EXPECT_EQ(Item(IDC_PRINT_WIDTH).text, "25.4");
    EXPECT_TRUE(Item(IDC_PRINT_UNIT_CM).checked);
}

TEST_F(PrintDialogTest, OkReadsLeadingNumbersAndStoresChecksAndUnit)
{
    struct Case {
        const char* typed;
        float stored;
    } cases[] = {{"12.5cm", 12.5f}, {"abc", 0.0f},
                 {"", 0.0f},        {"-3", -3.0f},
                 {" 2e1", 20.0f},   {"1234567890123456789012", 1234567890123456789.0f}};  // 19 characters are read
    // The top margin takes the text's leading number: a trailing "cm" is ignored, no number gives
    // 0, a leading space is skipped and an exponent is read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Options are reset each case so every run starts from inches and the initial checks.
        viewerOptions = ViewerOptions{};
        EXPECT_EQ(Run({Click(IDC_PRINT_UNIT_CM), Click(IDC_PRINT_CENTER_HORIZONTALLY), Click(IDC_PRINT_KEEP_ASPECT),
                       Type(IDC_PRINT_TOP_MARGIN, c.typed), Click(pf::DID_OK)}),
                  1u);
        EXPECT_FLOAT_EQ(viewerOptions.printTopMargin, c.stored);
        // The width is the shown 19.0 read back, so it stays exactly 19 cm.
        EXPECT_FLOAT_EQ(viewerOptions.printWidth, 19.0f);
        EXPECT_EQ(viewerOptions.printUnit, IDC_PRINT_UNIT_CM);
        EXPECT_EQ(viewerOptions.printCenterHorizontally, 1);
        EXPECT_EQ(viewerOptions.printCenterVertically, 0);
        EXPECT_EQ(viewerOptions.printKeepAspect, 1);  // disabled, so the click did nothing
        EXPECT_EQ(viewerOptions.printUsePrinterResolution, 1);
    }
}

TEST_F(PrintDialogTest, NumbersKeepTheirPointUnderADecimalCommaLocale)
{
    // Sets a decimal-comma locale for this test; active() is false when none could be set up.
    const test::DecimalCommaLocale comma;
    if (!comma.active())
        GTEST_SKIP() << "no decimal-comma locale and no localedef to make one";
    Run({});
    EXPECT_EQ(Lengths(), (Texts{"7.48", "5.51", "0.00", "0.00"}));
    Run({Click(IDC_PRINT_UNIT_CM)});
    EXPECT_EQ(Lengths(), (Texts{"19.0", "14.0", "0.0", "0.0"}));

    // A point or a comma typed for the decimal point: the same length.
    for (const char* typed : {"2.5", "2,5"}) {
        SCOPED_TRACE(typed);
        // Reset each pass so the second spelling starts from the same stored options as the first.
        viewerOptions = ViewerOptions{};
        EXPECT_EQ(Run({Click(IDC_PRINT_USE_PRINTER_RESOLUTION), Type(IDC_PRINT_WIDTH, typed),
                       Type(IDC_PRINT_LEFT_MARGIN, typed), Click(pf::DID_OK)}),
                  1u);
        EXPECT_FLOAT_EQ(viewerOptions.printWidth, static_cast<float>(2.5f * 2.54));
        EXPECT_FLOAT_EQ(viewerOptions.printLeftMargin, static_cast<float>(2.5f * 2.54));
        // The height was shown as 5.51 and read back as such.
        EXPECT_FLOAT_EQ(viewerOptions.printHeight, static_cast<float>(5.51f * 2.54));
    }
}

TEST_F(PrintDialogTest, CancelKeepsEveryOptionAlsoAfterAUnitSwitch)
{
    // Serialising before and after compares every option at once, so anything the dialog stored on
    // Cancel would show.
    const OptionsBlock before = SerializeOptions(viewerOptions);
    EXPECT_EQ(Run({Click(IDC_PRINT_UNIT_CM), Click(IDC_PRINT_CENTER_VERTICALLY), Type(IDC_PRINT_LEFT_MARGIN, "4"),
                   Click(pf::DID_CANCEL)}),
              0u);
    EXPECT_EQ(SerializeOptions(viewerOptions), before);
    Run({});
    // The centimetre click was not kept either: the next opening is in inches again.
    EXPECT_TRUE(Item(IDC_PRINT_UNIT_IN).checked);
}

TEST_F(PrintDialogTest, EnableRulesFollowTheCheckBoxes)
{
    // Each centring check disables its margin; unchecking the printer resolution enables the size
    // fields and keep-aspect.
    Run({Click(IDC_PRINT_CENTER_HORIZONTALLY), Click(IDC_PRINT_CENTER_VERTICALLY),
         Click(IDC_PRINT_USE_PRINTER_RESOLUTION)});
    EXPECT_FALSE(Item(IDC_PRINT_LEFT_MARGIN).enabled);
    EXPECT_FALSE(Item(IDC_PRINT_TOP_MARGIN).enabled);
    EXPECT_TRUE(Item(IDC_PRINT_WIDTH).enabled);
    EXPECT_TRUE(Item(IDC_PRINT_HEIGHT).enabled);
    EXPECT_TRUE(Item(IDC_PRINT_KEEP_ASPECT).enabled);

    // Two clicks restore the unchecked state and re-enable the left margin.
    Run({Click(IDC_PRINT_CENTER_HORIZONTALLY), Click(IDC_PRINT_CENTER_HORIZONTALLY)});
    EXPECT_TRUE(Item(IDC_PRINT_LEFT_MARGIN).enabled);

    // Stored check states open the dialog with the rules applied.
    viewerOptions.printCenterVertically = 1;
    viewerOptions.printUsePrinterResolution = 0x10000;  // only the low 16 bits count
    Run({});
    // 0x10000 has zero low 16 bits, so the box opens unchecked and the width field enabled.
    EXPECT_FALSE(Item(IDC_PRINT_USE_PRINTER_RESOLUTION).checked);
    EXPECT_TRUE(Item(IDC_PRINT_WIDTH).enabled);
    EXPECT_FALSE(Item(IDC_PRINT_TOP_MARGIN).enabled);
}

TEST_F(PrintDialogTest, PrintCommandRunsTheDialogOnlyWithAnImage)
{
    // With the loaded image the command runs the dialog once, its script clicking OK.
    hl().dialogScripts.push_back({DLG_PRINT, {Click(pf::DID_OK)}});
    Command(IDM_PRINT);
    EXPECT_EQ(hl().dialogsRun, std::vector<std::uint16_t>{DLG_PRINT});

    // Finishing a load with 0 leaves no image, so the second Print must not open the dialog and
    // only the first run stays recorded.
    FinishLoad(client, 0);  // a failed load: no image
    hl().messageBoxes.clear();
    Command(IDM_PRINT);
    EXPECT_EQ(hl().dialogsRun.size(), 1u);
}

}  // namespace
