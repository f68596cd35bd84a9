// The main window on Qt: frame, menu and accelerators built from the
// resources, the client run by its window procedure, the message loop and
// the window's place on the screen.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QMimeData>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <QPaintEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <map>
#include <vector>

#include "platform/qt/qt_platform.h"
#include "platform/qt/qt_window_internal.h"
#include "resources/ids.h"
#include "resources/resources.h"

namespace {

QWidget* paintingWidget = nullptr;
QRegion paintingRegion;
bool paintSuperseded = false;
bool quitRequested = false;

QWidget* FromHandle(pf::Window window)
{
    return reinterpret_cast<QWidget*>(window);
}

// A menu text of the resources: '~' marks the mnemonic, '\t' starts the key text.
QString ItemText(const char* text)
{
    QString label = QString::fromUtf8(text).section(QLatin1Char('\t'), 0, 0);
    label.replace(QLatin1Char('&'), QLatin1String("&&"));
    label.replace(QLatin1Char('~'), QLatin1Char('&'));
    return label;
}

QKeySequence ItemKeys(const char* text)
{
    const QString keys = QString::fromUtf8(text).section(QLatin1Char('\t'), 1);
    return keys.isEmpty() ? QKeySequence() : QKeySequence::fromString(keys, QKeySequence::PortableText);
}

// One accelerator as Qt keys. A letter is given in both cases: lower case is
// the plain key, upper case the key with Shift (Caps Lock leaves Qt's key
// code alone, so it needs nothing more).
QKeySequence AcceleratorKeys(const res::Accelerator& accel)
{
    Qt::KeyboardModifiers modifiers;
    if (accel.modifiers & res::KEY_CTRL)
        modifiers |= Qt::ControlModifier;
    if (accel.modifiers & res::KEY_SHIFT)
        modifiers |= Qt::ShiftModifier;
    if (accel.kind == res::KeyKind::Virtual) {
        static const std::map<std::uint16_t, Qt::Key> virtualKeys = {
            {res::VK_INSERT, Qt::Key_Insert}, {res::VK_PAGEUP, Qt::Key_PageUp}, {res::VK_PAGEDOWN, Qt::Key_PageDown},
            {res::VK_LEFT, Qt::Key_Left},     {res::VK_RIGHT, Qt::Key_Right},   {res::VK_ESC, Qt::Key_Escape},
            {res::VK_F11, Qt::Key_F11},       {res::VK_SPACE, Qt::Key_Space},
        };
        const auto found = virtualKeys.find(accel.key);
        return found == virtualKeys.end() ? QKeySequence() : QKeySequence(QKeyCombination(modifiers, found->second));
    }
    const QChar ch(accel.key);
    const bool sign = ch == QLatin1Char('+') || ch == QLatin1Char('-') || ch == QLatin1Char('=');
    if (ch.unicode() > 0x7F || !(ch.isLetterOrNumber() || sign))
        return {};
    if (ch.isUpper())
        modifiers |= Qt::ShiftModifier;
    // Qt's key codes of letters, digits and these signs are their
    // (upper-case) ASCII codes.
    return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(ch.toUpper().unicode())));
}

// The first local file among the dropped things; empty when there is none.
QString FirstDroppedFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            return url.toLocalFile();
    return {};
}

FrameWindow* FrameFromHandle(pf::Window window)
{
    return dynamic_cast<FrameWindow*>(FromHandle(window));
}

ClientWidget* ClientFromHandle(pf::Window window)
{
    return dynamic_cast<ClientWidget*>(FromHandle(window));
}

// Offsets of the frame's outer edges from its client: left, top, right, bottom.
struct Margins {
    int left = 0, top = 0, right = 0, bottom = 0;
};

Margins FrameMargins(FrameWindow* frame)
{
    Margins m;
    if (!frame)
        return m;
    ClientWidget* client = frame->Client();
    if (!frame->isVisible()) {
        // Not laid out yet: the menu bar is all that stands above the client.
        m.top = frame->menuBar()->sizeHint().height();
        return m;
    }
    const QRect outer = frame->frameGeometry();
    const QPoint clientTopLeft = client->mapToGlobal(QPoint(0, 0));
    m.left = clientTopLeft.x() - outer.x();
    m.top = clientTopLeft.y() - outer.y();
    m.right = outer.x() + outer.width() - (clientTopLeft.x() + client->width());
    m.bottom = outer.y() + outer.height() - (clientTopLeft.y() + client->height());
    return m;
}

