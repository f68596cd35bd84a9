// The system profile, printer driver and print jobs on Qt and CUPS.
//
// The profile entries the printing code reads are made from CUPS: the
// default printer is CUPS's default destination, and a printer's entry
// "port;drivers;queue;" holds the destination's device URI, "CUPS." and its
// make and model, and its queue name. The job properties are the
// destination's options, one "name=value" a line. A job is a QPrinter on the
// queue at the queue's own default resolution, drawn in full-page mode and
// measured against the printer's own margins, so one pel of the page is one
// dot of the printer.
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cups/cups.h>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/platform.h"
#include "platform/qt/qt_bitmap.h"
#include "platform/qt/qt_output.h"

namespace {

constexpr int FILE_PRINTER_DPI = 300;
constexpr int FALLBACK_DPI = 300;

std::string printFile;  // see QtSetPrintFile

// The profile separates fields with ';' and lists with ','.
std::string ProfileField(const char* text)
{
    std::string field = text ? text : "";
    for (char& c : field)
        if (c == ';' || c == ',')
            c = ' ';
    return field;
}

struct DestDeleter {
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
using Dest = std::unique_ptr<cups_dest_t, DestDeleter>;

// A destination by name; the default one for an empty name.
Dest NamedDest(const std::string& name)
{
    return Dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.empty() ? nullptr : name.c_str(), nullptr));
}

bool ProfileText(const std::string& application, const std::string& key, std::string* text)
{
    if (application == "PM_SPOOLER" && key == "PRINTER") {
        if (!printFile.empty()) {
            *text = std::string(QT_PDF_FILE_PRINTER) + ";";
            return true;
        }
        const Dest dest = NamedDest("");
        if (!dest)
            return false;
        *text = ProfileField(dest->name) + ";";
        return true;
    }
    if (application == "PM_SPOOLER_PRINTER") {
        if (!printFile.empty() && key == QT_PDF_FILE_PRINTER) {
            *text = "file:" + ProfileField(printFile.c_str()) + ";CUPS.PDF file;" + QT_PDF_FILE_PRINTER + ";";
            return true;
        }
        const Dest dest = NamedDest(key);
        if (!dest)
            return false;
        const char* port = cupsGetOption("device-uri", dest->num_options, dest->options);
        if (!port)
            port = cupsGetOption("printer-uri-supported", dest->num_options, dest->options);
        const char* model = cupsGetOption("printer-make-and-model", dest->num_options, dest->options);
        *text = ProfileField(port) + ";CUPS." + ProfileField(model ? model : "Unknown") + ";" +
                ProfileField(dest->name) + ";";
        return true;
    }
    return false;
}

// The destination's options, one "name=value" a line.
bool JobPropertiesText(const std::string& printer, std::string* text)
{
    if (!printFile.empty() && printer == QT_PDF_FILE_PRINTER) {
        *text = "resolution=300dpi\n";
        return true;
    }
    const Dest dest = NamedDest(printer);
    if (!dest)
        return false;
    text->clear();
    for (int i = 0; i < dest->num_options; ++i)
        *text += std::string(dest->options[i].name) + "=" + dest->options[i].value + "\n";
    return true;
}

// The queue's own default resolution in dots per inch.
int QueueResolution(const std::string& queue)
{
    const Dest dest = NamedDest(queue);
    if (!dest)
        return FALLBACK_DPI;
    int dpi = 0;
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest.get())) {
        ipp_attribute_t* attr = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest.get(), info, "printer-resolution");
        if (attr && ippGetValueTag(attr) == IPP_TAG_RESOLUTION) {
            int yres = 0;
            ipp_res_t units = IPP_RES_PER_INCH;
            const int xres = ippGetResolution(attr, 0, &yres, &units);
            dpi = units == IPP_RES_PER_CM ? static_cast<int>(std::lround(xres * 2.54)) : xres;
        }
        cupsFreeDestInfo(info);
    }
    return dpi > 0 ? dpi : FALLBACK_DPI;
}

// Job properties that a QPrinter can carry.
void ApplyJobProperties(QPrinter& printer, const std::uint8_t* data, std::size_t size)
{
    if (!data)
        return;
    const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string name = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (name == "copies") {
            const int copies = std::atoi(value.c_str());
            if (copies > 0 && copies < 1000)
                printer.setCopyCount(copies);
        } else if (name == "sides") {
            if (value == "two-sided-long-edge")
                printer.setDuplex(QPrinter::DuplexLongSide);
            else if (value == "two-sided-short-edge")
                printer.setDuplex(QPrinter::DuplexShortSide);
            else if (value == "one-sided")
                printer.setDuplex(QPrinter::DuplexNone);
        } else if (name == "print-color-mode") {
            printer.setColorMode(value == "monochrome" ? QPrinter::GrayScale : QPrinter::Color);
        } else if (name == "orientation-requested") {
            if (value == "4")
                printer.setPageOrientation(QPageLayout::Landscape);
        }
    }
}

