/*
 * Draws the panel's image-button pictures into 40 x 40 images on the shared blue face. Each
 * picture starts from a two-pixel bevel, raised or sunk. The arrow pictures put two arrows on that
 * bevel, and on a sunk bevel they shift one pixel so the button looks pressed in.
 */
#include "imagebuttonartwork.h"

#include <QPainter>
#include <QPolygon>

namespace {

// Draws two rings of light and dark lines. A raised bevel is lit at the top and left and shaded at
// the bottom and right; a sunk one is the reverse.
void DrawBevel(QPainter &painter, bool raised)
{
    const int s = kImagePictureSize;
    painter.fillRect(0, 0, s, s, kImageButtonFace);
    const QColor light = kImageButtonFace.lighter(150);
    const QColor dark = kImageButtonFace.darker(170);
    const QColor &topLeft = raised ? light : dark;
    const QColor &bottomRight = raised ? dark : light;
    for (int i = 0; i < 2; ++i) {
        painter.setPen(topLeft);
        painter.drawLine(i, i, s - 1 - i, i);
        painter.drawLine(i, i, i, s - 1 - i);
        painter.setPen(bottomRight);
        painter.drawLine(i, s - 1 - i, s - 1 - i, s - 1 - i);
        painter.drawLine(s - 1 - i, i, s - 1 - i, s - 1 - i);
    }
}

// A solid black arrow of 9 rows: triangle head and short shaft, tip at (cx, tipY).
void DrawArrow(QPainter &painter, int cx, int tipY, bool up)
{
    const int d = up ? 1 : -1;
    QPolygon head;
    head << QPoint(cx, tipY) << QPoint(cx - 6, tipY + d * 6) << QPoint(cx + 6, tipY + d * 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPolygon(head);
    // Up: the head fills tipY to tipY+6 and the shaft tipY+6 to tipY+10. Down: both are mirrored
    // above the tip, with the shaft from tipY-10 to tipY-6.
    const int shaftTop = up ? tipY + 6 : tipY - 10;
    painter.drawRect(cx - 2, shaftTop, 5, 5);
}

} // namespace

QImage ScaleArrowPicture(int picture)
{
    // Pictures 2 and 4 are raised, and 2 and 3 put the up arrow first.
    if (picture < 1 || picture > 4) picture = 2;
    const bool raised = picture == 2 || picture == 4;
    const bool upFirst = picture == 2 || picture == 3;
    const int shift = raised ? 0 : 1; // a sunk picture moves its content down-right a pixel

    QImage image(kImagePictureSize, kImagePictureSize, QImage::Format_RGB32);
    QPainter painter(&image);
    DrawBevel(painter, raised);
    // For picture 3, which is sunk with the up arrow first, the shift is 1. That gives cx = 20,
    // with tips at rows 6 and 35.
    const int cx = 19 + shift;
    if (upFirst) {
        DrawArrow(painter, cx, 5 + shift, true);   // rows 5..15
        DrawArrow(painter, cx, 34 + shift, false); // rows 24..34
    } else {
        DrawArrow(painter, cx, 16 + shift, false); // rows 6..16
        DrawArrow(painter, cx, 23 + shift, true);  // rows 23..33
    }
    return image;
}

QImage MagnifierPicture()
{
    QImage image(kImagePictureSize, kImagePictureSize, QImage::Format_RGB32);
    QPainter painter(&image);
    DrawBevel(painter, true);
    // Antialiasing keeps the round lens and the thick handle smooth. The lens, centred at (17, 17)
    // with radius 10, holds the plus sign from 11.5 to 22.5.
    painter.setRenderHint(QPainter::Antialiasing);
    // Handle first, so the lens rim covers its inner end.
    painter.setPen(QPen(Qt::black, 5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(25, 25), QPointF(33, 33));
    painter.setPen(QPen(Qt::black, 2.5));
    painter.setBrush(QColor(235, 245, 252));
    painter.drawEllipse(QPointF(17, 17), 10, 10);
    painter.setPen(QPen(Qt::black, 2.5, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(11.5, 17), QPointF(22.5, 17));
    painter.drawLine(QPointF(17, 11.5), QPointF(17, 22.5));
    return image;
}
