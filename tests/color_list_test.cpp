// The GIF and PCX colour list is the Netpbm histogram of the picture's
// distinct colours in order of first appearance. It must come out in the
// order the library gives for the whole picture as a pixel array, which is
// what decides the colour indices the files hold.
#include <gtest/gtest.h>

#include <netpbm/pm.h>
#include <netpbm/ppm.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "export/color_list.h"
#include "image/image_limits.h"
#include "image/work_pool.h"

namespace {

struct RandomPicture {
    BITMAPINFOHEADER2 header{};
    std::vector<RGB2> colors;
    std::vector<std::uint8_t> bits;
    PictureView source;
};

// Fills p with width × height pixels of the table's colours, 24-bit or 8-bit
// (with the table): pixel (x, y) is entry pick(x, y), asked row by row.
template <typename Pick>
void PaintPicture(RandomPicture& p, std::uint32_t width, std::uint32_t height, unsigned bitCount,
                  const std::vector<RGB2>& table, Pick&& pick)
{
    const std::uint64_t rowSize = RowSize(width, bitCount);
    p.bits.assign(rowSize * height, 0);
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* row = p.bits.data() + y * rowSize;
        for (std::uint32_t x = 0; x < width; ++x) {
            const unsigned i = pick(x, y);
            if (bitCount == 8) {
                row[x] = static_cast<std::uint8_t>(i);
            } else {
                row[3 * x] = table[i].bBlue;
                row[3 * x + 1] = table[i].bGreen;
                row[3 * x + 2] = table[i].bRed;
            }
        }
    }
    p.colors.clear();
    if (bitCount == 8) {
        p.colors = table;
        p.colors.resize(256);
    }
    p.header.cx = width;
    p.header.cy = height;
    p.header.cBitCount = static_cast<std::uint16_t>(bitCount);
    p.source = PictureView{&p.header, &p.colors, p.bits.data(), width, height, bitCount, rowSize, rowSize * height};
}

// width × height pixels drawn from `palette` colours at random; 24-bit or 8-bit.
void MakeRandomPicture(RandomPicture& p, std::uint32_t width, std::uint32_t height, unsigned bitCount, unsigned palette,
                       unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<RGB2> table;
    for (unsigned i = 0; i < palette; ++i)
        table.push_back(RGB2{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                             static_cast<std::uint8_t>(random()), 0});
    PaintPicture(p, width, height, bitCount, table,
                 [&](std::uint32_t, std::uint32_t) { return static_cast<unsigned>(random() % palette); });
}

// The library's list of the whole picture expanded into a pixel array.
std::vector<std::uint32_t> WholePictureList(const PictureView& s, bool blackFirst)
{
    pixel** pixels = ppm_allocarray(static_cast<int>(s.cx), static_cast<int>(s.cy));
    for (std::uint32_t y = 0; y < s.cy; ++y) {
        const std::uint8_t* row = s.TopRow(y);
        for (std::uint32_t x = 0; x < s.cx; ++x) {
            if (s.bitCount == 8) {
                const RGB2 c = s.Color(row[x]);
                PPM_ASSIGN(pixels[y][x], c.bRed, c.bGreen, c.bBlue);
            } else {
                PPM_ASSIGN(pixels[y][x], row[3 * x + 2], row[3 * x + 1], row[3 * x]);
            }
        }
    }
    int colors = 0;
    colorhist_vector list = ppm_computecolorhist(pixels, static_cast<int>(s.cx), static_cast<int>(s.cy), 256, &colors);
    ppm_freearray(pixels, static_cast<int>(s.cy));
    std::vector<std::uint32_t> out;
    if (!list)
        return out;
    if (blackFirst) {
        pixel black;
        PPM_ASSIGN(black, 0, 0, 0);
        ppm_addtocolorhist(list, &colors, 256, &black, 0, 0);
    }
    for (int i = 0; i < colors; ++i)
        out.push_back(PPM_GETR(list[i].color) << 16 | PPM_GETG(list[i].color) << 8 | PPM_GETB(list[i].color));
    ppm_freecolorhist(list);
    return out;
}