QRect ScreenGeometry()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

// The frame's last placement asked for: lower-left corner and size.
struct Placement {
    int x = 0, y = 0, cx = 0, cy = 0;
} lastPlacement;

void PlaceFrame(FrameWindow* frame, int x, int y, int cx, int cy)
{
    // The window system's decorations lie outside Qt's geometry of the frame.
    const QRect outer = frame->frameGeometry();
    const QRect inner = frame->geometry();
    const QRect screen = ScreenGeometry();
    const QRect wanted = QtRectFromBottomUp({x, y, x + cx, y + cy}, screen.height()).translated(screen.topLeft());
    frame->setGeometry(wanted.x() + inner.x() - outer.x(), wanted.y() + inner.y() - outer.y(),
                       std::max(1, cx - (outer.width() - inner.width())),
                       std::max(1, cy - (outer.height() - inner.height())));
}

void MoveFrame(FrameWindow* frame, int x, int y, int cx, int cy)
{
    if (frame->isMaximized() || frame->isMinimized())
        frame->showNormal();
    const bool firstShow = !frame->isVisible();
    if (firstShow) {
        // Only a shown frame knows its decorations.
        PlaceFrame(frame, x, y, cx, cy);
        frame->show();
    }
    PlaceFrame(frame, x, y, cx, cy);
    frame->raise();
    frame->activateWindow();
    lastPlacement = {x, y, cx, cy};
    if (firstShow) {
        // Some window systems add their decorations a little later: place
        // the frame again then, where it was last asked to be.
        QPointer<FrameWindow> later(frame);
        QTimer::singleShot(100, frame, [later] {
            if (later)
                PlaceFrame(later, lastPlacement.x, lastPlacement.y, lastPlacement.cx, lastPlacement.cy);
        });
    }
}

}  // namespace

QWidget* WidgetInPaint()
{
    return paintingWidget;
}

QRegion RegionInPaint()
{
    return paintingRegion;
}

bool PaintSuperseded()
{
    return paintSuperseded;
}

QWidget* QtWindowWidget(pf::Window window)
{
    return FromHandle(window);
}

pf::Window QtWindowHandle(QWidget* widget)
{
    return reinterpret_cast<pf::Window>(widget);
}

QRect QtRectFromBottomUp(const pf::Rect& rect, int height)
{
    return QRect(rect.left, height - rect.top, rect.right - rect.left, rect.top - rect.bottom);
}

pf::Rect BottomUpFromQtRect(const QRect& rect, int height)
{
    return {rect.x(), height - (rect.y() + rect.height()), rect.x() + rect.width(), height - rect.y()};
}

QAction* QtMenuAction(pf::Window frame, std::uint16_t itemId)
{
    FrameWindow* window = FrameFromHandle(frame);
    return window ? window->Item(itemId) : nullptr;
}

QAction* QtCommandAction(pf::Window frame, std::uint16_t commandId)
{
    FrameWindow* window = FrameFromHandle(frame);
    return window ? window->KeyAction(commandId) : nullptr;
}

// ---- Client ----------------------------------------------------------------

ClientWidget::ClientWidget(pf::WindowProc proc) : proc_(proc)
{
    // The procedure paints every pel; Qt need not clear first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(1, 1);
    setAcceptDrops(true);
}

void ClientWidget::paintEvent(QPaintEvent* event)
{
    QWidget* outer = paintingWidget;
    const QRegion outerRegion = paintingRegion;
    const bool outerSuperseded = paintSuperseded;
    paintingWidget = this;
    paintingRegion = event->region();
    paintSuperseded = false;
    proc_(QtWindowHandle(this), pf::WM_PAINT, 0, 0);
    paintingWidget = outer;
    paintingRegion = outerRegion;
    paintSuperseded = outerSuperseded;
}

QRegion ClientWidget::OnScreenPart(const QRegion& region) const
{
    const QScreen* where = screen();
    if (!where)
        return region;
    const QRect desktop = where->virtualGeometry();
    return region & QRect(mapFromGlobal(desktop.topLeft()), desktop.size());
}

