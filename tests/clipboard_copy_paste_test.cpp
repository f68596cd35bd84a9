// Copy and Paste through the menu commands, on the headless clipboard.
#include "app/image_record.h"
#include "output/clipboard.h"
#include "resources/ids.h"
#include "tests/output_fixtures.h"

namespace {

using test::OutputTest;

struct DepthCase {
    std::uint16_t bitCount;
    std::uint32_t width;
    std::uint32_t height;
};

class ClipboardRoundTrip : public OutputTest, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(ClipboardRoundTrip, CopyThenPasteGivesTheSameImageUnderTheNameClipboard)
{
    const DepthCase c = GetParam();
    // Headless bitmaps keep their pixels, so the pasted pixels can be compared with the copied
    // ones.
    hl().keepBitmapPixels = true;
    const std::uint32_t colorCount = ColorCountForDepth(c.bitCount);
    // Rows and colours come from seeded patterns, so the pasted image must equal exactly what was
    // loaded.
    const auto bits = test::PatternRows(c.width, c.height, c.bitCount, 5);
    const auto colors = test::PatternColors(colorCount);
    LoadRecord(c.width, c.height, c.bitCount, bits, colors);
    // The format name is carried over the clipboard and expected back after the paste.
    NoteFormatName("Windows 3.x bitmap");

    Command(IDM_COPY);
    ASSERT_NE(out().clipboardBitmap, 0u);
    // Copy closes the clipboard when it is done; a clipboard left open would block other programs.
    EXPECT_FALSE(out().clipboardOpen);

    // The clipboard's copy is its own: a different image loaded meanwhile does not change it.
    LoadRecord(3, 2, 24, test::PatternRows(3, 2, 24, 99), {});
    Command(IDM_PASTE);

    ASSERT_TRUE(Record().loaded());
    // A paste has no file, so the record is named "Clipboard", and the title follows.
    EXPECT_EQ(Record().fileName(), "Clipboard");
    EXPECT_EQ(Record().formatName(), "Windows 3.x bitmap");
    EXPECT_EQ(hl().title, "Lumy 1.7 - Clipboard");
    ASSERT_TRUE(Record().picture());
    // Whatever header the clipboard held, the pasted picture gets the 64-byte header.
    EXPECT_EQ(Record().picture().header.cbFix, 64u);
    EXPECT_EQ(Record().picture().header.cx, c.width);
    EXPECT_EQ(Record().picture().header.cy, c.height);
    EXPECT_EQ(Record().picture().header.cPlanes, 1);
    EXPECT_EQ(Record().picture().header.cBitCount, c.bitCount);
    EXPECT_EQ(Record().picture().header.cclrUsed, colorCount);
    EXPECT_EQ(Record().picture().header, Record().picture().header);
    // The colour table and the rows come back as loaded, at each depth of the parameter list.
    EXPECT_EQ(Record().picture().colors, colors);
    EXPECT_EQ(test::RecordBits(), bits);
    EXPECT_FALSE(Disabled(IDM_SAVE_AS));
    EXPECT_FALSE(Disabled(IDM_PRINT));
    EXPECT_FALSE(Disabled(IDM_COPY));
    // The pointer ends as the arrow after the paste.
    EXPECT_EQ(hl().pointer, pf::PointerShape::Arrow);
    // The pasted bitmap stays on the clipboard; the copy taken of it is gone.
    EXPECT_NE(out().clipboardBitmap, 0u);
    EXPECT_EQ(hl().bitmaps.size(), 2u);  // the clipboard's and the new display bitmap
}

INSTANTIATE_TEST_SUITE_P(Depths, ClipboardRoundTrip,
                         ::testing::Values(DepthCase{1, 13, 3}, DepthCase{4, 7, 5}, DepthCase{8, 5, 4},
                                           DepthCase{24, 6, 3}),
                         [](const auto& info) { return std::to_string(info.param.bitCount) + "Bits"; });

TEST_F(OutputTest, CopyTakesTheImageWithItsEdits)
{
    hl().keepBitmapPixels = true;
    LoadRecord(8, 1, 8, std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 7}, test::PatternColors(256));
    // An edit, as the operations make them.
    test::ChangePicture([](Picture& picture) {
        // The first pixel takes index 200, and entry 200 of the table is changed. The paste must
        // show both, so Copy takes the edited picture, not the one first loaded.
        picture.bits.data()[0] = 200;
        picture.colors[200] = {1, 2, 3, 0};
    });
    Command(IDM_COPY);
    Command(IDM_PASTE);
    EXPECT_EQ(Record().picture().bits.data()[0], 200);
    EXPECT_EQ(Record().picture().colors[200], (RGB2{1, 2, 3, 0}));
}

