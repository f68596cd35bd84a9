// The platform layer on Qt: bitmaps are QImages, the window is a QWidget.
#include <QApplication>
#include <QCursor>
#include <QMetaObject>
#include <QWidget>
#include <map>
#include <mutex>

#include "shell/platform.h"
#include "shell/qt/qt_bitmap.h"
#include "shell/qt/qt_platform.h"

namespace {
std::mutex bitmapMutex;
std::map<pf::Bitmap, QImage> bitmaps;
pf::Bitmap nextBitmap = 1;
bool waitCursorSet = false;
}  // namespace

QImage QtBitmapImage(pf::Bitmap bitmap)
{
    std::lock_guard lock(bitmapMutex);
    const auto found = bitmaps.find(bitmap);
    return found == bitmaps.end() ? QImage() : found->second;
}

QWidget* QtWindowWidget(pf::Window window)
{
    return reinterpret_cast<QWidget*>(window);
}

pf::Window QtWindowHandle(QWidget* widget)
{
    return reinterpret_cast<pf::Window>(widget);
}

namespace pf {

PresentationSpace GetPresentationSpace(Window window)
{
    return window ? window : 1;
}

void ReleasePresentationSpace(PresentationSpace)
{
}

Bitmap CreateBitmap(PresentationSpace, const BITMAPINFOHEADER2& format, const std::uint8_t* bits,
                    const BITMAPINFO2& info)
{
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
    return bitmaps.erase(bitmap) == 1;
}

void InvalidateWindow(Window window)
{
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

bool MousePresent()
{
    return true;
}

void ShowPointer(bool)
{
}

}  // namespace pf
