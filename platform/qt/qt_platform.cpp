// Bitmaps, painting, palettes, the pointer and the tone on Qt. Bitmaps are
// QImages behind handles; a paint's presentation space wraps a QPainter.
#include <QApplication>
#include <QBackingStore>
#include <QCursor>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

#include "platform/qt/qt_platform.h"
#include "platform/platform.h"
#include "platform/qt/qt_bitmap.h"
#include "platform/qt/qt_window_internal.h"

namespace {

// What is drawn for a bitmap at one size with one pair of paint colours,
// kept so that repainting a large picture does not scale it again.
struct DrawCache {
    QSize size;
    QRgb neutral = 0;
    QRgb background = 0;
    QImage picture;
};

// A part of a bitmap reduced to a size, kept so that repainting a reduced
// view (or the fitted display on a scaled screen) does not reduce it again.
// `level` is the halved copy it was made from (0: the bitmap).
struct PartCache {
    int level = 0;
    QRect part;
    QSize size;
    QRgb neutral = 0;
    QRgb background = 0;
    QImage picture;
};

// The bitmap halved once, twice and so on, each pixel the average of four,
// in the paint's colours: a strongly reduced view is reduced from the
// nearest of them instead of from every pixel of a large picture.
struct HalvedCopies {
    QRgb neutral = 0;
    QRgb background = 0;
    std::vector<QImage> levels;  // levels[k - 1]: halved k times
};

struct BitmapEntry {
    QImage image;
    std::uint16_t depth = 0;  // of the rows it was made from: a 4-bit picture is held at 8 bits
    DrawCache cache;
    PartCache partCache;
    HalvedCopies halved;
};

// Bitmaps are made on the dithering thread too.
std::mutex bitmapMutex;
std::map<pf::Bitmap, BitmapEntry> bitmaps;
pf::Bitmap nextBitmap = 1;

bool waitCursorSet = false;

struct PaintContext {
    QWidget* widget = nullptr;
    QPainter* painter = nullptr;  // only during the widget's paint event
    QRgb neutral = qRgb(0, 0, 0);
    QRgb background = qRgb(255, 255, 255);
};

// A window larger than the screen (sized to a large picture) is painted only
// where it is on the screen: every pel painted is memory touched in the
// window's backing store, tens of megabytes for the whole window. The rest
// is painted when the window moves. Painting elsewhere (a grab of the
// window) covers everything asked for.
void LeaveOffScreenPartsUnpainted(QWidget* widget, QPainter& painter)
{
    auto* client = dynamic_cast<ClientWidget*>(widget);
    QBackingStore* store = widget->backingStore();
    if (!client || !store || !painter.paintEngine() || painter.paintEngine()->paintDevice() != store->paintDevice())
        return;
    const QRegion asked = RegionInPaint();
    const QRegion shown = client->OnScreenPart(asked);
    if (shown == asked)
        return;
    client->Owe(asked - shown);
    painter.setClipRegion(shown);
}

PaintContext* Context(pf::PresentationSpace ps)
{
    return reinterpret_cast<PaintContext*>(ps);
}

pf::PresentationSpace NewContext(pf::Window window, bool painting)
{
    auto* context = new PaintContext;
    context->widget = QtWindowWidget(window);
    if (painting && context->widget && context->widget == WidgetInPaint()) {
        context->painter = new QPainter(context->widget);
        LeaveOffScreenPartsUnpainted(context->widget, *context->painter);
    }
    return reinterpret_cast<pf::PresentationSpace>(context);
}

void FreeContext(pf::PresentationSpace ps)
{
    PaintContext* context = Context(ps);
    if (!context)
        return;
    delete context->painter;
    delete context;
}

// The picture to draw for `entry` at `size`: a two-colour bitmap takes the
// paint's colours (clear bits neutral, set bits background); a smaller size
// is scaled smoothly, so shrinking averages pels instead of dropping them.
// Enlarging is left to the painter, pel by pel, so the picture stays crisp
// and only the part on screen is scaled. Called with bitmapMutex held.
const QImage& PictureForDrawing(BitmapEntry& entry, QSize size, QRgb neutral, QRgb background)
{
    const QImage& source = entry.image;
    const QSize reduced(std::min(size.width(), source.width()), std::min(size.height(), source.height()));
    DrawCache& cache = entry.cache;
    if (!cache.picture.isNull() && cache.size == reduced && cache.neutral == neutral && cache.background == background)
        return cache.picture;

    QImage picture = source;
    if (picture.format() == QImage::Format_Mono)
        picture.setColorTable({neutral, background});
    // One conversion to the painter's own format makes every later draw a copy.
    picture = picture.convertToFormat(QImage::Format_RGB32);
    if (reduced != source.size())
        picture = picture.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    cache = {reduced, neutral, background, std::move(picture)};
    return cache.picture;
}

// The bitmap itself, for a draw at its own size: the painter converts only
// the pels inside the paint's region, exactly, so the picture need not be
// converted whole first. A two-colour bitmap takes the paint's colours.
QImage PictureAtOwnSize(const BitmapEntry& entry, QRgb neutral, QRgb background)
{
    QImage picture = entry.image;
    if (picture.format() == QImage::Format_Mono)
        picture.setColorTable({neutral, background});
    return picture;
}

void Draw(pf::PresentationSpace ps, pf::Bitmap bitmap, const pf::Rect& to, bool stretched)
{
    PaintContext* context = Context(ps);
    if (!context || !context->painter || PaintSuperseded())
        return;
    std::lock_guard lock(bitmapMutex);
    auto found = bitmaps.find(bitmap);
    if (found == bitmaps.end())
        return;  // a null or stale bitmap draws nothing
    BitmapEntry& entry = found->second;
    pf::Rect target = to;
    if (!stretched) {
        target.right = target.left + entry.image.width();
        target.top = target.bottom + entry.image.height();
    }
    const QRect rect = QtRectFromBottomUp(target, context->widget->height());
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    QPainter& painter = *context->painter;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (rect.size() == entry.image.size()) {
        painter.drawImage(rect.topLeft(), PictureAtOwnSize(entry, context->neutral, context->background));
        return;
    }
    const QImage& picture = PictureForDrawing(entry, rect.size(), context->neutral, context->background);
    if (picture.size() == rect.size())
        painter.drawImage(rect.topLeft(), picture);
    else
        painter.drawImage(rect, picture);
}

// A part of a bitmap (Qt's top-down rows) as an image, its colours as
// PictureAtOwnSize gives them. Pictures of whole bytes per pixel share the
// bitmap's rows; only a two-colour part is copied. Valid while the entry
// is, with bitmapMutex held.
QImage PartOfPicture(const BitmapEntry& entry, const QRect& part, QRgb neutral, QRgb background)
{
    const QImage& source = entry.image;
    QImage picture;
    if (part == source.rect()) {
        picture = source;
    } else if (source.depth() >= 8) {
        const qsizetype offset =
            qsizetype(part.y()) * source.bytesPerLine() + qsizetype(part.x()) * (source.depth() / 8);
        picture =
            QImage(source.constBits() + offset, part.width(), part.height(), source.bytesPerLine(), source.format());
        picture.setColorTable(source.colorTable());
    } else {
        picture = source.copy(part);
    }
    if (picture.format() == QImage::Format_Mono)
        picture.setColorTable({neutral, background});
    return picture;
}

// The bitmap halved `level` times (at least once), or null when it is too
// small for that. Called with bitmapMutex held.
const QImage* HalvedCopy(BitmapEntry& entry, int level, QRgb neutral, QRgb background)
{
    HalvedCopies& halved = entry.halved;
    if (halved.neutral != neutral || halved.background != background)
        halved = {neutral, background, {}};
    while (static_cast<int>(halved.levels.size()) < level) {
        const QImage from =
            halved.levels.empty()
                ? PartOfPicture(entry, entry.image.rect(), neutral, background).convertToFormat(QImage::Format_RGB32)
                : halved.levels.back();
        if (from.width() < 2 || from.height() < 2)
            return nullptr;
        halved.levels.push_back(
            from.scaled(from.width() / 2, from.height() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    return &halved.levels[static_cast<std::size_t>(level - 1)];
}

// A part of the bitmap reduced into `target` (device pixels, Qt's rows
// from the top), averaging pixels: the picture to draw and its top-left
// corner. Called with bitmapMutex held.
struct Reduced {
    const QImage* picture = nullptr;
    QPoint at;
};
Reduced ReducedPart(BitmapEntry& entry, const QRect& part, const QRectF& target, QRgb neutral, QRgb background)
{
    // The deepest halved copy still at least as fine as the target both ways.
    const double scale = std::max(target.width() / part.width(), target.height() / part.height());
    int level = 0;
    while (level < 30 && std::ldexp(scale, level + 1) <= 1.0)
        ++level;
    const QImage* source = nullptr;
    while (level > 0 && !(source = HalvedCopy(entry, level, neutral, background)))
        --level;

    // The part in the copy's pixels, widened to whole ones, and the target
    // widened with it.
    QRect from = part;
    QRectF to = target;
    if (source) {
        const double fx = double(source->width()) / entry.image.width();
        const double fy = double(source->height()) / entry.image.height();
        const int left = static_cast<int>(std::floor(part.left() * fx));
        const int top = static_cast<int>(std::floor(part.top() * fy));
        const int right = std::min(source->width(), static_cast<int>(std::ceil((part.right() + 1) * fx)));
        const int bottom = std::min(source->height(), static_cast<int>(std::ceil((part.bottom() + 1) * fy)));
        from = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
        const double sx = target.width() / part.width() / fx;  // device pixels per copy pixel
        const double sy = target.height() / part.height() / fy;
        to = QRectF(target.left() + (left - part.left() * fx) * sx, target.top() + (top - part.top() * fy) * sy,
                    from.width() * sx, from.height() * sy);
    }
    const QPoint at(qRound(to.left()), qRound(to.top()));
    const QSize size(std::max(1, qRound(to.width())), std::max(1, qRound(to.height())));

    PartCache& cache = entry.partCache;
    if (cache.picture.isNull() || cache.level != level || cache.part != from || cache.size != size ||
        cache.neutral != neutral || cache.background != background) {
        QImage picture = source ? source->copy(from)
                                : PartOfPicture(entry, from, neutral, background).convertToFormat(QImage::Format_RGB32);
        picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        cache = {level, from, size, neutral, background, std::move(picture)};
    }
    return {&cache.picture, at};
}

void DrawPart(pf::PresentationSpace ps, pf::Bitmap bitmap, const pf::Rect& source, const pf::DeviceRect& to)
{
    PaintContext* context = Context(ps);
    if (!context || !context->painter || PaintSuperseded())
        return;
    std::lock_guard lock(bitmapMutex);
    auto found = bitmaps.find(bitmap);
    if (found == bitmaps.end())
        return;
    BitmapEntry& entry = found->second;
    // Qt's rows run from the top.
    const QRect part =
        QRect(source.left, entry.image.height() - source.top, source.right - source.left, source.top - source.bottom) &
        entry.image.rect();
    const double ratio = context->widget->devicePixelRatioF();
    const double deviceHeight = context->widget->height() * ratio;
    const QRectF target(to.left, deviceHeight - to.top, to.right - to.left, to.top - to.bottom);
    if (part.isEmpty() || !(target.width() >= 0.5) || !(target.height() >= 0.5))
        return;
    QPainter& painter = *context->painter;
    painter.save();
    painter.scale(1 / ratio, 1 / ratio);  // device pixels from here on
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (target.width() >= part.width() && target.height() >= part.height()) {
        // Enlarged (or one to one): every pixel a sharp square.
        painter.drawImage(target, PartOfPicture(entry, part, context->neutral, context->background));
    } else {
        const Reduced reduced = ReducedPart(entry, part, target, context->neutral, context->background);
        painter.drawImage(reduced.at, *reduced.picture);
    }
    painter.restore();
}

}  // namespace

ArrowWhileModal::ArrowWhileModal()
{
    if (!waitCursorSet || !qApp || QThread::currentThread() != qApp->thread())
        return;
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    pushed_ = true;
}

ArrowWhileModal::~ArrowWhileModal()
{
    if (pushed_)
        QApplication::restoreOverrideCursor();
}

QImage QtBitmapImage(pf::Bitmap bitmap)
{
    std::lock_guard lock(bitmapMutex);
    const auto found = bitmaps.find(bitmap);
    return found == bitmaps.end() ? QImage() : found->second.image;
}

std::uint16_t QtBitmapDepth(pf::Bitmap bitmap)
{
    std::lock_guard lock(bitmapMutex);
    const auto found = bitmaps.find(bitmap);
    return found == bitmaps.end() ? 0 : found->second.depth;
}

namespace pf {

// ---- Presentation spaces and painting ---------------------------------------

PresentationSpace GetPresentationSpace(Window window)
{
    // Outside a paint nothing is drawn on Qt; the space only carries its window.
    return NewContext(window, false);
}

void ReleasePresentationSpace(PresentationSpace ps)
{
    FreeContext(ps);
}

PresentationSpace BeginPaint(Window window)
{
    return NewContext(window, true);
}

void EndPaint(PresentationSpace ps)
{
    FreeContext(ps);
}

void SetPaintColors(PresentationSpace ps, std::uint32_t neutral, std::uint32_t background)
{
    if (PaintContext* context = Context(ps)) {
        context->neutral = 0xFF000000u | (neutral & 0xFFFFFF);
        context->background = 0xFF000000u | (background & 0xFFFFFF);
    }
}

void Erase(PresentationSpace ps)
{
    PaintContext* context = Context(ps);
    if (context && context->painter)
        context->painter->fillRect(context->widget->rect(), QColor::fromRgb(context->background));
}

void FillRect(PresentationSpace ps, Rect rect, std::uint32_t color)
{
    PaintContext* context = Context(ps);
    if (context && context->painter)
        context->painter->fillRect(QtRectFromBottomUp(rect, context->widget->height()),
                                   QColor::fromRgb(0xFF000000u | (color & 0xFFFFFF)));
}

void DrawBitmap(PresentationSpace ps, Bitmap bitmap, Point at)
{
    Draw(ps, bitmap, {at.x, at.y, at.x, at.y}, false);
}

void DrawBitmapStretched(PresentationSpace ps, Bitmap bitmap, Rect to)
{
    Draw(ps, bitmap, to, true);
}

void DrawBitmapPart(PresentationSpace ps, Bitmap bitmap, Rect source, DeviceRect to)
{
    DrawPart(ps, bitmap, source, to);
}

DeviceCaps QueryDeviceCaps(PresentationSpace ps)
{
    // Qt draws in true colour and has no hardware palette to realise.
    const PaintContext* context = Context(ps);
    const int depth = context && context->widget ? context->widget->depth() : 24;
    const std::uint32_t colors = depth >= 24 ? 16777216u : (1u << std::clamp(depth, 1, 23));
    return {colors, false};
}

// ---- Bitmaps -----------------------------------------------------------------

Bitmap CreateBitmap(PresentationSpace, const BITMAPINFOHEADER2& format, const std::uint8_t* bits,
                    const BITMAPINFO2& info)
{
    QImage picture = ImageFromBitmap(format, bits, info);
    if (picture.isNull())
        return 0;
    std::lock_guard lock(bitmapMutex);
    const Bitmap handle = nextBitmap++;
    BitmapEntry& entry = bitmaps[handle];
    entry.image = std::move(picture);
    entry.depth = format.cBitCount;
    return handle;
}

bool DeleteBitmap(Bitmap bitmap)
{
    std::lock_guard lock(bitmapMutex);
    return bitmaps.erase(bitmap) == 1;
}

// ---- Palettes ------------------------------------------------------------------

// Qt displays are true colour: palettes are kept as handles and never realised.
Palette CreatePalette(const std::uint32_t*, std::uint32_t count)
{
    static std::mutex paletteMutex;
    static Palette nextPalette = 1;
    std::lock_guard lock(paletteMutex);
    return count ? nextPalette++ : 0;
}

void SelectPalette(PresentationSpace, Palette)
{
}

bool DeletePalette(Palette palette)
{
    return palette != 0;
}

void RealizePalette(Window, PresentationSpace)
{
}

// ---- Pointer and tone --------------------------------------------------------------

void SetPointer(PointerShape shape)
{
    if (!qApp || QThread::currentThread() != qApp->thread())
        return;
    if (shape == PointerShape::Wait && !waitCursorSet) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        waitCursorSet = true;
    } else if (shape == PointerShape::Arrow && waitCursorSet) {
        QApplication::restoreOverrideCursor();
        waitCursorSet = false;
    }
}

bool MousePresent()
{
    return true;
}

void ShowPointer(bool)
{
}

void Alarm()
{
    QApplication::beep();
}

}  // namespace pf
