// The headless clipboard, system profile and printer.
#include "tests/headless/headless_output.h"

#include <algorithm>
#include <cstring>

#include "image/image_limits.h"
#include "tests/headless/headless.h"

namespace headless {

namespace {
// One OutputState serves the whole process. Output() hands it out without taking Mutex().
OutputState output;
}  // namespace

OutputState& Output()
{
    return output;
}

void ResetOutput()
{
    std::lock_guard lock(Mutex());
    output = OutputState{};
}

// Seeds the clipboard without needing it open. The previous clipboard bitmap leaves the live
// bitmaps, and the new handle is not counted in bitmapsCreated.
pf::Bitmap PutClipboardBitmap(const BITMAPINFOHEADER2& format, const std::vector<std::uint8_t>& bits,
                              const std::vector<RGB2>& colors)
{
    std::lock_guard lock(Mutex());
    State& s = Current();
    if (output.clipboardBitmap)
        s.bitmaps.erase(output.clipboardBitmap);
    BITMAPINFO2 info{format, colors};
    const pf::Bitmap handle = s.nextBitmap++;
    s.bitmaps.emplace(handle, BitmapRecord{format, info, bits});
    output.clipboardBitmap = handle;
    output.clipboardHoldsText = false;
    return handle;
}

// Text replaces any bitmap, and that bitmap's record is erased.
void PutClipboardText()
{
    std::lock_guard lock(Mutex());
    if (output.clipboardBitmap)
        Current().bitmaps.erase(output.clipboardBitmap);
    output.clipboardBitmap = 0;
    output.clipboardHoldsText = true;
}

// The printer list under PM_SPOOLER/PRINTER is overwritten with just "name;", so only the last
// installed printer is listed. The properties are what PostDeviceModes serves for that name.
void InstallPrinter(const std::string& name, const std::string& entry, const std::string& properties)
{
    std::lock_guard lock(Mutex());
    output.profile[{"PM_SPOOLER", "PRINTER"}] = name + ";";
    output.profile[{"PM_SPOOLER_PRINTER", name}] = entry;
    output.jobProperties[name] = properties;
}

}  // namespace headless

using headless::Current;
using headless::Mutex;
using headless::output;