TEST(ColorList, SameOrderAsTheWholePictureHistogram)
{
    struct Case {
        unsigned bitCount;
        unsigned palette;
    };
    for (const Case c : {Case{24, 1}, Case{24, 7}, Case{24, 200}, Case{24, 256}, Case{8, 60}, Case{8, 256}}) {
        for (const bool blackFirst : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << c.bitCount << " bits, " << c.palette << " colours, black first " << blackFirst);
            RandomPicture p;
            MakeRandomPicture(p, 97, 61, c.bitCount, c.palette, c.palette * 7 + c.bitCount);
            ColorList list;
            ASSERT_EQ(list.Build(p.source, blackFirst), ColorList::kBuilt);
            const std::vector<std::uint32_t> expected = WholePictureList(p.source, blackFirst);
            ASSERT_EQ(static_cast<std::size_t>(list.colors()), expected.size());
            for (int i = 0; i < list.colors(); ++i) {
                const std::uint32_t got = list.red()[i] << 16 | list.green()[i] << 8 | list.blue()[i];
                ASSERT_EQ(got, expected[i]) << "entry " << i;
            }
            // Every pixel's index names its own colour.
            std::vector<std::uint8_t> indices(p.source.cx);
            for (std::uint32_t y = 0; y < p.source.cy; ++y) {
                list.TopRowIndices(y, indices.data());
                const std::uint8_t* row = p.source.TopRow(y);
                for (std::uint32_t x = 0; x < p.source.cx; ++x) {
                    const RGB2 c8 =
                        c.bitCount == 8 ? p.source.Color(row[x]) : RGB2{row[3 * x], row[3 * x + 1], row[3 * x + 2], 0};
                    const int i = indices[x];
                    ASSERT_EQ(list.red()[i], c8.bRed);
                    ASSERT_EQ(list.green()[i], c8.bGreen);
                    ASSERT_EQ(list.blue()[i], c8.bBlue);
                }
            }
        }
    }
}

// Colours whose order decides the library's list: its histogram is a hash
// table whose chains keep colours in their order of first appearance, so
// colours sharing a bucket come out in that order. Pairs of such colours are
// found as neighbours of the list of many random colours that trade places
// when the colours come in reverse; 128 pairs, 256 colours in all.
std::vector<RGB2> CollidingColours()
{
    constexpr int kCandidates = 4096;
    std::mt19937 random(27);
    pixel** forward = ppm_allocarray(kCandidates, 1);
    pixel** backward = ppm_allocarray(kCandidates, 1);
    for (int i = 0; i < kCandidates; ++i) {
        const std::uint32_t rgb = random() & 0xFFFFFF;
        PPM_ASSIGN(forward[0][i], rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF);
        backward[0][kCandidates - 1 - i] = forward[0][i];
    }
    int forwardCount = 0;
    int backwardCount = 0;
    colorhist_vector f = ppm_computecolorhist(forward, kCandidates, 1, 2 * kCandidates, &forwardCount);
    colorhist_vector b = ppm_computecolorhist(backward, kCandidates, 1, 2 * kCandidates, &backwardCount);
    std::vector<std::pair<RGB2, RGB2>> pairs;
    const auto rgb2 = [](const pixel& p) {
        return RGB2{static_cast<std::uint8_t>(PPM_GETB(p)), static_cast<std::uint8_t>(PPM_GETG(p)),
                    static_cast<std::uint8_t>(PPM_GETR(p)), 0};
    };
    for (int i = 0; i + 1 < forwardCount && i + 1 < backwardCount && pairs.size() < 128; ++i) {
        if (PPM_EQUAL(f[i].color, b[i + 1].color) && PPM_EQUAL(f[i + 1].color, b[i].color)) {
            pairs.emplace_back(rgb2(f[i].color), rgb2(f[i + 1].color));
            ++i;
        }
    }
    ppm_freecolorhist(f);
    ppm_freecolorhist(b);
    ppm_freearray(forward, 1);
    ppm_freearray(backward, 1);
    // Shuffled, the two of each pair are first met in rows far apart or near,
    // in every two bands of rows.
    std::vector<RGB2> table;
    for (const auto& [first, second] : pairs) {
        table.push_back(first);
        table.push_back(second);
    }
    std::shuffle(table.begin(), table.end(), random);
    return table;
}

