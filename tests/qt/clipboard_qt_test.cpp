// The clipboard on Qt: the program's bitmaps on QClipboard and back, and
// images other programs put there.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include "output/clipboard.h"
#include "platform/qt/qt_bitmap.h"
#include "tests/qt/qt_output_fixtures.h"

namespace {

// Each test starts on an empty system clipboard, with the Qt application created first, and leaves
// no picture in the record.
class ClipboardQt : public ::testing::Test {
protected:
    void SetUp() override
    {
        qtfix::EnsureApplication();
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override { qtfix::ClearRecord(); }

    // What Paste does before it finishes the load.
    static int TakeClipboardBitmap()
    {
        // Returns 0 when the clipboard cannot be opened or holds no bitmap. Once opened, the
        // clipboard is closed on every path.
        if (!pf::OpenClipboard())
            return 0;
        const pf::Bitmap bitmap = pf::QueryClipboardBitmap();
        const int result = bitmap ? BitmapToImage(bitmap) : 0;
        pf::CloseClipboard();
        return result;
    }
    static std::vector<std::uint8_t> Bits()
    {
        // Copies the record's pixel bytes so EXPECT_EQ can compare them with a vector.
        return {Record().picture().bits.data(), Record().picture().bits.data() + Record().picture().bits.size()};
    }
};

std::vector<std::uint8_t> Pattern(std::size_t size, std::uint8_t seed)
{
    std::vector<std::uint8_t> bytes(size);
    // Byte i is i × 37 + seed wrapped to 8 bits, so neighbouring bytes differ.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 37 + seed);
    return bytes;
}

// Rows with their pad bytes (and the pad bits of a last 1- or 4-bit byte) cleared, as any bitmap gives them back.
std::vector<std::uint8_t> PaddedRows(std::uint32_t width, std::uint32_t height, std::uint16_t bitCount)
{
    const std::uint64_t rowSize = RowSize(width, bitCount);
    std::vector<std::uint8_t> bits = Pattern(rowSize * height, 3);
    // The used bytes hold pixels, rounded up. At 4 bits, 13 pixels are 52 bits, so 7 bytes, and
    // the last keeps its top 4 bits (mask 0xF0). At 1 bit they are 2 bytes, masked with 0xF8.
    const std::uint64_t used = (std::uint64_t{width} * bitCount + 7) / 8;
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* row = bits.data() + y * rowSize;
        std::fill(row + used, row + rowSize, 0);
        if (const std::uint64_t bitsUsed = std::uint64_t{width} * bitCount % 8)
            row[used - 1] &= static_cast<std::uint8_t>(0xFF << (8 - bitsUsed));
    }
    return bits;
}

std::vector<RGB2> Table(std::size_t count)
{
    std::vector<RGB2> colors(count);
    // RGB2 holds blue, green, red and a reserved byte in that order, as the qRgb calls below read
    // them. Values wrap for large i.
    for (std::size_t i = 0; i < count; ++i)
        colors[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 7),
                     0};
    return colors;
}

TEST_F(ClipboardQt, CopyThenPasteKeepsSizeDepthAndPixels)
{
    // One-bit pictures get a white-then-black table, 24-bit ones no table, and the others
    // 2^bitCount entries.
    for (std::uint16_t bitCount : {1, 4, 8, 24}) {
        SCOPED_TRACE(bitCount);
        const auto bits = PaddedRows(13, 5, bitCount);
        const auto colors = bitCount == 1 ? std::vector<RGB2>{{255, 255, 255, 0}, {0, 0, 0, 0}}
                                          : Table(bitCount == 24 ? 0 : std::size_t{1} << bitCount);
        qtfix::SetRecord(13, 5, bitCount, bits, colors);
        // shown is how the program draws the record, and the clipboard image must match it pixel
        // for pixel.
        const QImage shown =
            ImageFromBitmap(Record().picture().header, Record().picture().bits.data(), InfoOf(Record().View()));
        ASSERT_NE(CopyToClipboard(0), 0);

        // Other programs see the same picture.
        const QImage offered = QGuiApplication::clipboard()->image();
        ASSERT_EQ(offered.size(), QSize(13, 5));
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 13; ++x)
                ASSERT_EQ(offered.pixel(x, y), shown.pixel(x, y)) << x << "," << y;
        EXPECT_TRUE(pf::ClipboardHoldsBitmap());
        EXPECT_NE(ClipboardHasBitmap(), 0);

        // The record is cleared, so the paste must rebuild header, bits and table from the
        // clipboard alone.
        qtfix::ClearRecord();
        ASSERT_EQ(TakeClipboardBitmap(), 1);
        EXPECT_EQ(Record().picture().header.cx, 13u);
        EXPECT_EQ(Record().picture().header.cy, 5u);
        EXPECT_EQ(Record().picture().header.cBitCount, bitCount);
        EXPECT_EQ(Record().picture().header.cclrUsed, colors.size());
        EXPECT_EQ(Bits(), bits);
        EXPECT_EQ(Record().picture().colors, colors);
        qtfix::ClearRecord();
    }
}

