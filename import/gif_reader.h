// The block walk of a GIF file: colour tables, extensions and images. The
// first image becomes the current image; later ones are decoded and dropped.
#pragma once

#include <cstdint>
#include <cstdio>

struct GifColorMap {
    std::uint8_t red[256] = {};
    std::uint8_t green[256] = {};
    std::uint8_t blue[256] = {};
};

// Reads count entries of red, green, blue; entries the file lacks stay as they are.
void GifReadColorTable(std::FILE* stream, int count, GifColorMap& map);

// Skips the sub-blocks of an extension of any label.
void GifSkipExtension(std::FILE* stream, int label);

// Decodes one image's data. With skip set the indices are dropped; else the
// record's image side is built from them. True when the record was built.
bool GifDecodeImage(std::FILE* stream, std::uint32_t width, std::uint32_t height, const GifColorMap& map,
                    bool interlaced, bool skip);
