// Where the frame goes when the window is sized to the picture: the client
// at the picture's size times the factor, made smaller (keeping the aspect
// ratio) when the frame would not fit in the screen's available area, and
// never smaller than the menu bar on one line and 64 pixels of picture.
#pragma once

#include "platform/platform.h"

inline constexpr int MINIMUM_CLIENT_HEIGHT = 64;

struct FrameFitInput {
    int wantedWidth = 0;  // the client the picture asks for
    int wantedHeight = 0;
    int borderWidth = 0;  // frame size less client size
    int borderHeight = 0;
    int screenWidth = 0;
    int screenHeight = 0;
    pf::Rect available;    // the screen less panels and docks, in screen coordinates
    int minimumWidth = 0;  // the smallest client: the menu bar on one line
    int minimumHeight = MINIMUM_CLIENT_HEIGHT;
};

struct FrameFit {
    int x = 0;  // the frame's lower-left corner and size, in screen coordinates
    int y = 0;
    int width = 0;
    int height = 0;
    int pictureWidth = 0;           // the picture's size in the client: the wanted one,
    int pictureHeight = 0;          // or less when the screen limited it
    bool widenedByMinimum = false;  // the client is larger than the picture only for the minimum
};

FrameFit FitFrame(const FrameFitInput& in);
