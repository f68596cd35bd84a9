#include "shell/frame_fit.h"

#include <algorithm>
#include <cmath>

FrameFit FitFrame(const FrameFitInput& in)
{
    FrameFit fit;
    int w = std::max(in.wantedWidth, 1);
    int h = std::max(in.wantedHeight, 1);
    const int roomWidth = in.available.right - in.available.left - in.borderWidth;
    const int roomHeight = in.available.top - in.available.bottom - in.borderHeight;
    const bool limited = (w > roomWidth || h > roomHeight) && roomWidth > 0 && roomHeight > 0;
    if (limited) {
        // The largest client with the picture's aspect ratio that fits.
        const double scale = std::min(double(roomWidth) / w, double(roomHeight) / h);
        w = std::clamp(static_cast<int>(std::floor(w * scale)), 1, roomWidth);
        h = std::clamp(static_cast<int>(std::floor(h * scale)), 1, roomHeight);
    }
    fit.pictureWidth = w;
    fit.pictureHeight = h;
    if (w < in.minimumWidth || h < in.minimumHeight) {
        w = std::max(w, in.minimumWidth);
        h = std::max(h, in.minimumHeight);
        fit.widenedByMinimum = true;
    }
    fit.width = w + in.borderWidth;
    fit.height = h + in.borderHeight;
    if (limited) {
        fit.x = in.available.left + (in.available.right - in.available.left - fit.width) / 2;
        fit.y = in.available.bottom + (in.available.top - in.available.bottom - fit.height) / 2;
    } else {
        // Centred; wider than the screen starts at the left edge, taller than
        // the screen has its top at the top of the screen.
        fit.x = fit.width > in.screenWidth ? 0 : (in.screenWidth - fit.width) / 2;
        fit.y = fit.height > in.screenHeight ? in.screenHeight - fit.height : (in.screenHeight - fit.height) / 2;
    }
    return fit;
}