void ClientWidget::RepaintOwed()
{
    if (owed_.isEmpty())
        return;
    update(owed_);
    owed_ = QRegion();
}

void ClientWidget::resizeEvent(QResizeEvent* event)
{
    const QSize was = event->oldSize();
    proc_(QtWindowHandle(this), pf::WM_SIZE,
          pf::MakeParam(static_cast<std::uint16_t>(std::max(0, was.width())),
                        static_cast<std::uint16_t>(std::max(0, was.height()))),
          pf::MakeParam(static_cast<std::uint16_t>(width()), static_cast<std::uint16_t>(height())));
}

// Files dragged from a file manager: the first one opens as File > Open would.
void ClientWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (!FirstDroppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void ClientWidget::dragMoveEvent(QDragMoveEvent* event)
{
    if (!FirstDroppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void ClientWidget::dropEvent(QDropEvent* event)
{
    const QString file = FirstDroppedFile(event->mimeData());
    if (file.isEmpty())
        return;
    event->acceptProposedAction();
    const std::string path = QFile::encodeName(file).toStdString();
    proc_(QtWindowHandle(this), pf::DM_DROPFILE, reinterpret_cast<pf::Param>(&path), 0);
}

pf::Param ClientWidget::PointOf(const QPointF& position) const
{
    const int x = static_cast<int>(std::floor(position.x()));
    const int y = height() - 1 - static_cast<int>(std::floor(position.y()));
    return pf::PointParam({std::clamp(x, -32768, 32767), std::clamp(y, -32768, 32767)});
}

void ClientWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    proc_(QtWindowHandle(this), pf::WM_BUTTON1DOWN, PointOf(event->position()), 0);
}

void ClientWidget::mouseMoveEvent(QMouseEvent* event)
{
    proc_(QtWindowHandle(this), pf::WM_MOUSEMOVE, PointOf(event->position()), 0);
}

void ClientWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    proc_(QtWindowHandle(this), pf::WM_BUTTON1UP, PointOf(event->position()), 0);
}

void ClientWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    proc_(QtWindowHandle(this), pf::WM_BUTTON1DBLCLK, PointOf(event->position()), 0);
}

void ClientWidget::wheelEvent(QWheelEvent* event)
{
    // Eighths of a degree, 120 a notch; a touchpad without them gives pixels,
    // taken one for one.
    int delta = event->angleDelta().y();
    if (delta == 0)
        delta = event->pixelDelta().y();
    event->accept();
    if (delta != 0)
        proc_(QtWindowHandle(this), pf::WM_MOUSEWHEEL, PointOf(event->position()), pf::WheelParam(delta));
}

bool ClientWidget::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The value is the change of size since the last event: 0.1 is 10 % larger.
            const double factor = std::clamp(1.0 + gesture->value(), 0.01, 100.0);
            const QPointF at = mapFromGlobal(gesture->globalPosition());
            proc_(QtWindowHandle(this), pf::WM_PINCH, PointOf(at),
                  static_cast<pf::Param>(std::lround(factor * 65536.0)));
            return true;
        }
    }
    return QWidget::event(event);
}

// ---- Frame and menu ----------------------------------------------------------

FrameWindow::FrameWindow(const QString& title, pf::WindowProc proc) : client_(new ClientWidget(proc))
{
    setWindowTitle(title);
    setWindowIcon(QIcon(QPixmap::fromImage(QtProgramPicture())));
    setCentralWidget(client_);
    BuildMenu();
    // What was left unpainted off the screen may come onto a screen that grows or is added.
    const auto repaintOwed = [this] { client_->RepaintOwed(); };
    for (QScreen* screen : QGuiApplication::screens())
        connect(screen, &QScreen::virtualGeometryChanged, this, repaintOwed);
    connect(qApp, &QGuiApplication::screenAdded, this, [this, repaintOwed](QScreen* screen) {
        connect(screen, &QScreen::virtualGeometryChanged, this, repaintOwed);
        repaintOwed();
    });
    // Whoever changed the clipboard, this program or another, the client
    // hears of it, after the change is complete.
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        connect(
            clipboard, &QClipboard::dataChanged, this,
            [this] { client_->Proc()(QtWindowHandle(client_), pf::WM_DRAWCLIPBOARD, 0, 0); }, Qt::QueuedConnection);
    }
}

