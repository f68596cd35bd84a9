// The viewer: a Qt application around the program's own start-up and message loop.
#include <QApplication>

#include "shell/shell.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lumy"));
    // The program ends when its window procedure says so, not when a window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    return LumyMain(argc, argv);
}