// width × height pixels whose colours first appear all down the picture:
// pixel (x, y) takes one of the table's colours near y's share of them,
// so every band of rows brings colours of its own, some met again lower down.
void MakeBandedPicture(RandomPicture& p, std::uint32_t width, std::uint32_t height, unsigned bitCount,
                       const std::vector<RGB2>& table, unsigned seed)
{
    std::mt19937 random(seed);
    const auto palette = static_cast<unsigned>(table.size());
    PaintPicture(p, width, height, bitCount, table, [&](std::uint32_t, std::uint32_t y) {
        const unsigned base = static_cast<unsigned>(std::uint64_t{y} * palette / height);
        return std::min(palette - 1, base + static_cast<unsigned>(random() % 3));
    });
}

// Pictures large enough to be gathered in bands on several threads give
// the list one scan of the whole picture gives.
TEST(ColorList, BandsGiveTheWholePictureOrder)
{
    struct Case {
        std::uint32_t width;
        unsigned bitCount;
        unsigned palette;
    };
    const std::vector<RGB2> colliding = CollidingColours();
    {
        // The pairs do share buckets: the colours met in reverse give another list.
        ASSERT_EQ(colliding.size(), 256u);
        const auto row = [](RandomPicture& p, const std::vector<RGB2>& colours) {
            MakeRandomPicture(p, static_cast<std::uint32_t>(colours.size()), 1, 24, 1, 1);
            for (std::size_t i = 0; i < colours.size(); ++i)
                std::memcpy(p.bits.data() + 3 * i, &colours[i], 3);
        };
        RandomPicture inOrder;
        row(inOrder, colliding);
        RandomPicture reversed;
        row(reversed, std::vector<RGB2>(colliding.rbegin(), colliding.rend()));
        ASSERT_NE(WholePictureList(inOrder.source, false), WholePictureList(reversed.source, false));
    }
    for (const Case c : {Case{1300, 24, 256}, Case{1300, 24, 90}, Case{3900, 8, 256}, Case{3900, 8, 200}}) {
        SCOPED_TRACE(testing::Message() << c.bitCount << " bits, " << c.palette << " colours");
        RandomPicture p;
        MakeBandedPicture(p, c.width, 1100, c.bitCount,
                          std::vector<RGB2>(colliding.begin(), colliding.begin() + c.palette), c.palette + c.bitCount);
        ASSERT_TRUE(work::WouldShare(p.source.rowSize * p.source.cy));
        ColorList list;
        ASSERT_EQ(list.Build(p.source, true), ColorList::kBuilt);
        const std::vector<std::uint32_t> expected = WholePictureList(p.source, true);
        ASSERT_EQ(static_cast<std::size_t>(list.colors()), expected.size());
        for (int i = 0; i < list.colors(); ++i)
            ASSERT_EQ(list.red()[i] << 16 | list.green()[i] << 8 | list.blue()[i], expected[i]) << "entry " << i;
    }
    // The 257th colour first met in the bottom band.
    RandomPicture p;
    std::vector<RGB2> tooMany = colliding;
    tooMany.push_back(RGB2{1, 2, 3, 0});
    MakeBandedPicture(p, 1300, 1100, 24, tooMany, 9);
    ColorList list;
    EXPECT_EQ(list.Build(p.source, false), ColorList::kTooManyColors);
}

TEST(ColorList, TooManyColorsStopsEarly)
{
    RandomPicture p;
    MakeRandomPicture(p, 300, 40, 24, 1000, 3);
    ColorList list;
    EXPECT_EQ(list.Build(p.source, false), ColorList::kTooManyColors);
}

}  // namespace
