// The platform layer on Qt: bitmaps are QImages, the window is a QWidget.
#include <QApplication>
#include <QCursor>
#include <QMetaObject>
#include <QScreen>
#include <QWidget>
#include <map>
#include <mutex>

#include "shell/platform.h"
#include "shell/qt/qt_bitmap.h"
#include "shell/qt/qt_platform.h"

namespace {
// bitmapMutex guards the table and the handle counter together.
std::mutex bitmapMutex;
std::map<pf::Bitmap, QImage> bitmaps;
// Handles start at 1 and only count up, so 0 stays "no bitmap" and a deleted handle is not handed
// out again.
pf::Bitmap nextBitmap = 1;
// Qt's override cursors stack, so this records whether one was pushed: repeated Wait calls push
// once, and Arrow pops only what Wait pushed.
bool waitCursorSet = false;
}  // namespace

QImage QtBitmapImage(pf::Bitmap bitmap)
{
    std::lock_guard lock(bitmapMutex);
    const auto found = bitmaps.find(bitmap);
    // An unknown handle gives a null image; a found one comes back as a QImage copy that shares
    // the stored pixels.
    return found == bitmaps.end() ? QImage() : found->second;
}

QWidget* QtWindowWidget(pf::Window window)
{
    // A window handle is the widget's address itself, so 0 gives a null widget.
    return reinterpret_cast<QWidget*>(window);
}

pf::Window QtWindowHandle(QWidget* widget)
{
    return reinterpret_cast<pf::Window>(widget);
}

namespace pf {

PresentationSpace GetPresentationSpace(Window window)
{
    // The window handle serves as its own presentation space; with no window the result is 1,
    // never the null handle.
    return window ? window : 1;
}

void ReleasePresentationSpace(PresentationSpace)
{
}

Bitmap CreateBitmap(PresentationSpace, const BITMAPINFOHEADER2& format, const std::uint8_t* bits,
                    const BITMAPINFO2& info)
{
    // The conversion runs outside the lock; only the table insert holds it.
    QImage picture = ImageFromBitmap(format, bits, info);
    if (picture.isNull())
        return 0;
    std::lock_guard lock(bitmapMutex);
    const Bitmap handle = nextBitmap++;
    bitmaps.emplace(handle, std::move(picture));
    return handle;
}

bool DeleteBitmap(Bitmap bitmap)
{
    std::lock_guard lock(bitmapMutex);
    // True only when a live handle was removed; 0 or a stale handle gives false.
    return bitmaps.erase(bitmap) == 1;
}

void InvalidateWindow(Window window)
{
    // Queued, so update() runs on the widget's own thread whichever thread calls this.
    if (QWidget* widget = QtWindowWidget(window))
        QMetaObject::invokeMethod(widget, qOverload<>(&QWidget::update), Qt::QueuedConnection);
}

void SetPointer(PointerShape shape)
{
    if (shape == PointerShape::Wait && !waitCursorSet) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        waitCursorSet = true;
    } else if (shape == PointerShape::Arrow && waitCursorSet) {
        QApplication::restoreOverrideCursor();
        waitCursorSet = false;
    }
}

// Qt displays are true colour: palettes are kept as handles and never realised.
Palette CreatePalette(const std::uint32_t*, std::uint32_t count)
{
    static Palette nextPalette = 1;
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

Rect QueryWindowRect(Window window)
{
    QWidget* widget = QtWindowWidget(window);
    return widget ? Rect{0, 0, widget->width(), widget->height()} : Rect{};
}

Point MapToScreen(Window window, Point point)
{
    QWidget* widget = QtWindowWidget(window);
    if (!widget)
        return point;
    // Bottom-left origin on both sides: flip into Qt's top-left and back.
    const QPoint global = widget->mapToGlobal(QPoint(point.x, widget->height() - point.y));
    const int screenHeight = widget->screen() ? widget->screen()->geometry().height() : 0;
    return Point{global.x(), screenHeight - global.y()};
}

bool MousePresent()
{
    return true;
}

void ShowPointer(bool)
{
}

}  // namespace pf
