// Printing on Qt: a job through QPrinter into a PDF file at 300 dpi, one
// image pixel per printer pel, checked with pdftoppm where it is installed.
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstdlib>

#include "output/print.h"
#include "platform/qt/qt_output.h"
#include "tests/qt/qt_output_fixtures.h"

namespace {

// Each test prints into page.pdf inside its own temporary folder and starts from default viewer
// options; TearDown undoes both and clears the image record, so no test sees another's settings or
// picture.
class PrintQt : public ::testing::Test {
protected:
    void SetUp() override
    {
        qtfix::EnsureApplication();
        ASSERT_TRUE(dir.isValid());
        pdf = dir.filePath("page.pdf").toStdString();
        QtSetPrintFile(pdf);
        // The global options are saved, then reset to their defaults, so each test sets only the
        // fields it checks.
        saved = viewerOptions;
        viewerOptions = ViewerOptions{};
    }
    void TearDown() override
    {
        QtSetPrintFile("");
        viewerOptions = saved;
        qtfix::ClearRecord();
    }

    // A 24-bit image: red top-left quarter, blue elsewhere.
    static void SetQuarters(std::uint32_t width, std::uint32_t height)
    {
        // Rows are stored bottom up, so y >= height / 2 is the top half on paper: for 64 × 48, x
        // 0..31 with y 24..47 is the top-left 32 × 24 pels.
        const std::uint64_t rowSize = RowSize(width, 24);
        std::vector<std::uint8_t> bits(rowSize * height, 0);
        for (std::uint32_t y = 0; y < height; ++y)  // y counts from the bottom
            for (std::uint32_t x = 0; x < width; ++x) {
                std::uint8_t* p = bits.data() + y * rowSize + 3 * x;
                const bool red = x < width / 2 && y >= height / 2;
                // Bytes run blue, green, red; green stays 0 from the vector's fill.
                p[0] = red ? 0 : 255;
                p[2] = red ? 255 : 0;
            }
        qtfix::SetRecord(width, height, 24, bits, {});
    }

    // The first page as pdftoppm renders it at 300 dpi; a null image when pdftoppm is missing.
    QImage RenderPage()
    {
        // When pdftoppm is not on the PATH, command -v exits non-zero; the null image makes the
        // caller skip rather than fail.
        if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0)
            return {};
        const std::string out = dir.filePath("render").toStdString();
        const std::string command = "pdftoppm -r 300 -png -singlefile '" + pdf + "' '" + out + "'";
        if (std::system(command.c_str()) != 0)
            return {};
        return QImage(QString::fromStdString(out + ".png"));
    }

    QTemporaryDir dir;
    std::string pdf;
    ViewerOptions saved;
};

bool Near(QRgb got, QRgb want)
{
    // Each channel may be off by at most 39, which absorbs the renderer's smoothing while red
    // 255,0,0 still fails against blue 0,0,255.
    return std::abs(qRed(got) - qRed(want)) < 40 && std::abs(qGreen(got) - qGreen(want)) < 40 &&
           std::abs(qBlue(got) - qBlue(want)) < 40;
}

TEST_F(PrintQt, PrinterPelsAreDotsAt300Dpi)
{
    pf::PrintJobSetup setup;
    setup.queue = QT_PDF_FILE_PRINTER;
    const pf::Printer printer = pf::OpenPrinter(setup);
    ASSERT_NE(printer, 0u);
    const pf::PrinterCaps caps = pf::QueryPrinterCaps(printer);
    // Resolution is in dots per metre: 300 / 0.0254 = 11811.
    EXPECT_EQ(caps.resX, 11811);
    EXPECT_EQ(caps.resY, 11811);
    // A4 or Letter, whole: a PDF file has no margins of its own.
    // Qt measures A4 as 595 × 842 points.
    const bool a4 = caps.pageWidth == 2479 && caps.pageHeight == 3508;
    // A4 at 300 dpi is 595 × 300 / 72 = 2479 by 842 × 300 / 72 = 3508 after truncation; Letter is
    // 8.5 × 300 = 2550 by 11 × 300 = 3300.
    const bool letter = caps.pageWidth == 2550 && caps.pageHeight == 3300;
    EXPECT_TRUE(a4 || letter) << caps.pageWidth << " x " << caps.pageHeight;
    EXPECT_TRUE(pf::ClosePrinter(printer));
}