QAction* FrameWindow::Item(std::uint16_t id) const
{
    const auto found = items_.find(id);
    return found == items_.end() ? nullptr : found->second;
}

QMenu* FrameWindow::NewMenu(QMenu* parent, std::uint16_t id, const QString& text)
{
    QMenu* menu = parent ? parent->addMenu(text) : menuBar()->addMenu(text);
    QAction* action = menu->menuAction();
    action->setData(id);
    items_[id] = action;
    // Opening a pull-down lets the client bring its items up to date first.
    connect(menu, &QMenu::aboutToShow, this,
            [this, id] { client_->Proc()(QtWindowHandle(client_), pf::WM_INITMENU, id, 0); });
    return menu;
}

void FrameWindow::BuildMenu()
{
    std::vector<QMenu*> open;  // the menu at each depth above the entry being added
    for (const res::MenuEntry& entry : res::MainMenu()) {
        open.resize(static_cast<std::size_t>(entry.depth));
        QMenu* parent = open.empty() ? nullptr : open.back();
        QAction* action = nullptr;
        switch (entry.kind) {
        case res::MenuKind::Separator:
            if (parent)
                parent->addSeparator();
            continue;
        case res::MenuKind::Submenu: {
            QMenu* menu = NewMenu(parent, entry.id, ItemText(entry.text));
            open.push_back(menu);
            action = menu->menuAction();
            break;
        }
        case res::MenuKind::Item: {
            if (!parent)
                continue;
            action = parent->addAction(ItemText(entry.text));
            action->setData(entry.id);
            items_[entry.id] = action;
            const QKeySequence keys = ItemKeys(entry.text);
            if (!keys.isEmpty())
                action->setShortcut(keys);
            // Keys work whether or not the menu is open.
            addAction(action);
            const std::uint16_t id = entry.id;
            connect(action, &QAction::triggered, this, [this, id] {
                const pf::Window client = QtWindowHandle(client_);
                if (id == SC_CLOSE)
                    client_->Proc()(client, pf::WM_CLOSE, 0, 0);
                else
                    client_->Proc()(client, pf::WM_COMMAND, pf::MakeParam(id, 0), 0);
            });
            break;
        }
        }
        action->setCheckable(entry.attributes & pf::MIA_CHECKED);
        action->setChecked(entry.attributes & pf::MIA_CHECKED);
        action->setEnabled(!(entry.attributes & pf::MIA_DISABLED));
    }

    // The accelerator table: every key of a command on the command's item,
    // the key of the item's own text first.
    std::map<std::uint16_t, QList<QKeySequence>> keys;
    for (const res::Accelerator& accel : res::Accelerators()) {
        const QKeySequence sequence = AcceleratorKeys(accel);
        if (!sequence.isEmpty())
            keys[accel.command].append(sequence);
    }
    for (auto& [command, sequences] : keys) {
        QAction* action = Item(command);
        if (!action)
            action = KeyOnlyAction(command);
        QList<QKeySequence> all;
        if (!action->shortcut().isEmpty())
            all.append(action->shortcut());
        for (const QKeySequence& sequence : sequences)
            if (!all.contains(sequence))
                all.append(sequence);
        action->setShortcuts(all);
    }
}

QAction* FrameWindow::KeyOnlyAction(std::uint16_t id)
{
    // A command with keys but no menu item: an action of the frame alone.
    auto* action = new QAction(this);
    action->setData(id);
    addAction(action);
    keyOnly_[id] = action;
    connect(action, &QAction::triggered, this,
            [this, id] { client_->Proc()(QtWindowHandle(client_), pf::WM_COMMAND, pf::MakeParam(id, 0), 0); });
    return action;
}

QAction* FrameWindow::KeyAction(std::uint16_t id) const
{
    if (QAction* item = Item(id))
        return item;
    const auto found = keyOnly_.find(id);
    return found == keyOnly_.end() ? nullptr : found->second;
}

