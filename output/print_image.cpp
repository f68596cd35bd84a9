// The print job: the displayed image on the default printer.
#include <limits>

#include "app/image_record.h"
#include "output/print.h"

namespace {

constexpr const char* DOCUMENT_NAME = "LUMY Print Job";

// The far edge of a span that starts at `start`, pinned to the int range.
int FarEdge(int start, int length)
{
    // The sum is taken in long long, so it cannot overflow before it is pinned; a start of
    // 2147483000 with a length of 1000 gives INT_MAX.
    const long long edge = static_cast<long long>(start) + length;
    if (edge > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (edge < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(edge);
}

}  // namespace

// Each step of the chain runs only when the one before it succeeded: default printer, profile
// details, job properties, then opening the printer.
bool PrintImage()
{
    std::optional<std::string> printerName = FindDefaultPrinter();
    std::unique_ptr<PrinterDetails> details;
    std::unique_ptr<DriverData> properties;
    if (printerName)
        details = GetPrinterDetails(*printerName);
    if (details)
        properties = GetJobProperties(details->driver, details->device, *printerName);

    pf::Printer printer = 0;
    if (properties) {
        pf::PrintJobSetup setup;
        // A missing queue or driver is passed as an empty string.
        setup.queue = details->queue ? details->queue : "";
        setup.driver = details->driver ? details->driver : "";
        setup.driverData = properties->bytes.get();
        setup.driverDataSize = properties->size;
        setup.dataType = "PM_Q_RAW";
        setup.comment = "Gpi Printing";
        setup.queueProcessorParams = "COL=C XFM=0";
        printer = pf::OpenPrinter(setup);
    }
    // The profile data is released here, whether or not a printer was opened.
    printerName.reset();
    details.reset();
    properties.reset();
    if (!printer)
        return false;

    bool ok = false;
    const PictureView view = Record().View();
    if (view.bits && pf::StartDocument(printer, DOCUMENT_NAME)) {
        const pf::PrinterCaps caps = pf::QueryPrinterCaps(printer);
        const PrintPlacement place = PlaceOnPage(viewerOptions, caps, view.cx, view.cy);
        // The rectangle's far corner is the start plus the size on each axis, pinned by FarEdge.
        const pf::Rect to{place.x, place.y, FarEdge(place.x, place.w), FarEdge(place.y, place.h)};
        pf::DrawBitmapOnPrinter(printer, *view.header, view.bits, InfoOf(view), to);
        ok = pf::EndDocument(printer);
    }
    // ClosePrinter runs for every printer that was opened, even when printing failed; the result
    // is true only when both the document and the close succeeded.
    return pf::ClosePrinter(printer) && ok;
}
