#include <algorithm>
#include <new>
#include <vector>

#include "app/image_record.h"
#include "app/options.h"
#include "shell/display.h"

pf::Palette imagePalette = 0;

namespace {

// No display shows more colours at once through a palette; a larger count
// can only come from a damaged value and is not worth the memory.
constexpr std::uint64_t MAX_PALETTE_COLORS = 65536;

std::uint32_t PackRgb(const RGB2& c)
{
    return (std::uint32_t{c.bRed} << 16) | (std::uint32_t{c.bGreen} << 8) | c.bBlue;
}

// The palette's colours: the image's colour table, then black up to the
// display's colour count.
std::vector<std::uint32_t> TableFromColors(const std::vector<RGB2>& colors, std::uint32_t usedColors,
                                           std::uint64_t count)
{
    std::vector<std::uint32_t> table(count, 0);
    const std::size_t have = std::min<std::size_t>({colors.size(), usedColors, table.size()});
    for (std::size_t i = 0; i < have; ++i)
        table[i] = PackRgb(colors[i]);
    return table;
}

// Deeper images without a colour table: the first pixels' blue, green and
// red bytes, read no further than the rows reach.
std::vector<std::uint32_t> TableFromPixels(const PixelBuffer& bits, std::uint64_t count)
{
    std::vector<std::uint32_t> table(count, 0);
    for (std::size_t i = 0; i < table.size() && 3 * i + 2 < bits.size(); ++i) {
        const std::uint8_t* p = bits.data() + 3 * i;
        table[i] = (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
    }
    return table;
}

}  // namespace

void RealizeImagePalette(pf::Window client, pf::PresentationSpace ps)
{
    ViewerOptions& options = viewerOptions;
    if (options.paletteCreated) {
        pf::DeletePalette(imagePalette);
        imagePalette = 0;
        options.paletteCreated = 0;
    }
    const Picture& picture = Record().picture();
    if (!picture)
        return;
    const BITMAPINFOHEADER2& header = picture.header;

    // Two-colour images and the option switched off use the default palette.
    if (!options.usePaletteManager || header.cBitCount == 1) {
        pf::SelectPalette(ps, 0);
        pf::RealizePalette(client, ps);
        return;
    }
    if (header.cBitCount == 24 || !options.devicePaletteManager)
        return;

    std::uint64_t count = std::max(options.deviceColors, header.cclrUsed);
    std::vector<std::uint32_t> table;
    try {
        if (header.cBitCount <= 8) {
            table = TableFromColors(picture.colors, header.cclrUsed, std::min(count, MAX_PALETTE_COLORS));
        } else {
            count = std::min<std::uint64_t>(count, std::uint64_t{header.cx} * header.cy);
            table = TableFromPixels(picture.bits, std::min(count, MAX_PALETTE_COLORS));
        }
    } catch (const std::bad_alloc&) {
        return;  // no memory for the table: the default palette stays
    }
    imagePalette = pf::CreatePalette(table.data(), static_cast<std::uint32_t>(table.size()));
    pf::SelectPalette(ps, imagePalette);
    pf::RealizePalette(client, ps);
    options.paletteCreated = 1;
}
