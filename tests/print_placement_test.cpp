// Size and position of the printed image, in printer pels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "output/print.h"

namespace {

// One call of PlaceOnPage takes lengths in centimetres, the four switches as 0 or 1, the printer's
// capabilities and the image size in pixels. The expected placement is x, y, w, h in pels, with y
// counting up from the page bottom to the image's lower edge.
struct PlacementCase {
    const char* what;
    float width, height, left, top;
    int keepAspect, useResolution, centerH, centerV;
    pf::PrinterCaps caps;
    std::uint32_t cx, cy;
    PrintPlacement expected;
};

// The page is 2400 × 3400 pels. At this resolution 1 cm is 118.11 pels, so 19 cm gives 2244 and 14
// cm gives 1653, with fractions dropped.
constexpr pf::PrinterCaps LETTER_300{11811, 11811, 2400, 3400};

// Keeping aspect fits the 640:480 image to the tighter scale: 1653 × 640 / 480 = 2204 in the 19 ×
// 14 box, while 10 cm gives 1181 and 1181 × 480 / 640 = 885. Centring halves the free room,
// dropping the fraction, as in 1761 / 2 = 880 and (539 − 640) / 2 = −50, and it overrides the
// margins. A 1 cm top margin lowers y from 2920 by 118.11 to 2801.
const PlacementCase cases[] = {
    // The initial options: one pixel per pel in the top-left corner of the printable page.
    {"initial options", 19, 14, 0, 0, 1, 1, 0, 0, LETTER_300, 640, 480, {0, 2920, 640, 480}},
    {"19 x 14 cm box", 19, 14, 0, 0, 0, 0, 0, 0, LETTER_300, 640, 480, {0, 3400 - 1653, 2244, 1653}},
    {"box with aspect", 19, 14, 0, 0, 1, 0, 0, 0, LETTER_300, 640, 480, {0, 3400 - 1653, 2204, 1653}},
    {"aspect limited by width", 10, 14, 0, 0, 1, 0, 0, 0, LETTER_300, 640, 480, {0, 3400 - 885, 1181, 885}},
    {"equal scales keep the width rule", 2, 2, 0, 0, 1, 0, 0, 0, {100, 100, 50, 50}, 2, 2, {0, 48, 2, 2}},
    {"odd remainder when centring",
     19,
     14,
     0,
     0,
     1,
     1,
     1,
     1,
     {11811, 11811, 1761 + 640, 3400},
     640,
     480,
     {880, 1460, 640, 480}},
    {"wider than the page", 19, 14, 0, 0, 1, 1, 1, 0, {11811, 11811, 640 - 101, 3400}, 640, 480, {-50, 2920, 640, 480}},
    {"2 cm left margin", 19, 14, 2, 0, 1, 1, 0, 0, LETTER_300, 640, 480, {236, 2920, 640, 480}},
    {"1 cm top margin", 19, 14, 0, 1, 1, 1, 0, 0, LETTER_300, 640, 480, {0, 2801, 640, 480}},
    {"centring wins over margins", 19, 14, 5, 5, 1, 1, 1, 1, LETTER_300, 400, 400, {1000, 1500, 400, 400}},
    {"negative sizes are kept", -1, 14, -2, 0, 0, 0, 0, 0, LETTER_300, 640, 480, {-236, 3400 - 1653, -118, 1653}},
};

TEST(PrintPlacement, Examples)
{
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.what);
        ViewerOptions options;
        options.printWidth = c.width;
        options.printHeight = c.height;
        options.printLeftMargin = c.left;
        options.printTopMargin = c.top;
        options.printKeepAspect = c.keepAspect;
        options.printUsePrinterResolution = c.useResolution;
        options.printCenterHorizontally = c.centerH;
        options.printCenterVertically = c.centerV;
        const PrintPlacement got = PlaceOnPage(options, c.caps, c.cx, c.cy);
        EXPECT_EQ(got.x, c.expected.x);
        EXPECT_EQ(got.y, c.expected.y);
        EXPECT_EQ(got.w, c.expected.w);
        EXPECT_EQ(got.h, c.expected.h);
    }
}

// Lengths are not range-checked in the dialog: whatever was typed must give
// a defined placement (pinned to the int range, not a wrapped or undefined one).
TEST(PrintPlacement, HugeAndNonNumericLengthsStayDefined)
{
    ViewerOptions options;
    options.printUsePrinterResolution = 0;
    options.printKeepAspect = 0;
    // Infinity pins the width to INT_MAX and NaN gives height 0. The huge margins push x and y
    // past the int range, so both pin to INT_MIN.
    options.printWidth = std::numeric_limits<float>::infinity();
    options.printHeight = std::nanf("");
    options.printLeftMargin = -3e38f;
    options.printTopMargin = 3e38f;
    const PrintPlacement got = PlaceOnPage(options, LETTER_300, 640, 480);
    EXPECT_EQ(got.w, std::numeric_limits<int>::max());
    EXPECT_EQ(got.h, 0);
    EXPECT_EQ(got.x, std::numeric_limits<int>::min());
    EXPECT_EQ(got.y, std::numeric_limits<int>::min());

    options.printKeepAspect = 1;
    options.printHeight = 1e30f;
    // A height of 1e30 cm is now the looser scale, so the pinned width sets the height.
    const PrintPlacement aspect = PlaceOnPage(options, LETTER_300, 640, 480);
    EXPECT_EQ(aspect.w, std::numeric_limits<int>::max());
    EXPECT_EQ(aspect.h, 1610612735);  // (INT_MAX / 640) × 480
}

}  // namespace
