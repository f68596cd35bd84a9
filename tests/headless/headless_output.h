// The in-memory clipboard, system profile and printer of the headless
// platform layer. Tests script what they hold and read what was printed.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "image/bitmap_types.h"
#include "platform/platform.h"

namespace headless {

// One bitmap drawn on a printed page.
struct PrintedBitmap {
    BITMAPINFOHEADER2 format;
    pf::Rect to;
};

// A job as the fake printer saw it.
struct PrintJobRecord {
    pf::PrintJobSetup setup;               // driverData points nowhere after the call
    std::vector<std::uint8_t> driverData;  // a copy of the job properties
    std::string title;
    bool started = false;
    bool ended = false;
    bool closed = false;
    std::vector<PrintedBitmap> draws;
};

struct OutputState {
    // Clipboard.
    bool clipboardBusy = false;  // another program holds it: opening fails
    bool clipboardOpen = false;
    pf::Bitmap clipboardBitmap = 0;   // a live bitmap of the headless layer, owned by the clipboard
    bool clipboardHoldsText = false;  // data of another kind only
    int clipboardOpens = 0;

    // System profile: (application, key) → text.
    std::map<std::pair<std::string, std::string>, std::string> profile;

    // Printer driver: job properties per printer name.
    std::map<std::string, std::string> jobProperties;
    std::vector<std::string> deviceModeQueries;  // "driver|device|printer" of each PostDeviceModes

    // Printer.
    pf::PrinterCaps caps{11811, 11811, 2400, 3400};
    bool failOpen = false;
    bool failStart = false;
    bool failEnd = false;
    bool failClose = false;
    std::vector<PrintJobRecord> jobs;  // every job opened
    int printersOpen = 0;
};

OutputState& Output();
// Forgets the clipboard, profile and printer (headless::Reset does not).
void ResetOutput();

// Puts a bitmap with these rows and table on the clipboard, as another
// program would; the pixels are kept whatever keepBitmapPixels says.
pf::Bitmap PutClipboardBitmap(const BITMAPINFOHEADER2& format, const std::vector<std::uint8_t>& bits,
                              const std::vector<RGB2>& colors);
// The clipboard holds text only.
void PutClipboardText();

// A default printer in the profile: "PM_SPOOLER"/"PRINTER" = name + ";",
// "PM_SPOOLER_PRINTER"/name = entry, and job properties for it.
void InstallPrinter(const std::string& name, const std::string& entry, const std::string& properties);

}  // namespace headless
