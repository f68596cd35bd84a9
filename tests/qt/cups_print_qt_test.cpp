// Printing to a real CUPS queue: a private cupsd (tests/qt/cups_fixture.sh)
// with a cups-pdf queue as the default destination. The image goes through
// the program's own path (the profile made from CUPS, the job properties,
// QPrinter on the queue); the PDF cups-pdf writes is rendered with pdftoppm
// and the job is read back from the server with libcups.
#include <QImage>
#include <cups/cups.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "output/print.h"
#include "tests/qt/qt_output_fixtures.h"

namespace {

namespace fs = std::filesystem;

const std::string FIXTURE = std::string("bash ") + LUMY_QT_TEST_DIR "/cups_fixture.sh";
constexpr int SKIP_STATUS = 77;
constexpr auto JOB_WAIT = std::chrono::seconds(90);

// Output of a shell command and its exit status.
int RunCommand(const std::string& command, std::string* output)
{
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        *output += buffer;
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The folders cups-pdf may write a job of this user to: its "Out" folder
// (${HOME} being the user's home) and the one of anonymous jobs.
std::vector<fs::path> CupsPdfFolders()
{
    std::string out = "${HOME}/PDF";
    std::string anonymous = "/var/spool/cups-pdf/ANONYMOUS";
    std::ifstream conf("/etc/cups/cups-pdf.conf");
    for (std::string line; std::getline(conf, line);) {
        if (line.rfind("Out ", 0) == 0)
            out = line.substr(4);
        else if (line.rfind("AnonDirName ", 0) == 0)
            anonymous = line.substr(12);
    }
    const passwd* user = getpwnam(cupsUser());
    const std::string home = user && user->pw_dir ? user->pw_dir : "";
    for (std::size_t at; (at = out.find("${HOME}")) != std::string::npos;)
        out.replace(at, 7, home);
    return {out, anonymous};
}

std::set<fs::path> PdfFiles(const std::vector<fs::path>& folders)
{
    std::set<fs::path> files;
    std::error_code error;
    for (const fs::path& folder : folders)
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            if (it->path().extension() == ".pdf")
                files.insert(it->path());
    return files;
}

struct FinishedJob {
    int id = 0;
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    std::string title;
};

// The newest job of the queue that has ended; id 0 when none has.
FinishedJob NewestEndedJob()
{
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "PDF", 0, CUPS_WHICHJOBS_COMPLETED);
    FinishedJob newest;
    for (int i = 0; i < count; ++i)
        if (jobs[i].id > newest.id)
            newest = {jobs[i].id, jobs[i].state, jobs[i].title ? jobs[i].title : ""};
    cupsFreeJobs(count, jobs);
    return newest;
}

class CupsPrint : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        char pattern[] = "/tmp/lumy-cups-XXXXXX";
        if (!mkdtemp(pattern)) {
            skipReason = "no temporary folder";
            return;
        }
        serverDir = pattern;
        std::string output;
        const std::string messages = serverDir + "/fixture.err";
        const int status =
            RunCommand(FIXTURE + " start " + serverDir + " " + std::to_string(getpid()) + " 2>" + messages, &output);
        if (status != 0) {
            std::ifstream text(messages);
            skipReason.assign(std::istreambuf_iterator<char>(text), std::istreambuf_iterator<char>());
            if (skipReason.empty())
                skipReason = "the CUPS fixture ended with status " + std::to_string(status);
            failedToStart = status != SKIP_STATUS;
            return;
        }
        while (!output.empty() && output.back() == '\n')
            output.pop_back();
        // libcups, and through it Qt's printer support, talk to this server only.
        setenv("CUPS_SERVER", output.c_str(), 1);
        running = true;
    }

    static void TearDownTestSuite()
    {
        if (!serverDir.empty()) {
            std::string ignored;
            RunCommand(FIXTURE + " stop " + serverDir, &ignored);
            std::error_code error;
            fs::remove_all(serverDir, error);
        }
        unsetenv("CUPS_SERVER");
    }

    void SetUp() override
    {
        ASSERT_FALSE(failedToStart) << skipReason;
        if (!running)
            GTEST_SKIP() << skipReason;
        if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
        qtfix::EnsureApplication();
        saved = viewerOptions;
        viewerOptions = ViewerOptions{};
        folders = CupsPdfFolders();
        for (const fs::path& folder : folders)
            if (!fs::exists(folder))
                madeFolders.push_back(folder);
        before = PdfFiles(folders);
        lastJob = NewestEndedJob().id;
    }

    void TearDown() override
    {
        viewerOptions = saved;
        qtfix::ClearRecord();
        std::error_code error;
        if (!written.empty())
            fs::remove(written, error);
        for (const fs::path& folder : madeFolders)
            if (fs::is_empty(folder, error))
                fs::remove(folder, error);
    }

    // A 24-bit image: red top-left quarter, blue elsewhere.
    static void SetQuarters(std::uint32_t width, std::uint32_t height)
    {
        const std::uint64_t rowSize = RowSize(width, 24);
        std::vector<std::uint8_t> bits(rowSize * height, 0);
        for (std::uint32_t y = 0; y < height; ++y)  // y counts from the bottom
            for (std::uint32_t x = 0; x < width; ++x) {
                std::uint8_t* p = bits.data() + y * rowSize + 3 * x;
                const bool red = x < width / 2 && y >= height / 2;
                p[0] = red ? 0 : 255;
                p[2] = red ? 255 : 0;
            }
        qtfix::SetRecord(width, height, 24, bits, {});
    }

    // Waits for the job PrintImage sent to end and for the PDF cups-pdf made of it.
    void WaitForJob(FinishedJob* job)
    {
        const auto deadline = std::chrono::steady_clock::now() + JOB_WAIT;
        while (std::chrono::steady_clock::now() < deadline) {
            if (job->id <= lastJob)
                *job = NewestEndedJob();
            if (job->id > lastJob) {
                if (job->state != IPP_JSTATE_COMPLETED)
                    return;
                for (const fs::path& file : PdfFiles(folders))
                    if (!before.count(file) &&
                        (written.empty() || fs::last_write_time(file) > fs::last_write_time(written)))
                        written = file;
                if (!written.empty())
                    return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    // The PDF's first page rendered at 300 dpi, so one pixel is one pel of the queue.
    QImage RenderPage() const
    {
        const std::string out = serverDir + "/render";
        const std::string command = "pdftoppm -r 300 -png -singlefile '" + written.string() + "' '" + out + "'";
        if (std::system(command.c_str()) != 0)
            return {};
        return QImage(QString::fromStdString(out + ".png"));
    }

    // Prints the record and gives back the rendered page; fails the test when the job went wrong.
    QImage PrintAndRender()
    {
        EXPECT_TRUE(PrintImage());
        FinishedJob job;
        WaitForJob(&job);
        EXPECT_GT(job.id, lastJob) << "no job ended on the queue";
        EXPECT_EQ(job.state, IPP_JSTATE_COMPLETED);
        EXPECT_EQ(job.title, "LUMY Print Job");
        EXPECT_FALSE(written.empty()) << "cups-pdf wrote no PDF";
        return written.empty() ? QImage() : RenderPage();
    }

    static inline std::string serverDir;
    static inline std::string skipReason;
    static inline bool running = false;
    static inline bool failedToStart = false;

    ViewerOptions saved;
    std::vector<fs::path> folders;
    std::vector<fs::path> madeFolders;
    std::set<fs::path> before;
    int lastJob = 0;
    fs::path written;
};

bool Near(QRgb got, QRgb want)
{
    return std::abs(qRed(got) - qRed(want)) < 40 && std::abs(qGreen(got) - qGreen(want)) < 40 &&
           std::abs(qBlue(got) - qBlue(want)) < 40;
}

TEST_F(CupsPrint, TheDefaultDestinationIsTheProgramsPrinter)
{
    const std::optional<std::string> name = FindDefaultPrinter();
    ASSERT_TRUE(name);
    EXPECT_EQ(*name, "PDF");
    const std::unique_ptr<PrinterDetails> details = GetPrinterDetails(*name);
    ASSERT_TRUE(details);
    EXPECT_STREQ(details->queue, "PDF");
    EXPECT_STREQ(details->driver, "CUPS");
    ASSERT_NE(details->device, nullptr);
    EXPECT_NE(std::string(details->device).find("CUPS-PDF"), std::string::npos) << details->device;
    EXPECT_TRUE(GetJobProperties(details->driver, details->device, *name));

    // The queue's own resolution, 300 dpi, and the whole A4 or Letter page:
    // the PDF printer has no margins.
    pf::PrintJobSetup setup;
    setup.queue = "PDF";
    const pf::Printer printer = pf::OpenPrinter(setup);
    ASSERT_NE(printer, 0u);
    const pf::PrinterCaps caps = pf::QueryPrinterCaps(printer);
    EXPECT_EQ(caps.resX, 11811);
    EXPECT_EQ(caps.resY, 11811);
    const bool a4 = caps.pageWidth == 2479 && caps.pageHeight == 3508;
    const bool letter = caps.pageWidth == 2550 && caps.pageHeight == 3300;
    EXPECT_TRUE(a4 || letter) << caps.pageWidth << " x " << caps.pageHeight;
    EXPECT_TRUE(pf::ClosePrinter(printer));
}

TEST_F(CupsPrint, OnePixelPerDotInTheTopLeftCorner)
{
    SetQuarters(64, 48);
    const QImage page = PrintAndRender();
    ASSERT_FALSE(page.isNull());
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), white = qRgb(255, 255, 255);
    EXPECT_TRUE(Near(page.pixel(1, 1), red));
    EXPECT_TRUE(Near(page.pixel(30, 22), red));
    EXPECT_TRUE(Near(page.pixel(34, 22), blue));
    EXPECT_TRUE(Near(page.pixel(30, 26), blue));
    EXPECT_TRUE(Near(page.pixel(62, 46), blue));
    EXPECT_TRUE(Near(page.pixel(66, 10), white));
    EXPECT_TRUE(Near(page.pixel(10, 50), white));
    EXPECT_TRUE(Near(page.pixel(page.width() / 2, page.height() / 2), white));
}

TEST_F(CupsPrint, CentredAndStretchedAsTheOptionsSay)
{
    SetQuarters(40, 20);
    viewerOptions.printUsePrinterResolution = 0;
    viewerOptions.printKeepAspect = 0;
    viewerOptions.printWidth = 2.54f;   // 300 dots
    viewerOptions.printHeight = 2.54f;  // 300 dots
    viewerOptions.printCenterHorizontally = 1;
    viewerOptions.printTopMargin = 2.54f;
    const QImage page = PrintAndRender();
    ASSERT_FALSE(page.isNull());
    const int left = (page.width() - 300) / 2;
    const int top = 300;  // one inch down
    // Smoothing blurs the stretched picture near the quarters' edges: look inside.
    EXPECT_TRUE(Near(page.pixel(left + 4, top + 4), qRgb(255, 0, 0)));
    EXPECT_TRUE(Near(page.pixel(left + 75, top + 75), qRgb(255, 0, 0)));
    EXPECT_TRUE(Near(page.pixel(left + 225, top + 75), qRgb(0, 0, 255)));
    EXPECT_TRUE(Near(page.pixel(left + 75, top + 225), qRgb(0, 0, 255)));
    EXPECT_TRUE(Near(page.pixel(left + 290, top + 290), qRgb(0, 0, 255)));
    EXPECT_TRUE(Near(page.pixel(left - 6, top + 6), qRgb(255, 255, 255)));
    EXPECT_TRUE(Near(page.pixel(left + 6, top - 6), qRgb(255, 255, 255)));
    EXPECT_TRUE(Near(page.pixel(left + 6, top + 306), qRgb(255, 255, 255)));
    EXPECT_TRUE(Near(page.pixel(left + 306, top + 6), qRgb(255, 255, 255)));
}

}  // namespace
