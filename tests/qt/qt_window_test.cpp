// The main window on Qt: messages reaching the window procedure, the menu
// and accelerators built from the resources, painting with the bottom-left
// origin, window placement, and invalidation from another thread.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <atomic>
#include <thread>
#include <vector>

#include "image/bitmap_types.h"
#include "platform/platform.h"
#include "platform/qt/qt_platform.h"
#include "resources/ids.h"
#include "resources/resources.h"
#include "tests/qt/qt_fixtures.h"

namespace {

struct Received {
    pf::Message msg;
    pf::Param mp1;
};
std::vector<Received> received;

// What the test procedure paints: a bitmap at a point or stretched into a rectangle.
pf::Bitmap paintBitmap = 0;
bool paintStretched = false;
pf::Rect paintTo;
std::atomic<int> paints{0};
pf::Rect moveInPaint;  // when not empty, the next paint places the frame there first

pf::Param RecordingProc(pf::Window hwnd, pf::Message msg, pf::Param mp1, pf::Param mp2)
{
    received.push_back({msg, mp1});
    if (msg == pf::WM_PAINT) {
        ++paints;
        if (moveInPaint.right > moveInPaint.left) {
            const pf::Rect to = moveInPaint;
            moveInPaint = {};
            pf::SetWindowPos(pf::FrameOf(hwnd), to.left, to.bottom, to.right - to.left, to.top - to.bottom);
        }
        const pf::PresentationSpace ps = pf::BeginPaint(hwnd);
        pf::SetPaintColors(ps, 0xFFFFFF, 0x000000);
        pf::Erase(ps);
        if (paintBitmap && paintStretched)
            pf::DrawBitmapStretched(ps, paintBitmap, paintTo);
        else if (paintBitmap)
            pf::DrawBitmap(ps, paintBitmap, {paintTo.left, paintTo.bottom});
        pf::EndPaint(ps);
        return 0;
    }
    return pf::DefWindowProc(hwnd, msg, mp1, mp2);
}

bool Got(pf::Message msg, std::uint16_t id)
{
    for (const Received& r : received)
        if (r.msg == msg && pf::LowWord(r.mp1) == id)
            return true;
    return false;
}

class QtWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        qtest::App();
        received.clear();
        paintBitmap = 0;
        moveInPaint = {};
        frame = pf::CreateMainWindow("Lumy 1.7", RecordingProc, &client);
        ASSERT_NE(frame, 0u);
        ASSERT_NE(client, 0u);
    }
    void TearDown() override
    {
        pf::DestroyWindow(frame);
        if (paintBitmap)
            pf::DeleteBitmap(paintBitmap);
    }
    void ShowAt(int x, int y, int cx, int cy)
    {
        pf::SetWindowPos(frame, x, y, cx, cy);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWindowWidget(frame)));
    }
    QImage GrabClient()
    {
        QWidget* widget = QtWindowWidget(client);
        return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    pf::Window frame = 0;
    pf::Window client = 0;
};

TEST_F(QtWindow, CreateSendsWmCreateAndFrameHoldsClient)
{
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.front().msg, pf::WM_CREATE);
    EXPECT_EQ(pf::FrameOf(client), frame);
    EXPECT_EQ(pf::FrameOf(frame), 0u);
    EXPECT_EQ(QtWindowWidget(frame)->windowTitle(), QString("Lumy 1.7"));
    pf::SetWindowTitle(frame, "Lumy 1.7 - CAT.GIF");
    EXPECT_EQ(QtWindowWidget(frame)->windowTitle(), QString("Lumy 1.7 - CAT.GIF"));
}