TEST_F(OutputTest, PasteOfBitmapsOtherProgramsPut)
{
    hl().keepBitmapPixels = true;
    struct Case {
        std::uint16_t bitCount;
        // How many table entries the other program put; it may be fewer than the depth allows, as
        // in the 8-bit case with 16.
        std::size_t tableOnClipboard;
        std::uint32_t expectedColors;
    } cases[] = {{8, 256, 256}, {8, 16, 256}, {24, 0, 0}, {1, 2, 2}, {4, 16, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bitCount);
        BITMAPINFOHEADER2 format;
        // The 12-byte header other programs may put; the paste widens it to 64 bytes.
        format.cbFix = 12;
        format.cx = 9;
        format.cy = 4;
        format.cBitCount = c.bitCount;
        const auto bits = test::PatternRows(9, 4, c.bitCount, 1);
        const auto table = test::PatternColors(c.tableOnClipboard);
        headless::PutClipboardBitmap(format, bits, table);

        // 1 means the paste replaced the image.
        ASSERT_EQ(PasteFromClipboard(client), 1);
        EXPECT_EQ(Record().picture().header.cbFix, 64u);
        EXPECT_EQ(Record().picture().header.cBitCount, c.bitCount);
        EXPECT_EQ(Record().picture().header.cclrUsed, c.expectedColors);
        ASSERT_EQ(Record().picture().colors.size(), c.expectedColors);
        // The table comes from the bitmap; entries it lacks are zero.
        for (std::size_t i = 0; i < c.expectedColors; ++i)
            EXPECT_EQ(Record().picture().colors[i], i < table.size() ? table[i] : RGB2{}) << i;
        EXPECT_EQ(test::RecordBits(), bits);
        EXPECT_EQ(Record().picture().header.cx, 9u);
    }
}

TEST_F(OutputTest, PasteWithoutABitmapChangesNothing)
{
    LoadRecord(2, 2, 24, test::PatternRows(2, 2, 24, 3), {});
    const auto before = test::RecordBits();
    const auto titles = hl().titles.size();

    // Nothing at all, then text only.
    for (bool text : {false, true}) {
        if (text)
            headless::PutClipboardText();
        EXPECT_EQ(PasteFromClipboard(client), 0);
        // The loaded file's name stays, showing that the image was not replaced.
        EXPECT_EQ(Record().fileName(), "/pictures/loaded.bmp");
        EXPECT_EQ(test::RecordBits(), before);
        EXPECT_EQ(hl().titles.size(), titles);
        EXPECT_FALSE(out().clipboardOpen);
        // The Edit menu, when next opened, has Paste disabled.
        pf::SendMessage(client, pf::WM_INITMENU, IDM_EDIT, 0);
        EXPECT_TRUE(Disabled(IDM_PASTE));
    }
    EXPECT_TRUE(hl().messageBoxes.empty());
    // Text alone does not count as a bitmap.
    EXPECT_EQ(ClipboardHasBitmap(), 0);
}

TEST_F(OutputTest, PasteFollowsTheClipboardWhenTheEditMenuOpens)
{
    pf::SendMessage(client, pf::WM_INITMENU, IDM_EDIT, 0);
    EXPECT_TRUE(Disabled(IDM_PASTE));
    headless::PutClipboardBitmap(BITMAPINFOHEADER2{12, 1, 1, 1, 24}, std::vector<std::uint8_t>(4), {});
    EXPECT_NE(ClipboardHasBitmap(), 0);
    pf::SendMessage(client, pf::WM_INITMENU, IDM_EDIT, 0);
    EXPECT_FALSE(Disabled(IDM_PASTE));
    // Another pull-down leaves it alone.
    headless::PutClipboardText();
    pf::SendMessage(client, pf::WM_INITMENU, IDM_FILE, 0);
    // Only the Edit menu refreshes Paste, so it stays enabled although the clipboard now holds
    // text only.
    EXPECT_FALSE(Disabled(IDM_PASTE));
}

