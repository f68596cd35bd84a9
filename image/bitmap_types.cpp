#include "image/bitmap_types.h"

#include <new>

#include "image/endian.h"

void StoreHeader2(const BITMAPINFOHEADER2& h, std::uint8_t out[kHeader2Bytes])
{
    PutU32Le(out + 0, h.cbFix);
    PutU32Le(out + 4, h.cx);
    PutU32Le(out + 8, h.cy);
    PutU16Le(out + 12, h.cPlanes);
    PutU16Le(out + 14, h.cBitCount);
    PutU32Le(out + 16, h.ulCompression);
    PutU32Le(out + 20, h.cbImage);
    PutU32Le(out + 24, h.cxResolution);
    PutU32Le(out + 28, h.cyResolution);
    PutU32Le(out + 32, h.cclrUsed);
    PutU32Le(out + 36, h.cclrImportant);
    PutU16Le(out + 40, h.usUnits);
    PutU16Le(out + 42, h.usReserved);
    PutU16Le(out + 44, h.usRecording);
    PutU16Le(out + 46, h.usRendering);
    PutU32Le(out + 48, h.cSize1);
    PutU32Le(out + 52, h.cSize2);
    PutU32Le(out + 56, h.ulColorEncoding);
    PutU32Le(out + 60, h.ulIdentifier);
}

BITMAPINFOHEADER2 LoadHeader2(const std::uint8_t in[kHeader2Bytes])
{
    BITMAPINFOHEADER2 h;
    h.cbFix = GetU32Le(in + 0);
    h.cx = GetU32Le(in + 4);
    h.cy = GetU32Le(in + 8);
    h.cPlanes = GetU16Le(in + 12);
    h.cBitCount = GetU16Le(in + 14);
    h.ulCompression = GetU32Le(in + 16);
    h.cbImage = GetU32Le(in + 20);
    h.cxResolution = GetU32Le(in + 24);
    h.cyResolution = GetU32Le(in + 28);
    h.cclrUsed = GetU32Le(in + 32);
    h.cclrImportant = GetU32Le(in + 36);
    h.usUnits = GetU16Le(in + 40);
    h.usReserved = GetU16Le(in + 42);
    h.usRecording = GetU16Le(in + 44);
    h.usRendering = GetU16Le(in + 46);
    h.cSize1 = GetU32Le(in + 48);
    h.cSize2 = GetU32Le(in + 52);
    h.ulColorEncoding = GetU32Le(in + 56);
    h.ulIdentifier = GetU32Le(in + 60);
    return h;
}

std::unique_ptr<BITMAPINFOHEADER2> NewHeader2(const BITMAPINFOHEADER2& init)
{
    return std::unique_ptr<BITMAPINFOHEADER2>(new (std::nothrow) BITMAPINFOHEADER2(init));
}

std::unique_ptr<BITMAPINFO2> NewInfo2(const BITMAPINFOHEADER2& header, std::size_t colorCount)
{
    std::unique_ptr<BITMAPINFO2> info(new (std::nothrow) BITMAPINFO2);
    if (!info)
        return nullptr;
    info->header = header;
    try {
        info->colors.resize(colorCount);
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const std::length_error&) {
        return nullptr;
    }
    return info;
}

std::uint32_t ColorCountForDepth(std::uint32_t bitCount)
{
    return bitCount > 23 ? 0 : (std::uint32_t{1} << bitCount);
}