TEST_F(QtWindow, MenuFollowsTheResources)
{
    // Every entry of the resource menu, with its text, keys and first state.
    for (const res::MenuEntry& entry : res::MainMenu()) {
        if (entry.kind == res::MenuKind::Separator)
            continue;
        QAction* action = QtMenuAction(frame, entry.id);
        ASSERT_NE(action, nullptr) << entry.id;
        EXPECT_EQ(action->data().toInt(), entry.id);
        QString label = QString(entry.text).section('\t', 0, 0);
        label.replace('~', '&');
        EXPECT_EQ(action->text(), label) << entry.id;
        EXPECT_EQ(action->isEnabled(), !(entry.attributes & pf::MIA_DISABLED)) << entry.id;
        EXPECT_EQ(action->isChecked(), bool(entry.attributes & pf::MIA_CHECKED)) << entry.id;
        EXPECT_EQ(pf::QueryMenuItemAttr(frame, entry.id, pf::MIA_DISABLED | pf::MIA_CHECKED), entry.attributes)
            << entry.id;
        const QString keys = QString(entry.text).section('\t', 1);
        if (!keys.isEmpty()) {
            ASSERT_FALSE(action->shortcuts().isEmpty()) << entry.id;
            // The key shown is the key of the text.
            EXPECT_EQ(action->shortcuts().front().toString(), keys) << entry.id;
        }
    }
    EXPECT_EQ(QtMenuAction(frame, 4711), nullptr);

    // The separators stand where the resource puts them: File has two.
    QMenu* file = QtMenuAction(frame, IDM_FILE)->menu();
    ASSERT_NE(file, nullptr);
    QStringList shape;
    for (QAction* action : file->actions())
        shape << (action->isSeparator() ? QString("-") : action->text());
    EXPECT_EQ(shape, QStringList({"&Open", "Save &As...", "-", "Move to &trash", "&Print...", "-", "E&xit"}));
}

TEST_F(QtWindow, AcceleratorsCarryBothLetterCases)
{
    const struct {
        std::uint16_t command;
        QKeySequence keys;
    } cases[] = {
        {IDM_OPEN, QKeySequence("Ctrl+O")},          {IDM_OPEN, QKeySequence("Ctrl+Shift+O")},
        {IDM_RESIZE_CUSTOM, QKeySequence("Ctrl+S")}, {IDM_RESIZE_CUSTOM, QKeySequence("Ctrl+Shift+S")},
        {IDM_COPY, QKeySequence("Ctrl+Ins")},        {IDM_PASTE, QKeySequence("Shift+Ins")},
        {SC_CLOSE, QKeySequence("Alt+F4")},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(QtMenuAction(frame, c.command)->shortcuts().contains(c.keys))
            << c.command << " " << c.keys.toString().toStdString();
}

TEST_F(QtWindow, KeysAndItemsBecomeCommands)
{
    ShowAt(100, 100, 400, 300);
    QWidget* window = QtWindowWidget(frame);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    received.clear();
    QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    int opens = 0;
    for (const Received& r : received)
        opens += r.msg == pf::WM_COMMAND && r.mp1 == IDM_OPEN;
    EXPECT_EQ(opens, 2);

    // A disabled item's key does nothing; enabled by id, it works.
    received.clear();
    QTest::keyClick(window, Qt::Key_G, Qt::ControlModifier);
    EXPECT_FALSE(Got(pf::WM_COMMAND, IDM_GRAY));
    pf::SetMenuItemAttr(frame, IDM_GRAY, pf::MIA_DISABLED, 0);
    QTest::keyClick(window, Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(Got(pf::WM_COMMAND, IDM_GRAY));

    // Items of a submenu reach the client too; Exit closes instead.
    received.clear();
    QtMenuAction(frame, IDM_WINDOW_300)->trigger();
    EXPECT_TRUE(Got(pf::WM_COMMAND, IDM_WINDOW_300));
    QtMenuAction(frame, SC_CLOSE)->trigger();
    EXPECT_TRUE(Got(pf::WM_CLOSE, 0));
    EXPECT_FALSE(Got(pf::WM_COMMAND, SC_CLOSE));
}

TEST_F(QtWindow, OpeningAPullDownSendsInitMenuFirst)
{
    QMenu* edit = QtMenuAction(frame, IDM_EDIT)->menu();
    ASSERT_NE(edit, nullptr);
    received.clear();
    QMetaObject::invokeMethod(edit, "aboutToShow");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].msg, pf::WM_INITMENU);
    EXPECT_EQ(pf::LowWord(received[0].mp1), IDM_EDIT);
}

