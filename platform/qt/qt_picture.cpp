// Bitmap 1: the program's own picture, a framed landscape in 16 colours,
// 120 × 120 pels. Drawn here rather than stored, so it stays sharp and small.
#include <QPainter>
#include <QPolygon>

#include "platform/qt/qt_platform.h"

namespace {

// The 16 colours of the picture.
enum Colour {
    Black,
    Frame,
    FrameLight,
    Sky,
    SkyLight,
    Sun,
    SunRing,
    Rock,
    RockDark,
    Snow,
    Hill,
    HillDark,
    Lake,
    LakeLight,
    Wood,
    White
};

const QList<QRgb> palette = {
    qRgb(0, 0, 0),       qRgb(92, 64, 40),    qRgb(168, 124, 72), qRgb(70, 130, 210),
    qRgb(150, 196, 240), qRgb(255, 214, 40),  qRgb(255, 150, 30), qRgb(120, 112, 128),
    qRgb(72, 64, 84),    qRgb(244, 244, 250), qRgb(96, 176, 64),  qRgb(40, 116, 48),
    qRgb(30, 80, 170),   qRgb(110, 160, 230), qRgb(132, 88, 44),  qRgb(255, 255, 255),
};

QImage DrawPicture()
{
    QImage canvas(120, 120, QImage::Format_RGB32);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    auto fill = [&p](Colour c) { p.setBrush(QColor::fromRgb(palette[c])); };

    // The frame, lit from the top left.
    fill(Frame);
    p.drawRect(0, 0, 120, 120);
    fill(FrameLight);
    p.drawPolygon(QPolygon({{0, 0}, {120, 0}, {110, 10}, {10, 10}, {10, 110}, {0, 120}}));
    fill(Black);
    p.drawRect(10, 10, 100, 100);

    // Sky in two bands, the sun with its ring.
    fill(SkyLight);
    p.drawRect(11, 11, 98, 98);
    fill(Sky);
    p.drawRect(11, 11, 98, 34);
    fill(SunRing);
    p.drawEllipse(QPoint(84, 34), 14, 14);
    fill(Sun);
    p.drawEllipse(QPoint(84, 34), 10, 10);

    // Mountains with snow, then hills and a lake in front.
    fill(RockDark);
    p.drawPolygon(QPolygon({{11, 84}, {42, 38}, {74, 84}}));
    fill(Rock);
    p.drawPolygon(QPolygon({{40, 84}, {70, 48}, {109, 84}}));
    fill(Snow);
    p.drawPolygon(QPolygon({{35, 48}, {42, 38}, {49, 48}, {45, 46}, {42, 50}, {39, 46}}));
    p.drawPolygon(QPolygon({{64, 56}, {70, 48}, {77, 56}, {73, 54}, {70, 58}, {67, 54}}));
    fill(HillDark);
    p.drawEllipse(QRect(0, 74, 80, 40));
    fill(Hill);
    p.drawEllipse(QRect(46, 78, 90, 36));
    fill(Lake);
    p.drawRect(11, 96, 98, 13);
    fill(LakeLight);
    p.drawRect(20, 100, 24, 2);
    p.drawRect(60, 104, 30, 2);
    fill(Wood);
    p.drawRect(26, 84, 3, 12);
    fill(HillDark);
    p.drawEllipse(QRect(20, 70, 15, 18));
    fill(White);
    p.drawRect(96, 15, 2, 2);
    p.end();

    return canvas.convertToFormat(QImage::Format_Indexed8, palette, Qt::ThresholdDither);
}

}  // namespace

QImage QtProgramPicture()
{
    static const QImage picture = DrawPicture();
    return picture;
}
