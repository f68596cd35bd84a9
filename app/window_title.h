// The main window's title: the program's name, and the picture's file name
// while one is shown.
#pragma once

#include <string>

// The first window title and the left part of every later one.
inline constexpr const char* titleText = "Lumy 1.7";

// "Lumy 1.7 - NAME" for the picture at path (its file name alone, or
// "Clipboard"); titleText for an empty path.
std::string WindowTitleFor(const std::string& path);
