// The classes behind the main window's handles, shared by the Qt platform files.
#pragma once

#include <QMainWindow>
#include <QRegion>
#include <QWidget>
#include <map>

#include "platform/platform.h"

class QAction;
class QMenu;

// The client: the window CLIENTWNDPROC runs.
class ClientWidget : public QWidget {
public:
    explicit ClientWidget(pf::WindowProc proc);
    pf::WindowProc Proc() const { return proc_; }

    // The part of region (in the client's own coordinates) on the screen now.
    QRegion OnScreenPart(const QRegion& region) const;
    // Parts of the client left unpainted because they were off the screen
    // (a window larger than the screen); they are painted when the frame
    // has moved.
    void Owe(const QRegion& region) { owed_ += region; }
    void RepaintOwed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    // A place of the client as the program counts it: the pixel, from the bottom left.
    pf::Param PointOf(const QPointF& position) const;
    pf::WindowProc proc_;
    QRegion owed_;
};

// The frame: title bar, menu and the client.
class FrameWindow : public QMainWindow {
public:
    FrameWindow(const QString& title, pf::WindowProc proc);
    ClientWidget* Client() const { return client_; }
    QAction* Item(std::uint16_t id) const;
    // The action a command's keys trigger: its menu item, or an action of its own.
    QAction* KeyAction(std::uint16_t id) const;
    // Fullscreen on and off; off returns to the geometry the frame had.
    void SetFullScreen(bool fullScreen);

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void BuildMenu();
    QMenu* NewMenu(QMenu* parent, std::uint16_t id, const QString& text);
    QAction* KeyOnlyAction(std::uint16_t id);
    ClientWidget* client_;
    std::map<std::uint16_t, QAction*> items_;
    std::map<std::uint16_t, QAction*> keyOnly_;  // commands without a menu item
    bool fullScreen_ = false;
    QRect normalGeometry_;  // the frame's geometry before fullscreen
    bool normalMaximized_ = false;
};

// The widget being painted by paintEvent now, or nullptr.
QWidget* WidgetInPaint();

// The region the paint in progress was asked to cover.
QRegion RegionInPaint();

// True while the paint in progress is of a window that is to be moved and
// resized as soon as the paint ends: a picture drawn now would be replaced at
// once, so the paint only clears.
bool PaintSuperseded();

// A modal window waits for the user, not for the program: while one is up it
// shows the arrow even when a command had shown the wait pointer before it.
class ArrowWhileModal {
public:
    ArrowWhileModal();
    ~ArrowWhileModal();
    ArrowWhileModal(const ArrowWhileModal&) = delete;
    ArrowWhileModal& operator=(const ArrowWhileModal&) = delete;

private:
    bool pushed_ = false;
};