void FrameWindow::SetFullScreen(bool fullScreen)
{
    if (fullScreen == fullScreen_)
        return;
    fullScreen_ = fullScreen;
    QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen();
    if (fullScreen) {
        normalGeometry_ = geometry();
        normalMaximized_ = isMaximized();
        menuBar()->hide();
        // The window manager is asked; without one, the geometry does it.
        setWindowState(windowState() | Qt::WindowFullScreen);
        if (where)
            setGeometry(where->geometry());
    } else {
        setWindowState(windowState() & ~Qt::WindowFullScreen);
        menuBar()->show();
        setGeometry(normalGeometry_);
        if (normalMaximized_)
            setWindowState(windowState() | Qt::WindowMaximized);
    }
    raise();
    activateWindow();
}

void FrameWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    client_->RepaintOwed();
}

void FrameWindow::closeEvent(QCloseEvent* event)
{
    // The system menu's close: the client decides (its default ends the loop).
    event->ignore();
    client_->Proc()(QtWindowHandle(client_), pf::WM_CLOSE, 0, 0);
}

namespace pf {

Window CreateMainWindow(const std::string& title, WindowProc proc, Window* client)
{
    if (!qApp || !proc)
        return 0;
    quitRequested = false;
    // The menu belongs to the frame. Asked for a desktop-wide menu bar
    // instead, Qt would first look for one on the session bus, and where
    // there is no bus it waits for an attempt to start one.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    auto* frame = new FrameWindow(QString::fromStdString(title), proc);
    *client = QtWindowHandle(frame->Client());
    // Shown when it is first placed (SetWindowPos) or when the loop starts.
    proc(*client, WM_CREATE, 0, 0);
    return QtWindowHandle(frame);
}

void RunMessageLoop()
{
    if (!qApp || quitRequested)
        return;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* frame = dynamic_cast<FrameWindow*>(widget); frame && !frame->isVisible())
            frame->show();
    QApplication::exec();
}

void DestroyWindow(Window frame)
{
    FrameWindow* window = FrameFromHandle(frame);
    if (!window)
        return;
    ClientWidget* client = window->Client();
    client->Proc()(QtWindowHandle(client), WM_DESTROY, 0, 0);
    delete window;
}

Param DefWindowProc(Window, Message msg, Param, Param)
{
    if (msg == WM_CLOSE) {
        quitRequested = true;
        QCoreApplication::exit(0);
    }
    return 0;
}

Param SendMessage(Window window, Message msg, Param mp1, Param mp2)
{
    if (FrameWindow* frame = FrameFromHandle(window)) {
        // The frame hands its close to the client.
        if (msg == WM_CLOSE)
            window = QtWindowHandle(frame->Client());
    }
    if (ClientWidget* client = ClientFromHandle(window))
        return client->Proc()(window, msg, mp1, mp2);
    return DefWindowProc(window, msg, mp1, mp2);
}

Window FrameOf(Window client)
{
    ClientWidget* widget = ClientFromHandle(client);
    if (!widget)
        return 0;
    return QtWindowHandle(dynamic_cast<FrameWindow*>(widget->window()));
}

void SetWindowPos(Window frame, int x, int y, int cx, int cy)
{
    FrameWindow* window = FrameFromHandle(frame);
    if (!window)
        return;
    // Resizing the frame while its client paints would pull the paint's
    // ground away: move it as soon as the paint is over.
    if (paintingWidget || QThread::currentThread() != window->thread()) {
        // The frame's own client paints for a size it is about to leave (the
        // first paint sizes the window to the image): that paint need not
        // draw the picture; the client is painted again after the move, even
        // when its size stays the same.
        const bool repaint =
            QThread::currentThread() == window->thread() && paintingWidget && paintingWidget == window->Client();
        if (repaint)
            paintSuperseded = true;
        QPointer<FrameWindow> later(window);
        QMetaObject::invokeMethod(
            window,
            [later, x, y, cx, cy, repaint] {
                if (!later)
                    return;
                MoveFrame(later, x, y, cx, cy);
                if (repaint)
                    later->Client()->update();
            },
            Qt::QueuedConnection);
        return;
    }
    MoveFrame(window, x, y, cx, cy);
}

