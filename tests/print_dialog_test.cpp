// The Print dialog: units, conversions and enable rules, through the Print command.
#include "output/print.h"
#include "tests/output_fixtures.h"

namespace {

using headless::DialogAction;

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
        hl().dialogScripts.push_back({PRINT_DIALOG_ID, std::move(actions)});
        return pf::DialogBox(client, PRINT_DIALOG_ID, PrintDialogProc);
    }
    const headless::ControlState& Item(std::uint16_t id) { return hl().lastDialog.controls.at(id); }
    std::vector<std::string> Lengths()
    {
        return {Item(PRINT_WIDTH_ID).text, Item(PRINT_HEIGHT_ID).text, Item(PRINT_LEFT_MARGIN_ID).text,
                Item(PRINT_TOP_MARGIN_ID).text};
    }
    static DialogAction Click(std::uint16_t id) { return {DialogAction::Click, id, {}}; }
    static DialogAction Type(std::uint16_t id, std::string text) { return {DialogAction::SetText, id, std::move(text)}; }
};

using Texts = std::vector<std::string>;

TEST_F(PrintDialogTest, OpensInInchesWithTheInitialOptions)
{
    EXPECT_EQ(Run({Click(pf::DID_CANCEL)}), 0u);
    EXPECT_EQ(Lengths(), (Texts{"7.48", "5.51", "0.00", "0.00"}));
    EXPECT_TRUE(Item(PRINT_UNIT_IN_ID).checked);
    EXPECT_FALSE(Item(PRINT_UNIT_CM_ID).checked);
    EXPECT_TRUE(Item(PRINT_KEEP_ASPECT_ID).checked);
    EXPECT_TRUE(Item(PRINT_USE_PRINTER_RESOLUTION_ID).checked);
    EXPECT_FALSE(Item(PRINT_CENTER_HORIZONTALLY_ID).checked);
    EXPECT_FALSE(Item(PRINT_CENTER_VERTICALLY_ID).checked);
    // One pixel per pel: no size to set.
    EXPECT_FALSE(Item(PRINT_WIDTH_ID).enabled);
    EXPECT_FALSE(Item(PRINT_HEIGHT_ID).enabled);
    EXPECT_FALSE(Item(PRINT_KEEP_ASPECT_ID).enabled);
    EXPECT_TRUE(Item(PRINT_LEFT_MARGIN_ID).enabled);
    EXPECT_TRUE(Item(PRINT_TOP_MARGIN_ID).enabled);
}

TEST_F(PrintDialogTest, UnitSwitchShowsTheStoredValues)
{
    Run({Click(PRINT_UNIT_CM_ID)});
    EXPECT_EQ(Lengths(), (Texts{"19.0", "14.0", "0.0", "0.0"}));
    EXPECT_TRUE(Item(PRINT_UNIT_CM_ID).checked);
    EXPECT_FALSE(Item(PRINT_UNIT_IN_ID).checked);

    // What was typed is replaced by the stored value, in the other unit or the same one.
    Run({Click(PRINT_USE_PRINTER_RESOLUTION_ID), Type(PRINT_WIDTH_ID, "3"), Type(PRINT_TOP_MARGIN_ID, "9"),
         Click(PRINT_UNIT_IN_ID)});
    EXPECT_EQ(Lengths(), (Texts{"7.48", "5.51", "0.00", "0.00"}));
    Run({Click(PRINT_USE_PRINTER_RESOLUTION_ID), Type(PRINT_WIDTH_ID, "3"), Click(PRINT_UNIT_CM_ID),
         Type(PRINT_HEIGHT_ID, "8"), Click(PRINT_UNIT_CM_ID)});
    EXPECT_EQ(Lengths(), (Texts{"19.0", "14.0", "0.0", "0.0"}));
}

TEST_F(PrintDialogTest, OkStoresCentimetres)
{
    EXPECT_EQ(Run({Click(PRINT_USE_PRINTER_RESOLUTION_ID), Type(PRINT_WIDTH_ID, "10"), Click(pf::DID_OK)}), 1u);
    EXPECT_FLOAT_EQ(viewerOptions.printWidth, 25.4f);
    EXPECT_FLOAT_EQ(viewerOptions.printHeight, static_cast<float>(5.51f * 2.54));  // the shown text read back
    EXPECT_EQ(viewerOptions.printUsePrinterResolution, 0);
    EXPECT_EQ(viewerOptions.printUnit, PRINT_UNIT_IN_ID);

    // The next opening in centimetres shows 25.4.
    viewerOptions.printUnit = PRINT_UNIT_CM_ID;
    Run({});
    EXPECT_EQ(Item(PRINT_WIDTH_ID).text, "25.4");
    EXPECT_TRUE(Item(PRINT_UNIT_CM_ID).checked);
}