TEST_F(QtWindow, AttributesSetById)
{
    pf::SetMenuItemAttr(frame, IDM_ADJUST_WINDOW_SIZE, pf::MIA_CHECKED, 0);
    EXPECT_FALSE(QtMenuAction(frame, IDM_ADJUST_WINDOW_SIZE)->isChecked());
    pf::SetMenuItemAttr(frame, IDM_ORIGINAL_SIZE, pf::MIA_CHECKED, pf::MIA_CHECKED);
    EXPECT_TRUE(QtMenuAction(frame, IDM_ORIGINAL_SIZE)->isChecked());
    pf::SetMenuItemAttr(frame, IDM_WINDOW_SIZE, pf::MIA_DISABLED, 0);  // a submenu
    EXPECT_TRUE(QtMenuAction(frame, IDM_WINDOW_SIZE)->isEnabled());
    EXPECT_EQ(pf::QueryMenuItemAttr(frame, IDM_WINDOW_SIZE, pf::MIA_DISABLED), 0);
    pf::SetMenuItemAttr(frame, 4711, pf::MIA_DISABLED, pf::MIA_DISABLED);  // no such item: no harm
    EXPECT_EQ(pf::QueryMenuItemAttr(frame, 4711, 0xFFFF), 0);
}

TEST(QtCoordinates, RectanglesFlipBetweenOrigins)
{
    // (left, bottom, right, top) in a window 100 pels high.
    const QRect flipped = QtRectFromBottomUp({10, 20, 40, 70}, 100);
    EXPECT_EQ(flipped, QRect(10, 30, 30, 50));
    const pf::Rect back = BottomUpFromQtRect(flipped, 100);
    EXPECT_EQ(back.left, 10);
    EXPECT_EQ(back.bottom, 20);
    EXPECT_EQ(back.right, 40);
    EXPECT_EQ(back.top, 70);
}

TEST_F(QtWindow, WindowPositionCountsFromTheScreenBottom)
{
    const int screenHeight = pf::ScreenHeight();
    ASSERT_GT(screenHeight, 300);
    ShowAt(50, 60, 320, 240);
    const pf::Rect frameRect = pf::QueryWindowRect(frame);
    EXPECT_EQ(frameRect.right, 320);
    EXPECT_EQ(frameRect.top, 240);
    const pf::Point corner = pf::MapToScreen(frame, {0, 0});
    EXPECT_EQ(corner.x, 50);
    EXPECT_EQ(corner.y, 60);
    // In Qt's terms the frame's top edge is 60 + 240 pels below the screen's top.
    EXPECT_EQ(QtWindowWidget(frame)->frameGeometry().top(),
              QGuiApplication::primaryScreen()->geometry().top() + screenHeight - 300);

    // The client lies inside, below the menu; the frame rectangle of a
    // client rectangle is the frame's own size.
    const pf::Rect clientRect = pf::QueryWindowRect(client);
    EXPECT_LE(clientRect.right, 320);
    EXPECT_GT(clientRect.right, 300);
    EXPECT_LT(clientRect.top, 240);
    const pf::Rect around = pf::CalcFrameRect(frame, clientRect);
    EXPECT_EQ(around.right - around.left, 320);
    EXPECT_EQ(around.top - around.bottom, 240);
}