struct Job {
    std::unique_ptr<QPrinter> printer;
    QPainter painter;
    int dpi = 0;
    QRect printable;  // the printable area in device pels, from the paper's top-left corner
};

Job* JobOf(pf::Printer printer)
{
    return reinterpret_cast<Job*>(printer);
}

}  // namespace

void QtSetPrintFile(const std::string& path)
{
    printFile = path;
}

namespace pf {

bool QueryProfileSize(const std::string& application, const std::string& key, std::size_t* size)
{
    std::string text;
    if (!ProfileText(application, key, &text))
        return false;
    *size = text.size() + 1;
    return true;
}

bool QueryProfileString(const std::string& application, const std::string& key, char* buffer, std::size_t size)
{
    std::string text;
    if (!buffer || size == 0 || !ProfileText(application, key, &text))
        return false;
    const std::size_t length = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return true;
}

long PostDeviceModes(std::uint8_t* buffer, const std::string&, const std::string&, const std::string& printer,
                     std::uint32_t)
{
    std::string text;
    if (!JobPropertiesText(printer, &text))
        return DPDM_ERROR;
    // With its terminating zero, so the block is never empty.
    if (buffer)
        std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<long>(text.size() + 1);
}

Printer OpenPrinter(const PrintJobSetup& setup)
{
    if (setup.queue.empty())
        return 0;
    auto job = std::make_unique<Job>();
    if (!printFile.empty() && setup.queue == QT_PDF_FILE_PRINTER) {
        job->printer = std::make_unique<QPrinter>(QPrinter::PrinterResolution);
        job->printer->setOutputFormat(QPrinter::PdfFormat);
        job->printer->setOutputFileName(QString::fromStdString(printFile));
        job->dpi = FILE_PRINTER_DPI;
    } else {
        const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(setup.queue));
        if (info.isNull())
            return 0;
        job->printer = std::make_unique<QPrinter>(info, QPrinter::PrinterResolution);
        if (job->printer->outputFormat() != QPrinter::NativeFormat)
            return 0;
        job->dpi = QueueResolution(setup.queue);
    }
    if (!job->printer->isValid())
        return 0;
    ApplyJobProperties(*job->printer, setup.driverData, setup.driverDataSize);
    job->printer->setResolution(job->dpi);
    job->printer->setFullPage(true);
    job->dpi = job->printer->resolution();

    // The printable area is the paper less the printer's own margins.
    QPageLayout layout = job->printer->pageLayout();
    layout.setMode(QPageLayout::StandardMode);
    layout.setMargins(layout.minimumMargins());
    job->printable = layout.paintRectPixels(job->dpi);
    if (job->printable.isEmpty())
        return 0;
    return reinterpret_cast<Printer>(job.release());
}

bool StartDocument(Printer printer, const std::string& title)
{
    Job* job = JobOf(printer);
    if (!job || job->painter.isActive())
        return false;
    job->printer->setDocName(QString::fromStdString(title));
    return job->painter.begin(job->printer.get());
}

PrinterCaps QueryPrinterCaps(Printer printer)
{
    Job* job = JobOf(printer);
    if (!job)
        return {};
    const int pelsPerMetre = static_cast<int>(std::lround(job->dpi / 0.0254));
    return {pelsPerMetre, pelsPerMetre, job->printable.width(), job->printable.height()};
}

void DrawBitmapOnPrinter(Printer printer, const BITMAPINFOHEADER2& format, const std::uint8_t* bits,
                         const BITMAPINFO2& info, Rect to)
{
    Job* job = JobOf(printer);
    if (!job || !job->painter.isActive())
        return;
    const QImage picture = ImageFromBitmap(format, bits, info);
    if (picture.isNull())
        return;
    // From the page's bottom-left origin to the paper's top-left one.
    const double left = double(job->printable.left()) + to.left;
    const double top = double(job->printable.top()) + job->printable.height() - double(to.top);
    job->painter.drawImage(QRectF(left, top, double(to.right) - to.left, double(to.top) - to.bottom), picture);
}

bool EndDocument(Printer printer)
{
    Job* job = JobOf(printer);
    return job && job->painter.isActive() && job->painter.end();
}

bool ClosePrinter(Printer printer)
{
    Job* job = JobOf(printer);
    if (!job)
        return false;
    if (job->painter.isActive())
        job->painter.end();
    delete job;
    return true;
}

}  // namespace pf
