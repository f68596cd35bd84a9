// The clipboard on Qt: the desktop's clipboard through QClipboard. A copied
// image is offered as a QImage (other programs get image/png, image/bmp and
// the other types Qt exports) and, beside it, as the program's own rows in a
// private format, so that a copy pasted into this program or another copy of
// it comes back at its depth with its bytes and colour table. Any image
// another program offers can be pasted, at 1, 8 or 24 bits, with
// transparency flattened onto white.
#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <cstring>
#include <new>
#include <vector>

#include "image/bitmap_types.h"
#include "image/endian.h"
#include "image/image_limits.h"
#include "platform/platform.h"
#include "platform/qt/qt_platform.h"

namespace {

bool clipboardOpen = false;
pf::Bitmap clipboardBitmap = 0;  // the bitmap made from the clipboard's image, owned here

QClipboard* SystemClipboard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

QRgb OverWhite(QRgb color)
{
    const int alpha = qAlpha(color);
    const auto blend = [alpha](int channel) { return (channel * alpha + 255 * (255 - alpha) + 127) / 255; };
    return qRgb(blend(qRed(color)), blend(qGreen(color)), blend(qBlue(color)));
}

// The rows and table of a picture at the depth that suits it: two-colour
// images at 1 bit with a set bit black, other palette and gray images at 8
// bits, everything else at 24. Colours with transparency are laid on white.
struct Rows {
    BITMAPINFOHEADER2 header;
    BITMAPINFO2 info;
    std::vector<std::uint8_t> bits;
};

bool IsTwoColour(const QImage& picture)
{
    return picture.format() == QImage::Format_Mono || picture.format() == QImage::Format_MonoLSB;
}

bool IsPalette(const QImage& picture)
{
    return picture.format() == QImage::Format_Indexed8 || picture.format() == QImage::Format_Grayscale8;
}

std::uint16_t DepthFor(const QImage& picture)
{
    return IsTwoColour(picture) ? 1 : IsPalette(picture) ? 8 : 24;
}

// The depth a bitmap goes back to: the depth of the rows it was made from
// when its picture still fits them (16 colours at most for 4 bits), else
// what suits the picture.
std::uint16_t DepthFor(pf::Bitmap bitmap, const QImage& picture)
{
    if (QtBitmapDepth(bitmap) == 4 && picture.format() == QImage::Format_Indexed8 && picture.colorCount() <= 16)
        return 4;
    return DepthFor(picture);
}

bool RowsFromPicture(const QImage& source, std::uint16_t depth, Rows* rows)
{
    if (source.isNull() || source.width() > 0xFFFF || source.height() > 0xFFFF)
        return false;
    ImageSize size;
    if (!CheckImageSize(static_cast<std::uint32_t>(source.width()), static_cast<std::uint32_t>(source.height()), depth,
                        &size))
        return false;
    QImage picture;
    if (depth == 1)
        picture = source.convertToFormat(QImage::Format_Mono);
    else if (depth == 4 || depth == 8)
        picture = source.convertToFormat(QImage::Format_Indexed8);
    else if (source.hasAlphaChannel())
        picture = source.convertToFormat(QImage::Format_ARGB32);
    else
        picture = source.convertToFormat(QImage::Format_RGB32);
    if (picture.isNull())
        return false;

    rows->header = BITMAPINFOHEADER2{};
    rows->header.cx = static_cast<std::uint32_t>(picture.width());
    rows->header.cy = static_cast<std::uint32_t>(picture.height());
    rows->header.cBitCount = depth;
    const std::size_t tableSize = depth == 24 ? 0 : std::size_t{1} << depth;
    rows->header.cclrUsed = static_cast<std::uint32_t>(tableSize);
    rows->info.header = rows->header;
    rows->info.colors.assign(tableSize, RGB2{});
    try {
        rows->bits.assign(size.totalBytes, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }

    QList<QRgb> table = picture.colorTable();
    for (QRgb& color : table)
        color = OverWhite(color);
    // The record's two-colour rule: entry 0 white, entry 1 black, a set bit black.
    bool invert = false;
    if (depth == 1) {
        const auto luma = [](QRgb c) { return 30 * qRed(c) + 59 * qGreen(c) + 11 * qBlue(c); };
        const QRgb first = table.value(0, qRgb(0, 0, 0));
        const QRgb second = table.value(1, qRgb(255, 255, 255));
        invert = luma(first) < luma(second);
        rows->info.colors[0] = {255, 255, 255, 0};
        rows->info.colors[1] = {0, 0, 0, 0};
    } else {
        for (qsizetype i = 0; i < table.size() && i < static_cast<qsizetype>(tableSize); ++i)
            rows->info.colors[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(qBlue(table[i])),
                                                              static_cast<std::uint8_t>(qGreen(table[i])),
                                                              static_cast<std::uint8_t>(qRed(table[i])), 0};
    }

    const int width = picture.width();
    const int height = picture.height();
    for (int y = 0; y < height; ++y) {
        // Bottom row first.
        std::uint8_t* row = rows->bits.data() + static_cast<std::uint64_t>(height - 1 - y) * size.rowSize;
        const uchar* line = picture.constScanLine(y);
        if (depth == 1) {
            const std::size_t bytes = static_cast<std::size_t>((width + 7) / 8);
            for (std::size_t i = 0; i < bytes; ++i)
                row[i] = invert ? static_cast<std::uint8_t>(~line[i]) : line[i];
            if (width % 8)  // pad bits of the last byte stay clear
                row[bytes - 1] &= static_cast<std::uint8_t>(0xFF << (8 - width % 8));
        } else if (depth == 4) {
            for (int x = 0; x < width; ++x)
                row[x / 2] |= static_cast<std::uint8_t>((line[x] & 0x0F) << (x % 2 ? 0 : 4));
        } else if (depth == 8) {
            std::memcpy(row, line, static_cast<std::size_t>(width));
        } else {
            const QRgb* pixels = reinterpret_cast<const QRgb*>(line);
            for (int x = 0; x < width; ++x) {
                const QRgb color = OverWhite(picture.hasAlphaChannel() ? pixels[x] : (pixels[x] | 0xFF000000u));
                row[3 * x] = static_cast<std::uint8_t>(qBlue(color));
                row[3 * x + 1] = static_cast<std::uint8_t>(qGreen(color));
                row[3 * x + 2] = static_cast<std::uint8_t>(qRed(color));
            }
        }
    }
    return true;
}

// A bitmap of the platform layer holding the picture at this depth, 0 when it cannot be made.
pf::Bitmap BitmapFromPicture(const QImage& picture, std::uint16_t depth)
{
    Rows rows;
    if (!RowsFromPicture(picture, depth, &rows))
        return 0;
    return pf::CreateBitmap(0, rows.header, rows.bits.data(), rows.info);
}

// The private format: "LUMYROWS", then width and height (32 bits each),
// depth and a zero (16 bits each), the colour count (32 bits), the table
// (blue, green, red, 0 per entry) and the rows, bottom row first, padded to 4
// bytes; numbers little-endian.
const QString kRowsFormat = QStringLiteral("application/x-lumy-bitmap-rows");
constexpr char kRowsTag[8] = {'L', 'U', 'M', 'Y', 'R', 'O', 'W', 'S'};
constexpr std::size_t kRowsHead = 8 + 4 + 4 + 2 + 2 + 4;

QByteArray RowsPayload(const Rows& rows)
{
    const std::size_t tableBytes = rows.info.colors.size() * 4;
    QByteArray payload(static_cast<qsizetype>(kRowsHead + tableBytes + rows.bits.size()), '\0');
    auto* p = reinterpret_cast<std::uint8_t*>(payload.data());
    std::memcpy(p, kRowsTag, sizeof kRowsTag);
    PutU32Le(p + 8, rows.header.cx);
    PutU32Le(p + 12, rows.header.cy);
    PutU16Le(p + 16, rows.header.cBitCount);
    PutU16Le(p + 18, 0);
    PutU32Le(p + 20, static_cast<std::uint32_t>(rows.info.colors.size()));
    std::uint8_t* entry = p + kRowsHead;
    for (const RGB2& color : rows.info.colors) {
        entry[0] = color.bBlue;
        entry[1] = color.bGreen;
        entry[2] = color.bRed;
        entry[3] = 0;
        entry += 4;
    }
    std::memcpy(entry, rows.bits.data(), rows.bits.size());
    return payload;
}

// A bitmap made from a private payload; 0 when it is not one in every
// detail (another program may put anything under any name).
pf::Bitmap BitmapFromPayload(const QByteArray& payload)
{
    const auto size = static_cast<std::size_t>(payload.size());
    const auto* p = reinterpret_cast<const std::uint8_t*>(payload.constData());
    if (size < kRowsHead || std::memcmp(p, kRowsTag, sizeof kRowsTag) != 0)
        return 0;
    BITMAPINFOHEADER2 header;
    header.cx = GetU32Le(p + 8);
    header.cy = GetU32Le(p + 12);
    header.cBitCount = GetU16Le(p + 16);
    const std::uint32_t colorCount = GetU32Le(p + 20);
    const std::uint16_t depth = header.cBitCount;
    ImageSize imageSize;
    if ((depth != 1 && depth != 4 && depth != 8 && depth != 24) || colorCount != (depth == 24 ? 0u : 1u << depth) ||
        header.cx > 0xFFFF || header.cy > 0xFFFF || !CheckImageSize(header.cx, header.cy, depth, &imageSize))
        return 0;
    const std::size_t tableBytes = std::size_t{colorCount} * 4;
    if (size - kRowsHead < tableBytes || size - kRowsHead - tableBytes != imageSize.totalBytes)
        return 0;
    header.cclrUsed = colorCount;
    BITMAPINFO2 info;
    info.header = header;
    info.colors.resize(colorCount);
    for (std::uint32_t i = 0; i < colorCount; ++i) {
        const std::uint8_t* entry = p + kRowsHead + 4 * std::size_t{i};
        info.colors[i] = {entry[0], entry[1], entry[2], 0};
    }
    return pf::CreateBitmap(0, header, p + kRowsHead + tableBytes, info);
}

void DropClipboardBitmap()
{
    if (clipboardBitmap)
        pf::DeleteBitmap(clipboardBitmap);
    clipboardBitmap = 0;
}

}  // namespace

namespace pf {

bool OpenClipboard()
{
    if (clipboardOpen || !SystemClipboard())
        return false;
    clipboardOpen = true;
    return true;
}

void CloseClipboard()
{
    clipboardOpen = false;
    DropClipboardBitmap();
}

void EmptyClipboard()
{
    if (QClipboard* clipboard = SystemClipboard(); clipboard && clipboardOpen)
        clipboard->clear();
}

bool SetClipboardBitmap(Bitmap bitmap)
{
    const QImage picture = QtBitmapImage(bitmap);
    Rows rows;
    const bool haveRows = RowsFromPicture(picture, DepthFor(bitmap, picture), &rows);
    DeleteBitmap(bitmap);  // the clipboard holds its own copy of the picture
    QClipboard* clipboard = SystemClipboard();
    if (!clipboard || !clipboardOpen || picture.isNull())
        return false;
    auto* data = new QMimeData;
    data->setImageData(picture);
    if (haveRows) {
        // Without memory for a second copy the picture alone is offered.
        try {
            data->setData(kRowsFormat, RowsPayload(rows));
        } catch (const std::bad_alloc&) {
        }
    }
    clipboard->setMimeData(data);  // the clipboard owns it
    return true;
}

Bitmap QueryClipboardBitmap()
{
    QClipboard* clipboard = SystemClipboard();
    if (!clipboard || !clipboardOpen)
        return 0;
    DropClipboardBitmap();
    const QMimeData* data = clipboard->mimeData();
    if (!data)
        return 0;
    // Our own rows first; a payload that does not hold up falls back to the picture.
    if (data->hasFormat(kRowsFormat))
        clipboardBitmap = BitmapFromPayload(data->data(kRowsFormat));
    if (!clipboardBitmap && data->hasImage()) {
        const QImage picture = qvariant_cast<QImage>(data->imageData());
        clipboardBitmap = BitmapFromPicture(picture, DepthFor(picture));
    }
    return clipboardBitmap;
}

bool ClipboardHoldsBitmap()
{
    QClipboard* clipboard = SystemClipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data && (data->hasImage() || data->hasFormat(kRowsFormat));
}

bool QueryBitmapParameters(Bitmap bitmap, BitmapParameters* parameters)
{
    const QImage picture = QtBitmapImage(bitmap);
    if (picture.isNull() || picture.width() > 0xFFFF || picture.height() > 0xFFFF)
        return false;
    parameters->cx = static_cast<std::uint16_t>(picture.width());
    parameters->cy = static_cast<std::uint16_t>(picture.height());
    parameters->cPlanes = 1;
    parameters->cBitCount = DepthFor(bitmap, picture);
    return true;
}

Bitmap CopyBitmap(Bitmap bitmap)
{
    const QImage picture = QtBitmapImage(bitmap);
    return BitmapFromPicture(picture, DepthFor(bitmap, picture));
}

bool QueryBitmapBits(Bitmap bitmap, std::uint8_t* bits, BITMAPINFO2* info)
{
    Rows rows;
    const QImage picture = QtBitmapImage(bitmap);
    if (!bits || !info || !RowsFromPicture(picture, DepthFor(bitmap, picture), &rows))
        return false;
    if (info->header.cx != rows.header.cx || info->header.cy != rows.header.cy ||
        info->header.cBitCount != rows.header.cBitCount)
        return false;
    std::memcpy(bits, rows.bits.data(), rows.bits.size());
    std::fill(info->colors.begin(), info->colors.end(), RGB2{});
    std::copy_n(rows.info.colors.begin(), std::min(rows.info.colors.size(), info->colors.size()), info->colors.begin());
    return true;
}

}  // namespace pf
