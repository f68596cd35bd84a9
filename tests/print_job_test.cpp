// The default printer from the profile, its entry, its job properties and
// the print job, on the headless profile and printer.
#include "output/print.h"
#include "resources/ids.h"
#include "tests/output_fixtures.h"

namespace {

using test::OutputTest;

// Maps a null piece to a marker, so EXPECT_EQ can compare pointers that may be null without
// reading through them, and an expected null fails against an empty string.
std::string Text(const char* piece)
{
    return piece ? piece : "<none>";
}

TEST_F(OutputTest, DefaultPrinterIsTheNameBeforeTheFirstSemicolon)
{
    EXPECT_FALSE(FindDefaultPrinter());  // no entry at all
    struct Case {
        const char* entry;
        const char* name;  // null: no printer
    } cases[] = {
        {"PRN;", "PRN"}, {"Laser Jet;extra;", "Laser Jet"}, {"PRN", nullptr}, {";PRN", nullptr}, {"", nullptr}};
    // The name must end at a ';' and be non-empty. "PRN" has no ';' and ";PRN" gives an empty
    // name, so both give no printer. Anything after the first ';' is ignored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        out().profile[{"PM_SPOOLER", "PRINTER"}] = c.entry;
        const auto name = FindDefaultPrinter();
        // The ASSERT ends the case before *name is read when no value came back.
        ASSERT_EQ(name.has_value(), c.name != nullptr);
        if (c.name) {
            EXPECT_EQ(*name, c.name);
        }
    }
}

TEST_F(OutputTest, PrinterEntryIsCutIntoPortDriversAndQueues)
{
    EXPECT_FALSE(GetPrinterDetails("P"));  // no entry
    struct Case {
        const char* entry;
        bool ok;
        const char* queue = nullptr;
        const char* driver = nullptr;
        const char* device = nullptr;
    } cases[] = {
        {"LPT1;IBMNULL;PRINTERQ;", true, "PRINTERQ", "IBMNULL", nullptr},
        {"LPT1;PSCRIPT.Apple LaserWriter,IBMNULL;Q1,Q2;more;", true, "Q1", "PSCRIPT", "Apple LaserWriter"},
        {"cups-pdf:/;CUPS.Generic PDF.v2;PDF;", true, "PDF", "CUPS", "Generic PDF.v2"},
        {"LPT1;PSCRIPT;;", true, nullptr, "PSCRIPT", nullptr},
        {"LPT1;.Device;Q;", true, "Q", "", "Device"},
        {";PSCRIPT;Q;", false},     // no port
        {"LPT1;;Q;", false},        // no driver
        {"LPT1;PSCRIPT;Q", false},  // no third ';'
        {"LPT1;PSCRIPT", false},
        {"LPT1", false},
        {"", false},
    };
    // The cases read an entry as port;driver[.device][,other drivers];queue[,other queues]; with a
    // non-empty port, a non-empty driver field and a third ';'. Only the first driver and queue
    // are taken, and only the first '.' splits driver from device, so "Generic PDF.v2" stays
    // whole. An empty queue field gives a null queue, and ".Device" gives an empty driver name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        out().profile[{"PM_SPOOLER_PRINTER", "P"}] = c.entry;
        const auto details = GetPrinterDetails("P");
        // The ASSERT keeps the failing cases from dereferencing a null result.
        ASSERT_EQ(details != nullptr, c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(Text(details->queue), Text(c.queue));
        EXPECT_EQ(Text(details->driver), Text(c.driver));
        EXPECT_EQ(Text(details->device), Text(c.device));
    }
}

TEST_F(OutputTest, JobPropertiesComeFromTheDriver)
{
    EXPECT_FALSE(GetJobProperties("CUPS", "PDF", "P"));  // unknown printer
    out().jobProperties["P"] = "";
    EXPECT_FALSE(GetJobProperties("CUPS", "PDF", "P"));  // nothing to give
    out().jobProperties["P"] = "copies=2\n";
    const auto properties = GetJobProperties("CUPS", nullptr, "P");
    ASSERT_TRUE(properties);
    // The properties come back as raw bytes with a size, so the string is built from both rather
    // than from a terminator.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(properties->bytes.get()), properties->size), "copies=2\n");
    // A null device is recorded as an empty piece between the bars of driver|device|printer.
    EXPECT_EQ(out().deviceModeQueries.back(), "CUPS||P");
}

class PrintJobTest : public OutputTest {
protected:
    void SetUp() override
    {
        OutputTest::SetUp();
        // The picture is 640 × 480 at 8 bits, every pixel on index 1 of a 256-entry table.
        LoadRecord(640, 480, 8, std::vector<std::uint8_t>(640 * 480, 1), test::PatternColors(256));
        // The entry lists two drivers and two queues, so only CUPS, its device "Generic PDF" and
        // queue PDF should reach the job.
        headless::InstallPrinter("PDF", "cups-pdf:/;CUPS.Generic PDF,OTHER;PDF,PDF2;", "copies=1\n");
    }
    // The Print command with OK in its dialog.
    void PrintThroughCommand()
    {
        // The script is queued before Command, so the Print dialog finds it and presses OK at
        // once.
        hl().dialogScripts.push_back({DLG_PRINT, {{headless::DialogAction::Click, pf::DID_OK, {}}}});
        Command(IDM_PRINT);
    }
};

