/*
 * Makes a zero-filled QImage whose pixels live in a ZeroedBlock rather than in Qt's own
 * allocation; FreeBlock deletes the block once Qt releases the image's data.
 */
#include "platform/qt/qt_large_image.h"

#include <cstdint>
#include <limits>
#include <new>

#include "image/zeroed_block.h"

namespace {

void FreeBlock(void* block)
{
    delete static_cast<ZeroedBlock*>(block);
}

}  // namespace

QImage NewLargeImage(int width, int height, QImage::Format format)
{
    if (width <= 0 || height <= 0)
        return {};
    // Rows padded to 32 bits, as QImage lays out its own.
    const std::uint64_t depth = QImage::toPixelFormat(format).bitsPerPixel();
    // For example, width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12 bytes a row.
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * depth + 31) / 32 * 4;
    // The row length must fit QImage's int stride, and the whole block must stay under half of
    // size_t's range.
    if (rowBytes > static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ||
        rowBytes * static_cast<std::uint64_t>(height) > std::numeric_limits<std::size_t>::max() / 2)
        return {};
    auto* block = new (std::nothrow) ZeroedBlock;
    if (!block || !block->Allocate(static_cast<std::size_t>(rowBytes * static_cast<std::uint64_t>(height)))) {
        delete block;
        return {};
    }
    QImage image(block->data(), width, height, static_cast<qsizetype>(rowBytes), format, FreeBlock, block);
    if (image.isNull())
        delete block;  // Qt calls the clean-up only for an image it made
    return image;
}
