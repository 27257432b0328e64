/*
 * Draws the graph window's icon in code at two sizes.
 */
#include "graphartwork.h"

#include <QPainter>
#include <QPixmap>

QIcon GraphWindowIcon()
{
    QIcon icon;
    for (const int size : {16, 32}) {
        QPixmap picture(size, size);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        // Drawn in a 32-unit space and scaled, so the 16-pixel picture is the same drawing at half
        // size.
        const double s = size / 32.0;
        p.scale(s, s);
        p.setPen(QPen(Qt::black, 1.0));
        p.setBrush(QColor(224, 224, 224));
        p.drawRect(QRectF(1.5, 3.5, 29.0, 25.0));
        p.setPen(QPen(QColor(160, 160, 160), 1.0, Qt::DotLine));
        for (const double y : {9.5, 16.0, 22.5})
            p.drawLine(QPointF(2.0, y), QPointF(30.0, y));
        // Antialiasing is turned on only after the frame and grid are drawn, so those stay crisp
        // and only the trace is smoothed.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 0, 0), 2.0));
        const QPointF trace[] = {{4, 20}, {9, 14}, {14, 17}, {19, 8}, {24, 12}, {28, 7}};
        p.drawPolyline(trace, 6);
        p.end();
        icon.addPixmap(picture);
    }
    return icon;
}