// A 4 × 2 24-bit bitmap: bottom row red, green, blue, white; top row black, then grey.
pf::Bitmap MakeBitmap()
{
    static const std::uint8_t bits[] = {
        0, 0, 255, 0,   255, 0,   255, 0,   0,   255, 255, 255,  // bottom row, BGR
        0, 0, 0,   128, 128, 128, 128, 128, 128, 128, 128, 128,
    };
    BITMAPINFOHEADER2 header;
    header.cx = 4;
    header.cy = 2;
    header.cBitCount = 24;
    return pf::CreateBitmap(0, header, bits, BITMAPINFO2{header, {}});
}

TEST_F(QtWindow, DrawBitmapPutsTheLowerLeftCornerOnThePoint)
{
    ShowAt(100, 100, 200, 200);
    paintBitmap = MakeBitmap();
    ASSERT_NE(paintBitmap, 0u);
    paintTo = {10, 20, 0, 0};
    paintStretched = false;
    QImage shot = GrabClient();
    const int h = shot.height();
    // The bottom row of the bitmap sits on client row y = 20 from the bottom.
    EXPECT_EQ(shot.pixel(10, h - 21), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(13, h - 21), qRgb(255, 255, 255));
    EXPECT_EQ(shot.pixel(10, h - 22), qRgb(0, 0, 0));
    EXPECT_EQ(shot.pixel(11, h - 22), qRgb(128, 128, 128));
    EXPECT_EQ(shot.pixel(14, h - 21), qRgb(0, 0, 0));  // erased background beside it
}

TEST_F(QtWindow, StretchedEnlargementStaysCrisp)
{
    ShowAt(100, 100, 200, 200);
    paintBitmap = MakeBitmap();
    paintStretched = true;
    paintTo = {0, 0, 40, 20};  // ten times: each pel becomes a 10 × 10 block
    QImage shot = GrabClient();
    const int h = shot.height();
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(shot.pixel(x, h - 1), qRgb(255, 0, 0)) << x;
        EXPECT_EQ(shot.pixel(10 + x, h - 10), qRgb(0, 255, 0)) << x;
        EXPECT_EQ(shot.pixel(30 + x, h - 20), qRgb(128, 128, 128)) << x;
    }
    EXPECT_EQ(shot.pixel(39, h - 1), qRgb(255, 255, 255));
}

TEST_F(QtWindow, ShrinkingAveragesInsteadOfDroppingPels)
{
    ShowAt(100, 100, 200, 200);
    // 64 × 64 of one-pel black and white stripes, shrunk to 16 × 16: dropping
    // pels would show pure black or white, averaging shows grey.
    static std::vector<std::uint8_t> bits(64 * 64 * 3);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            for (int c = 0; c < 3; ++c)
                bits[(y * 64 + x) * 3 + c] = x % 2 ? 255 : 0;
    BITMAPINFOHEADER2 header;
    header.cx = 64;
    header.cy = 64;
    header.cBitCount = 24;
    paintBitmap = pf::CreateBitmap(0, header, bits.data(), BITMAPINFO2{header, {}});
    paintStretched = true;
    paintTo = {0, 0, 16, 16};
    QImage shot = GrabClient();
    const QRgb middle = shot.pixel(8, shot.height() - 8);
    EXPECT_GT(qRed(middle), 80);
    EXPECT_LT(qRed(middle), 175);
}