TEST_F(PrintDialogTest, OkReadsLeadingNumbersAndStoresChecksAndUnit)
{
    struct Case {
        const char* typed;
        float stored;
    } cases[] = {{"12.5cm", 12.5f}, {"abc", 0.0f}, {"", 0.0f}, {"-3", -3.0f}, {" 2e1", 20.0f},
                 {"1234567890123456789012", 1234567890123456789.0f}};  // 19 characters are read
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        viewerOptions = ViewerOptions{};
        EXPECT_EQ(Run({Click(PRINT_UNIT_CM_ID), Click(PRINT_CENTER_HORIZONTALLY_ID), Click(PRINT_KEEP_ASPECT_ID),
                       Type(PRINT_TOP_MARGIN_ID, c.typed), Click(pf::DID_OK)}),
                  1u);
        EXPECT_FLOAT_EQ(viewerOptions.printTopMargin, c.stored);
        EXPECT_FLOAT_EQ(viewerOptions.printWidth, 19.0f);
        EXPECT_EQ(viewerOptions.printUnit, PRINT_UNIT_CM_ID);
        EXPECT_EQ(viewerOptions.printCenterHorizontally, 1);
        EXPECT_EQ(viewerOptions.printCenterVertically, 0);
        EXPECT_EQ(viewerOptions.printKeepAspect, 1);  // disabled, so the click did nothing
        EXPECT_EQ(viewerOptions.printUsePrinterResolution, 1);
    }
}

TEST_F(PrintDialogTest, NumbersKeepTheirPointUnderADecimalCommaLocale)
{
    const test::DecimalCommaLocale comma;
    if (!comma.active())
        GTEST_SKIP() << "no decimal-comma locale and no localedef to make one";
    Run({});
    EXPECT_EQ(Lengths(), (Texts{"7.48", "5.51", "0.00", "0.00"}));
    Run({Click(PRINT_UNIT_CM_ID)});
    EXPECT_EQ(Lengths(), (Texts{"19.0", "14.0", "0.0", "0.0"}));

    // A point or a comma typed for the decimal point: the same length.
    for (const char* typed : {"2.5", "2,5"}) {
        SCOPED_TRACE(typed);
        viewerOptions = ViewerOptions{};
        EXPECT_EQ(Run({Click(PRINT_USE_PRINTER_RESOLUTION_ID), Type(PRINT_WIDTH_ID, typed),
                       Type(PRINT_LEFT_MARGIN_ID, typed), Click(pf::DID_OK)}),
                  1u);
        EXPECT_FLOAT_EQ(viewerOptions.printWidth, static_cast<float>(2.5f * 2.54));
        EXPECT_FLOAT_EQ(viewerOptions.printLeftMargin, static_cast<float>(2.5f * 2.54));
        // The height was shown as 5.51 and read back as such.
        EXPECT_FLOAT_EQ(viewerOptions.printHeight, static_cast<float>(5.51f * 2.54));
    }
}

TEST_F(PrintDialogTest, CancelKeepsEveryOptionAlsoAfterAUnitSwitch)
{
    const OptionsBlock before = SerializeOptions(viewerOptions);
    EXPECT_EQ(Run({Click(PRINT_UNIT_CM_ID), Click(PRINT_CENTER_VERTICALLY_ID), Type(PRINT_LEFT_MARGIN_ID, "4"),
                   Click(pf::DID_CANCEL)}),
              0u);
    EXPECT_EQ(SerializeOptions(viewerOptions), before);
    Run({});
    EXPECT_TRUE(Item(PRINT_UNIT_IN_ID).checked);
}

TEST_F(PrintDialogTest, EnableRulesFollowTheCheckBoxes)
{
    Run({Click(PRINT_CENTER_HORIZONTALLY_ID), Click(PRINT_CENTER_VERTICALLY_ID),
         Click(PRINT_USE_PRINTER_RESOLUTION_ID)});
    EXPECT_FALSE(Item(PRINT_LEFT_MARGIN_ID).enabled);
    EXPECT_FALSE(Item(PRINT_TOP_MARGIN_ID).enabled);
    EXPECT_TRUE(Item(PRINT_WIDTH_ID).enabled);
    EXPECT_TRUE(Item(PRINT_HEIGHT_ID).enabled);
    EXPECT_TRUE(Item(PRINT_KEEP_ASPECT_ID).enabled);

    Run({Click(PRINT_CENTER_HORIZONTALLY_ID), Click(PRINT_CENTER_HORIZONTALLY_ID)});
    EXPECT_TRUE(Item(PRINT_LEFT_MARGIN_ID).enabled);

    // Stored check states open the dialog with the rules applied.
    viewerOptions.printCenterVertically = 1;
    viewerOptions.printUsePrinterResolution = 0x10000;  // only the low 16 bits count
    Run({});
    EXPECT_FALSE(Item(PRINT_USE_PRINTER_RESOLUTION_ID).checked);
    EXPECT_TRUE(Item(PRINT_WIDTH_ID).enabled);
    EXPECT_FALSE(Item(PRINT_TOP_MARGIN_ID).enabled);
}

TEST_F(PrintDialogTest, PrintCommandRunsTheDialogOnlyWithAnImage)
{
    hl().dialogScripts.push_back({PRINT_DIALOG_ID, {Click(pf::DID_OK)}});
    Command(109);
    EXPECT_EQ(hl().dialogsRun, std::vector<std::uint16_t>{PRINT_DIALOG_ID});

    FinishLoad(client, 0);  // a failed load: no image
    hl().messageBoxes.clear();
    Command(109);
    EXPECT_EQ(hl().dialogsRun.size(), 1u);
}

}  // namespace