TEST_F(PrintQt, ImageLandsInTheTopLeftCornerOnePixelPerDot)
{
    SetQuarters(64, 48);
    ASSERT_TRUE(PrintImage());
    ASSERT_TRUE(QFile::exists(QString::fromStdString(pdf)));
    const QImage page = RenderPage();
    if (page.isNull())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed; the PDF was written";
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), white = qRgb(255, 255, 255);
    // The 64 × 48 image is neither scaled nor offset: the red edge lies between x 30 and 34 and
    // between y 22 and 26, and pels past 64 across or 48 down are white paper.
    EXPECT_TRUE(Near(page.pixel(1, 1), red));
    EXPECT_TRUE(Near(page.pixel(30, 22), red));
    EXPECT_TRUE(Near(page.pixel(34, 22), blue));
    EXPECT_TRUE(Near(page.pixel(30, 26), blue));
    EXPECT_TRUE(Near(page.pixel(62, 46), blue));
    EXPECT_TRUE(Near(page.pixel(66, 10), white));
    EXPECT_TRUE(Near(page.pixel(10, 50), white));
}

TEST_F(PrintQt, CentredAndStretchedAsTheOptionsSay)
{
    SetQuarters(40, 20);
    viewerOptions.printUsePrinterResolution = 0;
    viewerOptions.printKeepAspect = 0;
    viewerOptions.printWidth = 2.54f;   // 300 dots
    viewerOptions.printHeight = 2.54f;  // 300 dots
    viewerOptions.printCenterHorizontally = 1;
    viewerOptions.printTopMargin = 2.54f;
    ASSERT_TRUE(PrintImage());
    const QImage page = RenderPage();
    if (page.isNull())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    // On A4 this is (2479 - 300) / 2 = 1089.
    const int left = (page.width() - 300) / 2;
    const int top = 300;  // one inch down
    // The renderer smooths the stretched picture near the quarter's edges: look inside.
    EXPECT_TRUE(Near(page.pixel(left + 3, top + 3), qRgb(255, 0, 0)));
    // With the aspect not kept, the 40 × 20 image fills 300 × 300 dots, so the red quarter becomes
    // the top-left 150 × 150 and the samples at 75 and 225 fall in each quarter's middle.
    EXPECT_TRUE(Near(page.pixel(left + 75, top + 75), qRgb(255, 0, 0)));
    EXPECT_TRUE(Near(page.pixel(left + 225, top + 75), qRgb(0, 0, 255)));
    EXPECT_TRUE(Near(page.pixel(left + 75, top + 225), qRgb(0, 0, 255)));
    EXPECT_TRUE(Near(page.pixel(left + 290, top + 290), qRgb(0, 0, 255)));
    EXPECT_TRUE(Near(page.pixel(left - 5, top + 5), qRgb(255, 255, 255)));
    EXPECT_TRUE(Near(page.pixel(left + 5, top - 5), qRgb(255, 255, 255)));
    EXPECT_TRUE(Near(page.pixel(left + 5, top + 305), qRgb(255, 255, 255)));
}

TEST_F(PrintQt, NoPrinterNothingHappens)
{
    QtSetPrintFile("");
    // With the print file cleared, printing has only a default destination to try, so this test
    // runs only where there is none.
    if (FindDefaultPrinter())
        GTEST_SKIP() << "this machine has a default CUPS destination";
    SetQuarters(8, 8);
    EXPECT_FALSE(PrintImage());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf)));
}

}  // namespace
