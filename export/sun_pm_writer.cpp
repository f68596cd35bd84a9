// Sun Release 4.0 PM files: a big-endian header, one gray byte per pixel with
// the top row first and no padding, and a comment after the pixels.
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "export/safe_output.h"
#include "export/writable_picture.h"
#include "export/writers.h"
#include "image/endian.h"

namespace {

constexpr std::uint32_t kHeaderBytes = 28;
constexpr char kComment[] = "Converted by Morvenix Lumy\n";
constexpr std::uint32_t kCommentBytes = sizeof kComment - 1;  // no terminating zero in the file
static_assert(kCommentBytes == 27);

// 0.30 red + 0.59 green + 0.11 blue in double, rounded to float, truncated:
// white gives 255, every gray (i, i, i) gives i.
std::uint8_t GrayLevel(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    const double sum = 0.3 * red + 0.59 * green + 0.11 * blue;
    return static_cast<std::uint8_t>(static_cast<float>(sum));
}

// Gray of every index of a 1-, 4- or 8-bit image; 1-bit images are white for 0, black for 1.
std::array<std::uint8_t, 256> GrayTable(const PictureView& source)
{
    std::array<std::uint8_t, 256> gray{};
    if (source.bitCount == 1) {
        gray[0] = 255;
        gray[1] = 0;
        return gray;
    }
    for (unsigned i = 0; i < 256; ++i) {
        const RGB2 c = source.Color(i);
        gray[i] = GrayLevel(c.bRed, c.bGreen, c.bBlue);
    }
    return gray;
}

void GrayRow(const PictureView& source, const std::array<std::uint8_t, 256>& gray, const std::uint8_t* row,
             std::uint8_t* out)
{
    const std::uint32_t cx = source.cx;
    switch (source.bitCount) {
    case 1:
        for (std::uint32_t x = 0; x < cx; ++x)
            out[x] = gray[(row[x >> 3] >> (7 - (x & 7))) & 1];
        break;
    case 4:
        for (std::uint32_t x = 0; x < cx; ++x)
            out[x] = gray[(x & 1) ? (row[x >> 1] & 15) : (row[x >> 1] >> 4)];
        break;
    case 8:
        for (std::uint32_t x = 0; x < cx; ++x)
            out[x] = gray[row[x]];
        break;
    default:  // 24: blue, green, red
        for (std::uint32_t x = 0; x < cx; ++x)
            out[x] = GrayLevel(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
        break;
    }
}

bool IsIdentityGray(const std::array<std::uint8_t, 256>& gray)
{
    for (unsigned i = 0; i < 256; ++i) {
        if (gray[i] != i)
            return false;
    }
    return true;
}

}  // namespace

int WriteSunPm(const PictureView& source, const std::string& path)
{
    if (!HasPicture(source) || !IsWritableDepth(source.bitCount))
        return kSaveBadImageOrWrite;

    std::uint8_t header[kHeaderBytes];
    std::memcpy(header, "VIEW", 4);
    PutU32Be(header + 4, 1);
    PutU32Be(header + 8, source.cy);
    PutU32Be(header + 12, source.cx);
    PutU32Be(header + 16, 1);
    PutU32Be(header + 20, 1);
    PutU32Be(header + 24, kCommentBytes);

    const std::array<std::uint8_t, 256> gray = GrayTable(source);
    // The gray image the viewer makes before this save needs no conversion.
    const bool rowsAsHeld = source.bitCount == 8 && IsIdentityGray(gray);
    std::unique_ptr<std::uint8_t[]> line;
    if (!rowsAsHeld) {
        line.reset(new (std::nothrow) std::uint8_t[source.cx]);
        if (!line)
            return kSaveBadImageOrWrite;
    }

    SafeOutput out;
    if (!out.Open(path))
        return kSaveCannotCreate;
    out.Write(header, sizeof header);
    for (std::uint32_t y = 0; y < source.cy && out.ok(); ++y) {
        const std::uint8_t* row = source.TopRow(y);
        if (rowsAsHeld) {
            out.Write(row, source.cx);
        } else {
            GrayRow(source, gray, row, line.get());
            out.Write(line.get(), source.cx);
        }
    }
    out.Write(kComment, kCommentBytes);
    return out.Commit() ? kSaveOk : kSaveBadImageOrWrite;
}
