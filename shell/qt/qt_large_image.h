// QImages for whole pictures. A 4000 × 3000 picture takes tens of megabytes,
// and on a virtual machine the first touch of each 4 KiB page costs
// microseconds: such images live in memory aligned to 2 MiB and marked for
// transparent huge pages, so the kernel maps them 2 MiB at a time.
#pragma once

#include <QImage>

// A width × height image of format with Qt's own row length, its pels zero
// where the system gives zeroed memory; a null image when memory is short.
// Small images are plain QImages.
QImage NewLargeImage(int width, int height, QImage::Format format);