TEST_F(PrintJobTest, PrintsTheImageInTheTopLeftCornerOfThePage)
{
    PrintThroughCommand();
    ASSERT_EQ(out().jobs.size(), 1u);
    const headless::PrintJobRecord& job = out().jobs[0];
    EXPECT_EQ(job.setup.queue, "PDF");
    EXPECT_EQ(job.setup.driver, "CUPS");
    EXPECT_EQ(std::string(job.driverData.begin(), job.driverData.end()), "copies=1\n");
    EXPECT_EQ(job.setup.dataType, "PM_Q_RAW");
    EXPECT_EQ(job.setup.comment, "Gpi Printing");
    EXPECT_EQ(job.setup.queueProcessorParams, "COL=C XFM=0");
    EXPECT_EQ(job.title, "LUMY Print Job");
    EXPECT_TRUE(job.ended);
    EXPECT_TRUE(job.closed);
    ASSERT_EQ(job.draws.size(), 1u);
    EXPECT_EQ(job.draws[0].format, Record().picture().header);
    const pf::Rect to = job.draws[0].to;
    // With printer resolution on, the image keeps 640 × 480 pels. The page is 3400 pels high, so
    // the rectangle runs up from 3400 − 480 = 2920 to 3400.
    EXPECT_EQ(to.left, 0);
    EXPECT_EQ(to.bottom, 2920);
    EXPECT_EQ(to.right, 640);
    EXPECT_EQ(to.top, 3400);
    // The command path asks the driver for job properties twice, each time with driver, device and
    // printer name.
    EXPECT_EQ(out().deviceModeQueries, std::vector<std::string>({"CUPS|Generic PDF|PDF", "CUPS|Generic PDF|PDF"}));
    EXPECT_TRUE(hl().messageBoxes.empty());
    // PrintImage also prints on its own, without the dialog.
    EXPECT_TRUE(PrintImage());
}

TEST_F(PrintJobTest, UsesThePlacementOfTheDialog)
{
    viewerOptions.printUsePrinterResolution = 0;
    viewerOptions.printCenterHorizontally = 1;
    viewerOptions.printUnit = IDC_PRINT_UNIT_CM;  // "19.0" and "14.0" read back exactly
    PrintThroughCommand();
    ASSERT_EQ(out().jobs.size(), 1u);
    ASSERT_EQ(out().jobs[0].draws.size(), 1u);
    const pf::Rect to = out().jobs[0].draws[0].to;
    // The 19 × 14 cm box is about 2244 × 1653 pels here. Keeping the 4:3 aspect cuts the width to
    // 1653 × 640 / 480 = 2204, centred on the 2400-pel page at (2400 − 2204) / 2 = 98.
    EXPECT_EQ(to.left, (2400 - 2204) / 2);
    EXPECT_EQ(to.right - to.left, 2204);
    EXPECT_EQ(to.top - to.bottom, 1653);
    EXPECT_EQ(to.top, 3400);
}

TEST_F(PrintJobTest, MissingPrinterPiecesOpenNoJob)
{
    struct Case {
        const char* what;
        void (*setUp)(headless::OutputState&);
    } cases[] = {
        {"no default printer",
         [](headless::OutputState& o) {
             o.profile.erase({"PM_SPOOLER", "PRINTER"});
         }},
        {"default entry without ';'",
         [](headless::OutputState& o) {
             o.profile[{"PM_SPOOLER", "PRINTER"}] = "PDF";
         }},
        {"no printer entry",
         [](headless::OutputState& o) {
             o.profile.erase({"PM_SPOOLER_PRINTER", "PDF"});
         }},
        {"entry without port",
         [](headless::OutputState& o) {
             o.profile[{"PM_SPOOLER_PRINTER", "PDF"}] = ";D;Q;";
         }},
        {"no job properties", [](headless::OutputState& o) { o.jobProperties.clear(); }},
        {"printer cannot be opened", [](headless::OutputState& o) { o.failOpen = true; }},
    };
    // Each case reinstalls the full printer and clears failOpen, because the previous case's
    // change to the shared output state would otherwise carry over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        headless::InstallPrinter("PDF", "cups-pdf:/;CUPS.Generic PDF;PDF;", "copies=1\n");
        out().failOpen = false;
        c.setUp(out());
        // Every missing piece makes printing fail quietly: the Print dialog still runs, but no job
        // is recorded and no message box appears.
        EXPECT_FALSE(PrintImage());
        PrintThroughCommand();  // the dialog, then nothing
        EXPECT_TRUE(out().jobs.empty());
        EXPECT_TRUE(hl().messageBoxes.empty());
        EXPECT_EQ(hl().dialogsRun.back(), DLG_PRINT);
    }
}

TEST_F(PrintJobTest, FailingStepsEndTheJobAndCloseThePrinter)
{
    // When starting fails, a job record exists but nothing is drawn and the job is never ended,
    // yet the printer is still closed.
    out().failStart = true;
    EXPECT_FALSE(PrintImage());
    ASSERT_EQ(out().jobs.size(), 1u);
    EXPECT_TRUE(out().jobs[0].draws.empty());
    EXPECT_FALSE(out().jobs[0].ended);
    EXPECT_TRUE(out().jobs[0].closed);

    out().failStart = false;
    // A failing end still reports failure after the image was drawn, and the printer is closed.
    out().failEnd = true;
    EXPECT_FALSE(PrintImage());
    EXPECT_EQ(out().jobs[1].draws.size(), 1u);
    EXPECT_TRUE(out().jobs[1].closed);

    out().failEnd = false;
    // Even when closing fails, the job has ended and the fixture counts no printer left open.
    out().failClose = true;
    EXPECT_FALSE(PrintImage());
    EXPECT_TRUE(out().jobs[2].ended);
    EXPECT_EQ(out().printersOpen, 0);
    EXPECT_TRUE(hl().messageBoxes.empty());
}

}  // namespace
