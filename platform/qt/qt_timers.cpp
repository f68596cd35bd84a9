// Timers and the watch on the user's keys and clicks, on Qt: one QTimer per
// window and id, and an application event filter that turns the first key or
// click into a message.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <map>
#include <utility>

#include "platform/platform.h"
#include "platform/qt/qt_platform.h"

namespace {

std::map<std::pair<pf::Window, std::uint16_t>, QTimer*>& Timers()
{
    static std::map<std::pair<pf::Window, std::uint16_t>, QTimer*> timers;
    return timers;
}

// Eats key presses and mouse clicks, each becoming WM_USERINPUT to the
// watching window. A key that is some menu item's shortcut is claimed
// first (ShortcutOverride accepted), so it arrives as a plain key press.
class UserInputWatch : public QObject {
public:
    explicit UserInputWatch(pf::Window window) : window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            event->accept();
            return true;
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
            // Each press reaches the filter once for every object it passes
            // on the way up; the window is told once.
            if (!watched->isWidgetType())
                return false;
            pf::SendMessage(window_, pf::WM_USERINPUT, 0, 0);
            return true;
        default:
            return false;
        }
    }

private:
    pf::Window window_;
};

UserInputWatch*& Watch()
{
    static UserInputWatch* watch = nullptr;
    return watch;
}

}  // namespace

namespace pf {

bool StartTimer(Window window, std::uint16_t id, std::uint32_t milliseconds)
{
    if (!qApp)
        return false;
    QTimer*& timer = Timers()[{window, id}];
    if (!timer) {
        timer = new QTimer(qApp);
        QObject::connect(timer, &QTimer::timeout, [window, id] { SendMessage(window, WM_TIMER, id, 0); });
    }
    timer->start(static_cast<int>(milliseconds));
    return true;
}

void StopTimer(Window window, std::uint16_t id)
{
    const auto found = Timers().find({window, id});
    if (found == Timers().end())
        return;
    found->second->stop();
    found->second->deleteLater();
    Timers().erase(found);
}

void WatchUserInput(Window window, bool watch)
{
    if (!qApp)
        return;
    if (Watch()) {
        qApp->removeEventFilter(Watch());
        Watch()->deleteLater();
        Watch() = nullptr;
    }
    if (watch) {
        Watch() = new UserInputWatch(window);
        qApp->installEventFilter(Watch());
    }
}

}  // namespace pf
