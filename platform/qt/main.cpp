// The viewer: a Qt application around the program's own start-up and message loop.
#include <QApplication>

#include <cstdio>
#include <cstring>

#include "shell/shell.h"

int main(int argc, char** argv)
{
    // Answered before Qt starts, so it needs no display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("lumy " LUMY_VERSION);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lumy"));
    // The program ends when its window procedure says so, not when a window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    return LumyMain(argc, argv);
}