TEST_F(ClipboardQt, SixteenColourPicturesOfOtherProgramsComeAtEightBits)
{
    // Only the program's own copies come back at 4 bits: a palette picture
    // without the private rows is pasted at 8 bits, its colours kept.
    QImage indexed(6, 2, QImage::Format_Indexed8);
    // Qt gets the same 16 colours as qRgb values built from the RGB2 fields.
    QList<QRgb> table;
    for (const RGB2& c : Table(16))
        table.push_back(qRgb(c.bRed, c.bGreen, c.bBlue));
    indexed.setColorTable(table);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            indexed.setPixel(x, y, static_cast<uint>((x + 5 * y) % 16));
    QGuiApplication::clipboard()->setImage(indexed);
    ASSERT_EQ(TakeClipboardBitmap(), 1);
    ASSERT_EQ(Record().picture().header.cBitCount, 8);
    ASSERT_EQ(Record().picture().colors.size(), 256u);
    // Rows of 6 bytes lie 8 bytes apart, bottom row first, so image row y starts at (1 − y) × 8.
    // Each stored index must lead back to the original colour.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(Record().picture().colors[Record().picture().bits.data()[(1 - y) * 8 + x]],
                      Table(16)[(x + 5 * y) % 16]);
}

TEST_F(ClipboardQt, PrivateRowsThatDoNotHoldUpAreNotTaken)
{
    const auto bits = PaddedRows(6, 2, 4);
    qtfix::SetRecord(6, 2, 4, bits, Table(16));
    ASSERT_NE(CopyToClipboard(0), 0);
    // The copy offers several formats, and the program's own rows are found by their type prefix.
    const QMimeData* ours = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(ours, nullptr);
    const QStringList formats = ours->formats();
    QString rowsFormat;
    for (const QString& format : formats)
        if (format.startsWith("application/x-lumy"))
            rowsFormat = format;
    ASSERT_FALSE(rowsFormat.isEmpty()) << "the copy offers the program's rows";
    const QByteArray payload = ours->data(rowsFormat);
    qtfix::ClearRecord();

    // Cut short, lengthened, or with a depth the record does not hold: with
    // no picture beside it there is nothing to paste.
    QByteArray wrongDepth = payload;
    // Byte 16 is overwritten with a depth the record does not hold.
    wrongDepth[16] = 2;
    // The payloads are one byte short, one byte long, the wrong depth, only the first 10 bytes,
    // and empty.
    for (const QByteArray& broken : {payload.left(payload.size() - 1), payload + QByteArray(1, '\0'), wrongDepth,
                                     payload.left(10), QByteArray()}) {
        // setMimeData takes ownership of data, so it is not deleted here.
        auto* data = new QMimeData;
        data->setData(rowsFormat, broken);
        QGuiApplication::clipboard()->setMimeData(data);
        EXPECT_EQ(TakeClipboardBitmap(), 0) << broken.size();
        // A failed paste must leave no picture behind.
        EXPECT_FALSE(Record().loaded());
    }
    // The whole payload alone is enough.
    auto* data = new QMimeData;
    data->setData(rowsFormat, payload);
    QGuiApplication::clipboard()->setMimeData(data);
    // The program's format alone counts as a bitmap, and pasting it restores the 4-bit depth and
    // bits exactly.
    EXPECT_TRUE(pf::ClipboardHoldsBitmap());
    ASSERT_EQ(TakeClipboardBitmap(), 1);
    EXPECT_EQ(Record().picture().header.cBitCount, 4);
    EXPECT_EQ(Bits(), bits);
}