namespace pf {

namespace {

// Printer handles are 1-based indexes into jobs, so handle n is jobs[n-1]. Jobs are never removed,
// which means handles are not reused. A closed job makes every call on its handle fail.
headless::PrintJobRecord* FindJob(Printer printer)
{
    if (printer == 0 || printer > output.jobs.size())
        return nullptr;
    headless::PrintJobRecord* job = &output.jobs[printer - 1];
    return job->closed ? nullptr : job;
}

}  // namespace

bool OpenClipboard()
{
    std::lock_guard lock(Mutex());
    // Fails while a test marks the clipboard busy or it is already open. Only successful opens are
    // counted.
    if (output.clipboardBusy || output.clipboardOpen)
        return false;
    output.clipboardOpen = true;
    ++output.clipboardOpens;
    return true;
}

void CloseClipboard()
{
    std::lock_guard lock(Mutex());
    output.clipboardOpen = false;
}

void EmptyClipboard()
{
    std::lock_guard lock(Mutex());
    if (!output.clipboardOpen)
        return;
    if (output.clipboardBitmap)
        Current().bitmaps.erase(output.clipboardBitmap);
    output.clipboardBitmap = 0;
    output.clipboardHoldsText = false;
}

bool SetClipboardBitmap(Bitmap bitmap)
{
    std::lock_guard lock(Mutex());
    headless::State& s = Current();
    // On failure the bitmap passed in is erased anyway, so the call consumes it either way.
    // Setting the same bitmap twice keeps it.
    if (!output.clipboardOpen || !s.bitmaps.count(bitmap)) {
        s.bitmaps.erase(bitmap);
        return false;
    }
    if (output.clipboardBitmap && output.clipboardBitmap != bitmap)
        s.bitmaps.erase(output.clipboardBitmap);
    output.clipboardBitmap = bitmap;
    output.clipboardHoldsText = false;
    return true;
}

Bitmap QueryClipboardBitmap()
{
    std::lock_guard lock(Mutex());
    // Returns 0 while the clipboard is closed, unlike ClipboardHoldsBitmap, which ignores the open
    // state.
    return output.clipboardOpen ? output.clipboardBitmap : 0;
}

bool ClipboardHoldsBitmap()
{
    std::lock_guard lock(Mutex());
    return output.clipboardBitmap != 0;
}

bool QueryBitmapParameters(Bitmap bitmap, BitmapParameters* parameters)
{
    std::lock_guard lock(Mutex());
    const auto found = Current().bitmaps.find(bitmap);
    if (found == Current().bitmaps.end())
        return false;
    const BITMAPINFOHEADER2& format = found->second.format;
    // Width and height are narrowed to 16 bits.
    parameters->cx = static_cast<std::uint16_t>(format.cx);
    parameters->cy = static_cast<std::uint16_t>(format.cy);
    parameters->cPlanes = format.cPlanes;
    parameters->cBitCount = format.cBitCount;
    return true;
}

Bitmap CopyBitmap(Bitmap bitmap)
{
    std::lock_guard lock(Mutex());
    headless::State& s = Current();
    const auto found = s.bitmaps.find(bitmap);
    // A copy counts in bitmapsCreated and fails whenever failBitmapCreation is set.
    if (s.failBitmapCreation || found == s.bitmaps.end())
        return 0;
    headless::BitmapRecord copy = found->second;
    const Bitmap handle = s.nextBitmap++;
    s.bitmaps.emplace(handle, std::move(copy));
    ++s.bitmapsCreated;
    return handle;
}

bool QueryBitmapBits(Bitmap bitmap, std::uint8_t* bits, BITMAPINFO2* info)
{
    std::lock_guard lock(Mutex());
    const auto found = Current().bitmaps.find(bitmap);
    if (found == Current().bitmaps.end() || !bits || !info)
        return false;
    const headless::BitmapRecord& record = found->second;
    // Only the bitmap's own depth, and only when its pixels were kept.
    ImageSize size;
    // The caller's header must match the bitmap's depth and size exactly. The kept rows must also
    // hold exactly totalBytes bytes, and rows are only kept while keepBitmapPixels is set.
    if (info->header.cBitCount != record.format.cBitCount || info->header.cx != record.format.cx ||
        info->header.cy != record.format.cy ||
        !CheckImageSize(record.format.cx, record.format.cy, record.format.cBitCount, &size) ||
        record.bits.size() != size.totalBytes)
        return false;
    std::memcpy(bits, record.bits.data(), record.bits.size());
    const std::size_t colors = std::min(info->colors.size(), record.info.colors.size());
    // The caller's table is zeroed before the copy. For example, 256 entries asked against 16 kept
    // gives 16 copied and 240 zero.
    std::fill(info->colors.begin(), info->colors.end(), RGB2{});
    std::copy_n(record.info.colors.begin(), colors, info->colors.begin());
    return true;
}

bool QueryProfileSize(const std::string& application, const std::string& key, std::size_t* size)
{
    std::lock_guard lock(Mutex());
    const auto found = output.profile.find({application, key});
    if (found == output.profile.end())
        return false;
    *size = found->second.size() + 1;
    return true;
}

bool QueryProfileString(const std::string& application, const std::string& key, char* buffer, std::size_t size)
{
    std::lock_guard lock(Mutex());
    const auto found = output.profile.find({application, key});
    if (found == output.profile.end() || !buffer || size == 0)
        return false;
    // Copies at most size-1 characters and always writes the terminator.
    const std::size_t length = std::min(found->second.size(), size - 1);
    std::memcpy(buffer, found->second.data(), length);
    buffer[length] = '\0';
    return true;
}

long PostDeviceModes(std::uint8_t* buffer, const std::string& driver, const std::string& device,
                     const std::string& printer, std::uint32_t)
{
    std::lock_guard lock(Mutex());
    // Every query is logged, including the ones that fail.
    output.deviceModeQueries.push_back(driver + "|" + device + "|" + printer);
    const auto found = output.jobProperties.find(printer);
    if (found == output.jobProperties.end())
        return DPDM_ERROR;
    // A null buffer makes this a size query. The properties are copied without a terminator, so
    // the buffer must hold the returned size.
    if (buffer)
        std::memcpy(buffer, found->second.data(), found->second.size());
    return static_cast<long>(found->second.size());
}

Printer OpenPrinter(const PrintJobSetup& setup)
{
    std::lock_guard lock(Mutex());
    if (output.failOpen)
        return 0;
    headless::PrintJobRecord job;
    job.setup = setup;
    job.setup.driverData = nullptr;
    // The driver data is copied into the job and the pointer is cleared, so the caller's buffer
    // need not outlive the call.
    if (setup.driverData)
        job.driverData.assign(setup.driverData, setup.driverData + setup.driverDataSize);
    output.jobs.push_back(std::move(job));
    ++output.printersOpen;
    // The new size is the new job's 1-based handle.
    return output.jobs.size();
}

bool StartDocument(Printer printer, const std::string& title)
{
    std::lock_guard lock(Mutex());
    headless::PrintJobRecord* job = FindJob(printer);
    if (!job || output.failStart)
        return false;
    job->title = title;
    job->started = true;
    return true;
}

PrinterCaps QueryPrinterCaps(Printer printer)
{
    std::lock_guard lock(Mutex());
    // An unknown or closed printer gets default caps.
    return FindJob(printer) ? output.caps : PrinterCaps{};
}

void DrawBitmapOnPrinter(Printer printer, const BITMAPINFOHEADER2& format, const std::uint8_t*, const BITMAPINFO2&,
                         Rect to)
{
    std::lock_guard lock(Mutex());
    // Only the format and target rectangle are kept. Draws before StartDocument or after
    // EndDocument are dropped.
    if (headless::PrintJobRecord* job = FindJob(printer); job && job->started && !job->ended)
        job->draws.push_back({format, to});
}

bool EndDocument(Printer printer)
{
    std::lock_guard lock(Mutex());
    headless::PrintJobRecord* job = FindJob(printer);
    if (!job || !job->started || output.failEnd)
        return false;
    job->ended = true;
    return true;
}

bool ClosePrinter(Printer printer)
{
    std::lock_guard lock(Mutex());
    headless::PrintJobRecord* job = FindJob(printer);
    // A second close fails through FindJob. With failClose set, the job is still closed and
    // counted down before false is returned.
    if (!job)
        return false;
    job->closed = true;
    --output.printersOpen;
    return !output.failClose;
}

}  // namespace pf
