// Qt side of the platform layer: what the Qt window code needs from it.
#pragma once

#include <QImage>

#include "shell/platform.h"

class QWidget;

// The picture behind a bitmap handle; a null image for an unknown handle.
QImage QtBitmapImage(pf::Bitmap bitmap);

QWidget* QtWindowWidget(pf::Window window);
pf::Window QtWindowHandle(QWidget* widget);