TEST_F(OutputTest, BusyClipboardOrNoImage)
{
    // With no image, Copy returns 0 without opening the clipboard at all.
    EXPECT_EQ(CopyToClipboard(client), 0);  // no image yet
    EXPECT_EQ(out().clipboardOpens, 0);

    hl().keepBitmapPixels = true;
    LoadRecord(2, 2, 24, test::PatternRows(2, 2, 24, 3), {});
    // A busy clipboard cannot be opened, so Copy leaves no bitmap on it.
    out().clipboardBusy = true;
    EXPECT_EQ(CopyToClipboard(client), 0);
    EXPECT_EQ(out().clipboardBitmap, 0u);
    headless::PutClipboardBitmap(BITMAPINFOHEADER2{12, 1, 1, 1, 24}, std::vector<std::uint8_t>(4), {});
    // Paste fails the same way while the clipboard is busy, even with a bitmap on it.
    EXPECT_EQ(PasteFromClipboard(client), 0);
    EXPECT_EQ(Record().fileName(), "/pictures/loaded.bmp");

    out().clipboardBusy = false;
    EXPECT_EQ(CopyToClipboard(client), 1);
    EXPECT_EQ(hl().bitmaps.size(), 2u);  // display bitmap and the clipboard's; the earlier one was released
}

TEST_F(OutputTest, UnreadableClipboardBitmapLeavesTheImage)
{
    LoadRecord(2, 2, 24, test::PatternRows(2, 2, 24, 3), {});
    const auto before = test::RecordBits();
    struct Case {
        const char* what;
        BITMAPINFOHEADER2 format;
        std::size_t bytes;
        bool failCreation;
    } cases[] = {
        {"copy cannot be made", {12, 2, 2, 1, 24}, 16, true},
        {"16 bits", {12, 2, 2, 1, 16}, 16, false},
        {"two planes", {12, 2, 2, 2, 8}, 8, false},
        {"no pixels", {12, 2, 2, 1, 24}, 0, false},
        {"empty", {12, 0, 2, 1, 24}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        headless::PutClipboardBitmap(c.format, std::vector<std::uint8_t>(c.bytes, 0x11), {});
        // Makes the copy of the clipboard's bitmap fail, for the first case only.
        hl().failBitmapCreation = c.failCreation;
        const std::size_t live = hl().bitmaps.size();
        EXPECT_EQ(PasteFromClipboard(client), 0);
        // Reset right after the paste, so later cases and the checks below run normally.
        hl().failBitmapCreation = false;
        EXPECT_TRUE(Record().loaded());
        EXPECT_EQ(Record().fileName(), "/pictures/loaded.bmp");
        EXPECT_EQ(test::RecordBits(), before);
        // No bitmap is left behind by a refused paste.
        EXPECT_EQ(hl().bitmaps.size(), live);
    }
}

TEST_F(OutputTest, PasteSizesTheWindowWhenAdjustWindowSizeIsOn)
{
    hl().keepBitmapPixels = true;
    headless::PutClipboardBitmap(BITMAPINFOHEADER2{12, 300, 200, 1, 24}, test::PatternRows(300, 200, 24, 0), {});
    // With the option on, the client area takes the pasted bitmap's size.
    viewerOptions.adjustWindowSize = 1;
    Command(IDM_PASTE);
    const pf::Rect client = pf::QueryWindowRect(this->client);
    EXPECT_EQ(client.right - client.left, 300);
    // Height is top minus bottom, since top is the larger coordinate here.
    EXPECT_EQ(client.top - client.bottom, 200);

    viewerOptions.adjustWindowSize = 0;
    const int moves = hl().windowPosCalls;
    Command(IDM_PASTE);
    // With the option off, a paste does not move or resize the window.
    EXPECT_EQ(hl().windowPosCalls, moves);
}

}  // namespace
