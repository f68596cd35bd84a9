// Turning the record's bitmap layout into a QImage.
#pragma once

#include <QImage>
#include <cstdint>

#include "image/bitmap_types.h"

// A top-down QImage of the bottom-up rows: 1-bit with a set bit black, 4- and
// 8-bit through the colour table, 24-bit blue-green-red. A null image for
// depths the display does not know or a missing table.
QImage ImageFromBitmap(const BITMAPINFOHEADER2& format, const std::uint8_t* bits, const BITMAPINFO2& info);
