/*
 * Turns bottom-up pixel rows with a header and colour table into a top-down QImage.
 * ImageFromBitmap checks the size with CheckImageSize, allocates through NewLargeImage in a format
 * chosen by depth, fills its table from ColorTable, and then copies each row in reverse order.
 */
#include "platform/qt/qt_bitmap.h"

#include <cstring>

#include "image/image_limits.h"
#include "platform/qt/qt_large_image.h"

namespace {

QList<QRgb> ColorTable(const BITMAPINFO2& info, std::size_t count)
{
    // Entries that info.colors lacks stay black: a 4-bit table with 2 colours gets 14 black ones.
    QList<QRgb> table(static_cast<qsizetype>(count), qRgb(0, 0, 0));
    for (std::size_t i = 0; i < count && i < info.colors.size(); ++i) {
        const RGB2& c = info.colors[i];
        table[static_cast<qsizetype>(i)] = qRgb(c.bRed, c.bGreen, c.bBlue);
    }
    return table;
}

}  // namespace

QImage ImageFromBitmap(const BITMAPINFOHEADER2& format, const std::uint8_t* bits, const BITMAPINFO2& info)
{
    ImageSize size;
    if (!bits || !CheckImageSize(format.cx, format.cy, format.cBitCount, &size))
        return {};
    const int width = static_cast<int>(format.cx);
    const int height = static_cast<int>(format.cy);

    QImage out;
    switch (format.cBitCount) {
    case 1:
        out = NewLargeImage(width, height, QImage::Format_Mono);
        // The program's rule for two-colour images: a clear bit is white, a set bit black.
        out.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        break;
    case 4:
    case 8:
        out = NewLargeImage(width, height, QImage::Format_Indexed8);
        // Four-bit images are held as Indexed8 too, so each nibble is unpacked into its own byte
        // below.
        out.setColorTable(ColorTable(info, format.cBitCount == 4 ? 16 : 256));
        break;
    case 24:
        out = NewLargeImage(width, height, QImage::Format_BGR888);
        break;
    default:
        return {};
    }
    if (out.isNull())
        return {};

    for (int y = 0; y < height; ++y) {
        // Rows are flipped and stepped by the padded rowSize: with height 3, image row 0 reads
        // source row 2.
        const std::uint8_t* row = bits + static_cast<std::uint64_t>(height - 1 - y) * size.rowSize;
        uchar* line = out.scanLine(y);
        if (format.cBitCount == 4) {
            for (int x = 0; x < width; ++x) {
                const std::uint8_t byte = row[x / 2];
                // High nibble first: byte 0xAB gives pixel 0 the index 0xA and pixel 1 the index
                // 0xB.
                line[x] = (x % 2 == 0) ? static_cast<uchar>(byte >> 4) : static_cast<uchar>(byte & 0x0F);
            }
        } else {
            // Only the pixel bytes are copied, not the padding: a width of 10 copies 2 bytes at 1
            // bit and 30 bytes at 24 bits.
            std::memcpy(line, row, static_cast<std::size_t>((width * format.cBitCount + 7) / 8));
        }
    }
    return out;
}
