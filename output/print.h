// Printing: the Print dialog, the default printer from the system profile,
// the placement of the image on the page and the print job.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/options.h"
#include "platform/platform.h"

// The unit button checked while the Print dialog is open (IDC_PRINT_UNIT_CM
// or IDC_PRINT_UNIT_IN).
extern std::int16_t printDialogUnit;

// Dialog procedure of the Print dialog; it ends with 1 (OK) or 0 (Cancel).
pf::Param PrintDialogProc(pf::Window dialog, pf::Message msg, pf::Param mp1, pf::Param mp2);

// The default printer's name from the system profile, or nothing.
std::optional<std::string> FindDefaultPrinter();

// A printer's profile entry cut into pieces: the pointers point into
// `buffer` and are null when the entry lacks that piece.
struct PrinterDetails {
    std::unique_ptr<char[]> buffer;
    const char* queue = nullptr;
    const char* driver = nullptr;
    const char* device = nullptr;
};
// The details of a printer, or null when its entry is missing or broken.
std::unique_ptr<PrinterDetails> GetPrinterDetails(const std::string& printerName);

// The driver's job properties for a printer, as an opaque block.
struct DriverData {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
};
// The job properties, or null when the driver has none to give.
std::unique_ptr<DriverData> GetJobProperties(const char* driver, const char* device, const std::string& printerName);

// Prints the displayed image on the default printer; true when every step
// succeeded. Nothing is shown whatever happens.
bool PrintImage();

// Where the image lands on the page, in printer pels, origin at the
// bottom-left corner of the printable page.
struct PrintPlacement {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};
PrintPlacement PlaceOnPage(const ViewerOptions& options, const pf::PrinterCaps& caps, std::uint32_t cx,
                           std::uint32_t cy);
