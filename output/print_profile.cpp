// The default printer, its profile entry and its job properties.
#include <cstring>
#include <new>

#include "output/print.h"

namespace {

// An entry of the system profile in a buffer of its own size, or null.
std::unique_ptr<char[]> ReadProfileEntry(const std::string& application, const std::string& key)
{
    std::size_t size = 0;
    if (!pf::QueryProfileSize(application, key, &size) || size == 0)
        return nullptr;
    std::unique_ptr<char[]> text(new (std::nothrow) char[size]);
    if (!text || !pf::QueryProfileString(application, key, text.get(), size))
        return nullptr;
    text[size - 1] = '\0';  // whatever the entry held, the text ends in the buffer
    return text;
}

// Cuts `text` at its first `separator`; the part after it, or null when there is none.
char* CutAt(char* text, char separator)
{
    char* found = std::strchr(text, separator);
    if (!found)
        return nullptr;
    *found = '\0';
    return found + 1;
}

}  // namespace

std::optional<std::string> FindDefaultPrinter()
{
    std::unique_ptr<char[]> entry = ReadProfileEntry("PM_SPOOLER", "PRINTER");
    if (!entry)
        return std::nullopt;
    // "name;": the name ends at the first ';' and must not be empty.
    char* separator = std::strchr(entry.get(), ';');
    if (!separator || separator == entry.get())
        return std::nullopt;
    return std::string(entry.get(), separator);
}

std::unique_ptr<PrinterDetails> GetPrinterDetails(const std::string& printerName)
{
    auto details = std::unique_ptr<PrinterDetails>(new (std::nothrow) PrinterDetails);
    if (!details)
        return nullptr;
    details->buffer = ReadProfileEntry("PM_SPOOLER_PRINTER", printerName);
    if (!details->buffer)
        return nullptr;

    // "port;drivers;queues;...": the port and the drivers must not be empty
    // and the third ';' must be there.
    char* port = details->buffer.get();
    char* drivers = CutAt(port, ';');
    if (!drivers || *port == '\0')
        return nullptr;
    char* queues = CutAt(drivers, ';');
    if (!queues || *drivers == '\0')
        return nullptr;
    if (!CutAt(queues, ';'))
        return nullptr;

    if (*queues != '\0') {
        CutAt(queues, ',');  // the first queue only
        details->queue = queues;
    }
    // The first driver, "DRIVER.Device" or "DRIVER".
    CutAt(drivers, ',');
    details->device = CutAt(drivers, '.');
    details->driver = drivers;
    return details;
}

std::unique_ptr<DriverData> GetJobProperties(const char* driver, const char* device, const std::string& printerName)
{
    const std::string driverName = driver ? driver : "";
    const std::string deviceName = device ? device : "";
    const long size = pf::PostDeviceModes(nullptr, driverName, deviceName, printerName, pf::DPDM_CHANGEPROP);
    if (size == pf::DPDM_ERROR || size <= 0)
        return nullptr;
    auto properties = std::unique_ptr<DriverData>(new (std::nothrow) DriverData);
    if (!properties)
        return nullptr;
    properties->bytes.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size)]());
    if (!properties->bytes)
        return nullptr;
    properties->size = static_cast<std::size_t>(size);
    // The driver fills at most the size it asked for.
    const long filled =
        pf::PostDeviceModes(properties->bytes.get(), driverName, deviceName, printerName, pf::DPDM_CHANGEPROP);
    if (filled == pf::DPDM_ERROR || filled > size)
        return nullptr;
    return properties;
}