TEST_F(ClipboardQt, PicturesOfOtherProgramsArePastedAtTheirDepth)
{
    // Half-transparent red over white is pink.
    QImage argb(3, 2, QImage::Format_ARGB32);
    // Alpha 128 over white keeps red at 255 and brings green and blue to 255 × (255 − 128) / 255 ≈
    // 127.
    argb.fill(qRgba(255, 0, 0, 128));
    argb.setPixel(0, 0, qRgba(0, 0, 255, 255));
    argb.setPixel(1, 0, qRgba(0, 0, 0, 0));
    QGuiApplication::clipboard()->setImage(argb);
    ASSERT_EQ(TakeClipboardBitmap(), 1);
    // Pixels are stored blue first: opaque blue is 255,0,0, the fully transparent pixel becomes
    // white, and pink is 127,127,255. Each 9-byte row is followed by padding, so the top row
    // starts at 12.
    ASSERT_EQ(Record().picture().header.cBitCount, 24);
    EXPECT_TRUE(Record().picture().colors.empty());
    const std::uint8_t* top = Record().picture().bits.data() + 12;  // the top row is stored last
    const std::uint8_t* bottom = Record().picture().bits.data();
    EXPECT_EQ(std::vector<std::uint8_t>(top, top + 9),
              (std::vector<std::uint8_t>{255, 0, 0, 255, 255, 255, 127, 127, 255}));
    EXPECT_EQ(std::vector<std::uint8_t>(bottom, bottom + 3), (std::vector<std::uint8_t>{127, 127, 255}));

    // A two-colour picture with black first: the bits turn so that a set bit is black.
    QImage mono(9, 1, QImage::Format_Mono);
    // Qt's table has black at index 0, while the program's one-bit table has white at 0 and black
    // at 1.
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.fill(0);
    mono.setPixel(1, 0, 1);  // one white pixel
    QGuiApplication::clipboard()->setImage(mono);
    ASSERT_EQ(TakeClipboardBitmap(), 1);
    ASSERT_EQ(Record().picture().header.cBitCount, 1);
    EXPECT_EQ(Record().picture().colors, (std::vector<RGB2>{{255, 255, 255, 0}, {0, 0, 0, 0}}));
    // The first byte holds pixels 0–7 with only pixel 1 white, giving 1011 1111. Black pixel 8
    // sets the high bit of the second byte.
    EXPECT_EQ(Record().picture().bits.data()[0], 0xBF);
    EXPECT_EQ(Record().picture().bits.data()[1], 0x80);  // pad bits clear

    // A palette picture with a transparent entry.
    QImage indexed(2, 1, QImage::Format_Indexed8);
    // The transparent entry 0 is taken over white, and the table is widened to 256 entries. Colour
    // (10, 20, 30) is stored blue first.
    indexed.setColorTable({qRgba(0, 0, 0, 0), qRgb(10, 20, 30)});
    indexed.setPixel(0, 0, 0);
    indexed.setPixel(1, 0, 1);
    QGuiApplication::clipboard()->setImage(indexed);
    ASSERT_EQ(TakeClipboardBitmap(), 1);
    ASSERT_EQ(Record().picture().header.cBitCount, 8);
    EXPECT_EQ(Record().picture().header.cclrUsed, 256u);
    EXPECT_EQ(Record().picture().colors[0], (RGB2{255, 255, 255, 0}));
    EXPECT_EQ(Record().picture().colors[1], (RGB2{30, 20, 10, 0}));
    EXPECT_EQ(Record().picture().bits.data()[1], 1);

    // Gray pictures are palette pictures.
    QImage gray(1, 1, QImage::Format_Grayscale8);
    gray.fill(77);
    QGuiApplication::clipboard()->setImage(gray);
    ASSERT_EQ(TakeClipboardBitmap(), 1);
    ASSERT_EQ(Record().picture().header.cBitCount, 8);
    // A gray level becomes an index into a table entry holding that level in all three channels.
    EXPECT_EQ(Record().picture().colors[Record().picture().bits.data()[0]], (RGB2{77, 77, 77, 0}));
}

TEST_F(ClipboardQt, TextIsNoBitmap)
{
    QGuiApplication::clipboard()->setText("words");
    // Text alone is no bitmap, so there is nothing to paste and the record stays empty.
    EXPECT_FALSE(pf::ClipboardHoldsBitmap());
    EXPECT_EQ(TakeClipboardBitmap(), 0);
    EXPECT_FALSE(Record().loaded());
    // No image: nothing is copied and the text stays.
    EXPECT_EQ(CopyToClipboard(0), 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "words");
}

}  // namespace
