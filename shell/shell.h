// The main window: its start file, the window procedure and the program's
// entry.
#pragma once

#include <string>

#include "platform/platform.h"

// The first command-line argument, held whole; opened while the window is
// created. startFilePending stays set until the first paint.
extern std::string startFileName;
extern bool startFilePending;

// The client window procedure.
pf::Param CLIENTWNDPROC(pf::Window hwnd, pf::Message msg, pf::Param mp1, pf::Param mp2);

// Program entry: start-up, message loop, tear-down. Returns the exit status.
int LumyMain(int argc, char** argv);
