/*
 * Paints the live panel's backdrop and draws small pictures into images. PaintPanelBackground
 * works in panel coordinates from the painter's origin, so it can paint straight onto a widget.
 * PanelBackground uses it to fill an opaque image of the panel's size. Bands are shaded row by row
 * through FillBand and Blend, and separator lines are drawn over them. The signs start from
 * transparent images, while the magnifier is drawn over the raised blue face from
 * BevelledBlueFace.
 */
#include "panelartwork.h"

#include "ui/common/buttonartwork.h"

#include <QPainter>
#include <QPolygon>

namespace {

// Linear interpolation per channel: t 0 gives from, t 1 gives to. Only red, green and blue are
// mixed, so the result is opaque.
QColor Blend(const QColor &from, const QColor &to, double t)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
                            from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t);
}

// A light blue band shading downwards over rows first..last.
void FillBand(QPainter &painter, int first, int last)
{
    const int rows = last - first + 1;
    for (int row = first; row <= last; ++row) {
        // t runs from 0 on the first row to 1 on the last, and a one-row band avoids dividing by
        // zero. Example for rows 225..231: rows is 7, and row 228 gets t = 3 / 6 = 0.5.
        const double t = rows > 1 ? double(row - first) / (rows - 1) : 0.0;
        // A one-pixel fill, not a line: a pen set row by row cost more than the image itself.
        painter.fillRect(0, row, kPanelWidth, 1, Blend(kPanelBandLight, kPanelBandDark, t));
    }
}

void HLine(QPainter &painter, int row, const QColor &color, int lastColumn = kPanelWidth - 1)
{
    painter.setPen(color);
    painter.drawLine(0, row, lastColumn, row);
}

} // namespace

void PaintPanelBackground(QPainter &painter)
{

    // Each band is filled before its lines, so the lines (rows 3 and 23 here) stay on top of the
    // shading.
    FillBand(painter, 0, 22);
    HLine(painter, 3, kPanelLine);
    HLine(painter, 23, kPanelLine);

    painter.fillRect(0, 24, 496, 200, kDisplayField); // rows 24..223, columns 0..495
    painter.setPen(Qt::white);
    // drawLine includes both ends, so the white edge runs over rows 24..224 and meets the white
    // row at 224.
    painter.drawLine(496, 24, 496, 224);
    HLine(painter, 224, Qt::white, 496);

    FillBand(painter, 225, 231);
    HLine(painter, 225, kPanelLine);
    HLine(painter, 230, kPanelLine);

    // At 497 wide the lower field covers columns 0..496 and reaches the edge lines that start at
    // 497.
    painter.fillRect(0, 232, 497, 343, kLowerField); // rows 232..574

    // With a height of 600, this band covers rows 576..599.
    FillBand(painter, 576, kPanelHeight - 1);
    HLine(painter, 575, kPanelLine);

    // Right-hand edge over the full height.
    painter.setPen(kPanelLine);
    // The three edge columns are drawn last, so they cross every band and field.
    painter.drawLine(497, 0, 497, kPanelHeight - 1);
    painter.setPen(kPanelBandDark);
    painter.drawLine(498, 0, 498, kPanelHeight - 1);
    painter.setPen(kPanelBandLight);
    painter.drawLine(499, 0, 499, kPanelHeight - 1);
}

QImage PanelBackground()
{
    // The painting below covers every pixel of the 500 x 600 image, so the opaque image gets no
    // fill first.
    QImage image(kPanelWidth, kPanelHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    PaintPanelBackground(painter);
    return image;
}

QImage DiodeSign()
{
    QImage image(33, 17, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    // A horizontal lead through row 8, with a right-pointing triangle whose tip at 19 meets the
    // bar at 20.
    painter.drawLine(2, 8, 30, 8);
    QPolygon triangle;
    triangle << QPoint(11, 3) << QPoint(11, 13) << QPoint(19, 8);
    painter.setBrush(Qt::black);
    painter.drawPolygon(triangle);
    painter.drawLine(20, 3, 20, 13);
    return image;
}

QImage BeeperSign()
{
    QImage image(33, 17, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::black);
    painter.drawRect(6, 6, 4, 5);
    QPolygon cone;
    cone << QPoint(10, 6) << QPoint(15, 2) << QPoint(15, 14) << QPoint(10, 11);
    painter.drawPolygon(cone);
    painter.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree: -60° to +60° gives two arcs opening to the right.
    painter.drawArc(14, 4, 6, 9, -60 * 16, 120 * 16);
    painter.drawArc(16, 1, 10, 15, -60 * 16, 120 * 16);
    return image;
}

QImage MagnifierPicture()
{
    QImage image = BevelledBlueFace(true);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Handle first, so the lens rim covers its inner end.
    painter.setPen(QPen(Qt::black, 5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(25, 25), QPointF(33, 33));
    painter.setPen(QPen(Qt::black, 2.5));
    painter.setBrush(QColor(235, 245, 252));
    painter.drawEllipse(QPointF(17, 17), 10, 10);
    painter.setPen(QPen(Qt::black, 2.5, Qt::SolidLine, Qt::FlatCap));
    // The plus sign's arms reach 5.5 on each side of the lens centre, well inside its radius of
    // 10. Flat caps keep the ends at exactly those points.
    painter.drawLine(QPointF(11.5, 17), QPointF(22.5, 17));
    painter.drawLine(QPointF(17, 11.5), QPointF(17, 22.5));
    painter.end();
    return image;
}
