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

// Maps in at once the pages of the image a window's backing store paints
// into, when it is large and new: the system fills them in one call instead
// of one page fault at a time as the first paint touches them.
void PrepareBackingStore(QWidget* window);
