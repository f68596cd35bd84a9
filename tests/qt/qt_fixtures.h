// Helpers of the Qt platform tests: one application for the whole run, on
// the offscreen platform unless the environment names another.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

// The sanitizer build: fontconfig keeps its font caches for the life of the
// process, which is no leak of ours. (Each test executable includes this once.)
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

namespace qtest {

inline QApplication& App()
{
    static int argc = 1;
    static char name[] = "lumy-test";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = [] {
        auto* made = new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        return made;
    }();
    return *app;
}

// Runs `act` on the modal window shown next (a dialog or a message box), as
// a user would once it is up; every dialog a test opens is answered so.
inline void WhenModalShows(std::function<void(QWidget*)> act)
{
    auto* timer = new QTimer(&App());
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        act(modal);
        // A test that failed half-way must not leave its dialog up.
        if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible())
            dialog->done(0);
    });
    timer->start();
}

}  // namespace qtest