// Bitmaps drawn at their own size at every depth the record holds: a clear
// bit takes the paint's neutral colour, a set bit its background; 8 bits go
// through the table.
TEST_F(QtWindow, DrawingAtItsOwnSizeShowsEveryDepthExactly)
{
    ShowAt(100, 100, 200, 200);
    static const std::uint8_t oneBit[] = {0b10110000, 0, 0, 0, 0b01000000, 0, 0, 0};  // bottom row first
    static const std::uint8_t eightBit[] = {0, 1, 2, 3, 3, 2, 1, 0};
    const std::vector<RGB2> table = {{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 255, 0, 0}, {10, 20, 30, 0}};
    const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
    const struct {
        std::uint16_t bits;
        const std::uint8_t* rows;
        QRgb bottom[4];
        QRgb top[4];
    } cases[] = {
        {1, oneBit, {black, white, black, black}, {white, black, white, white}},
        {8,
         eightBit,
         {black, qRgb(0, 0, 255), qRgb(0, 255, 0), qRgb(30, 20, 10)},
         {qRgb(30, 20, 10), qRgb(0, 255, 0), qRgb(0, 0, 255), black}},
    };
    for (const auto& c : cases) {
        BITMAPINFOHEADER2 header;
        header.cx = 4;
        header.cy = 2;
        header.cBitCount = c.bits;
        if (paintBitmap)
            pf::DeleteBitmap(paintBitmap);
        paintBitmap = pf::CreateBitmap(0, header, c.rows, BITMAPINFO2{header, table});
        ASSERT_NE(paintBitmap, 0u);
        paintTo = {5, 3, 0, 0};
        paintStretched = false;
        const QImage shot = GrabClient();
        const int h = shot.height();
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(shot.pixel(5 + x, h - 4), c.bottom[x]) << c.bits << " bottom " << x;
            EXPECT_EQ(shot.pixel(5 + x, h - 5), c.top[x]) << c.bits << " top " << x;
        }
    }
}

// A paint that places its own frame (as the first paint of a picture does)
// is followed by a paint at the new place, even when nothing changed size.
TEST_F(QtWindow, PlacingTheFrameInAPaintPaintsAgainAfterwards)
{
    ShowAt(100, 100, 200, 200);
    QTest::qWait(50);
    paintBitmap = MakeBitmap();
    paintTo = {0, 0, 0, 0};
    const int before = paints;
    moveInPaint = {100, 100, 300, 300};  // where it is already
    QtWindowWidget(client)->update();
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints >= before + 2; }, 5000));
    EXPECT_EQ(GrabClient().pixel(0, GrabClient().height() - 1), qRgb(255, 0, 0));
}

// A window partly off the screen is painted where it is on the screen; what
// was off it is painted once the window has moved onto the screen. The
// screen is read back as the window system shows it (a grab of the widget
// would paint everything anew).
TEST_F(QtWindow, PartsOffTheScreenArePaintedWhenTheyComeOnIt)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_GE(screen.width(), 700);
    paintBitmap = MakeBitmap();
    paintStretched = true;
    paintTo = {0, 0, 2000, 1000};                 // beyond the client: the bottom row's pels are 500 wide
    ShowAt(screen.width() - 200, 100, 600, 300);  // 400 pels beyond the right edge
    QTest::qWait(50);
    ShowAt(50, 100, 600, 300);
    QTest::qWait(50);
    QWidget* widget = QtWindowWidget(client);
    const QPoint corner = widget->mapToGlobal(QPoint(0, widget->height() - 1)) - screen.topLeft();
    const QImage shown = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    ASSERT_GT(shown.width(), corner.x() + 550);
    // The bottom row: red for the first 500 pels, then green; only the first
    // 200 were on the screen at first.
    EXPECT_EQ(shown.pixel(corner.x() + 10, corner.y()), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(corner.x() + 300, corner.y()), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(corner.x() + 550, corner.y()), qRgb(0, 255, 0));
}

TEST_F(QtWindow, InvalidationFromAnotherThreadRepaints)
{
    ShowAt(100, 100, 200, 200);
    QTest::qWait(50);
    const int before = paints;
    std::thread worker([this] { pf::InvalidateWindow(client); });
    worker.join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints > before; }, 5000));
}

TEST_F(QtWindow, CloseEndsTheMessageLoop)
{
    ShowAt(100, 100, 200, 200);
    QTimer::singleShot(0, [this] { pf::SendMessage(frame, pf::WM_CLOSE, 0, 0); });
    pf::RunMessageLoop();  // returns once the client's default handling of WM_CLOSE ends it
    EXPECT_TRUE(Got(pf::WM_CLOSE, 0));
}

}  // namespace
