// QImages for whole pictures. A 4000 × 3000 picture takes tens of megabytes,
// and on a virtual machine the first touch of each 4 KiB page costs
// microseconds: such images live in a ZeroedBlock, which takes large blocks
// in transparent huge pages.
#pragma once

#include <QImage>

// A width × height image of format with Qt's own row length, all pels zero;
// a null image when memory is short.
QImage NewLargeImage(int width, int height, QImage::Format format);