Rect QueryWindowRect(Window window)
{
    QWidget* widget = FromHandle(window);
    if (!widget)
        return {};
    if (FrameWindow* frame = FrameFromHandle(window)) {
        const Margins m = FrameMargins(frame);
        const QSize inner = frame->Client()->size();
        return {0, 0, inner.width() + m.left + m.right, inner.height() + m.top + m.bottom};
    }
    return {0, 0, widget->width(), widget->height()};
}

Point MapToScreen(Window window, Point point)
{
    QWidget* widget = FromHandle(window);
    if (!widget)
        return point;
    const QRect screen = ScreenGeometry();
    QPoint topLeft;
    int height;
    if (FrameWindow* frame = FrameFromHandle(window)) {
        topLeft = frame->frameGeometry().topLeft();
        height = QueryWindowRect(window).top;
    } else {
        topLeft = widget->mapToGlobal(QPoint(0, 0));
        height = widget->height();
    }
    // Flip into Qt's top-left and back, relative to the screen's corner.
    const QPoint global(topLeft.x() + point.x, topLeft.y() + height - point.y);
    return Point{global.x() - screen.x(), screen.y() + screen.height() - global.y()};
}

Rect CalcFrameRect(Window frame, Rect client)
{
    const Margins m = FrameMargins(FrameFromHandle(frame));
    return {client.left - m.left, client.bottom - m.bottom, client.right + m.right, client.top + m.top};
}

void SetWindowTitle(Window frame, const std::string& title)
{
    QWidget* widget = FromHandle(frame);
    if (!widget)
        return;
    const QString text = QString::fromStdString(title);
    if (QThread::currentThread() == widget->thread())
        widget->setWindowTitle(text);
    else
        QMetaObject::invokeMethod(
            widget, [widget, text] { widget->setWindowTitle(text); }, Qt::QueuedConnection);
}

int ScreenWidth()
{
    return ScreenGeometry().width();
}

int ScreenHeight()
{
    return ScreenGeometry().height();
}

Rect AvailableScreenArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect all = ScreenGeometry();
    const QRect work = screen ? screen->availableGeometry() : all;
    // Bottom-up, relative to the screen's corner.
    const int left = work.x() - all.x();
    const int top = all.height() - (work.y() - all.y());
    return {left, top - work.height(), left + work.width(), top};
}

int MenuBarWidth(Window frame)
{
    FrameWindow* window = FrameFromHandle(frame);
    return window ? window->menuBar()->sizeHint().width() : 0;
}

double DevicePixelRatio(Window window)
{
    QWidget* widget = FromHandle(window);
    return widget ? widget->devicePixelRatioF() : 1.0;
}

void SetFullScreen(Window frame, bool fullScreen)
{
    if (FrameWindow* window = FrameFromHandle(frame))
        window->SetFullScreen(fullScreen);
}

void SetMinimumClientSize(Window frame, int cx, int cy)
{
    if (FrameWindow* window = FrameFromHandle(frame))
        window->setMinimumSize(cx, window->menuBar()->sizeHint().height() + cy);
}

void InvalidateWindow(Window window)
{
    // Queued: the dithering thread calls this, and only the window's thread may paint.
    if (QWidget* widget = FromHandle(window))
        QMetaObject::invokeMethod(widget, qOverload<>(&QWidget::update), Qt::QueuedConnection);
}

void SetMenuItemAttr(Window frame, std::uint16_t itemId, std::uint16_t mask, std::uint16_t value)
{
    QAction* action = QtMenuAction(frame, itemId);
    if (!action)
        return;
    auto apply = [action, mask, value] {
        if (mask & MIA_CHECKED) {
            action->setCheckable(true);
            action->setChecked(value & MIA_CHECKED);
        }
        if (mask & MIA_DISABLED)
            action->setEnabled(!(value & MIA_DISABLED));
    };
    if (QThread::currentThread() == action->thread())
        apply();
    else
        QMetaObject::invokeMethod(action, apply, Qt::QueuedConnection);
}

std::uint16_t QueryMenuItemAttr(Window frame, std::uint16_t itemId, std::uint16_t mask)
{
    QAction* action = QtMenuAction(frame, itemId);
    if (!action)
        return 0;
    std::uint16_t bits = 0;
    if (action->isChecked())
        bits |= MIA_CHECKED;
    if (!action->isEnabled())
        bits |= MIA_DISABLED;
    return bits & mask;
}

}  // namespace pf
