#include "graphartwork.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

enum class Glyph
{
    First,
    Left,
    Center,
    Right,
    End
};

// A chevron whose tip points left (dir -1) or right (dir +1), tip at (tipX, midY).
void drawChevron(QPainter &p, double tipX, double midY, int dir)
{
    const double depth = 5.0;
    const double half = 5.0;
    QPolygonF shape;
    shape << QPointF(tipX, midY) << QPointF(tipX - dir * depth, midY - half)
          << QPointF(tipX - dir * (depth + 3.0), midY - half) << QPointF(tipX - dir * 3.0, midY)
          << QPointF(tipX - dir * (depth + 3.0), midY + half)
          << QPointF(tipX - dir * depth, midY + half);
    p.drawPolygon(shape);
}

void drawGlyph(QPainter &p, Glyph glyph)
{
    const double midX = kPageButtonWidth / 2.0;
    const double midY = kPageButtonHeight / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(kPageGlyphColor);
    switch (glyph) {
    case Glyph::First:
        p.drawRect(QRectF(midX - 7.0, midY - 5.0, 2.0, 10.0));
        drawChevron(p, midX - 3.0, midY, -1);
        break;
    case Glyph::Left:
        drawChevron(p, midX - 4.0, midY, -1);
        break;
    case Glyph::Center:
        p.drawEllipse(QPointF(midX, midY), 4.0, 4.0);
        break;
    case Glyph::Right:
        drawChevron(p, midX + 4.0, midY, +1);
        break;
    case Glyph::End:
        p.drawRect(QRectF(midX + 5.0, midY - 5.0, 2.0, 10.0));
        drawChevron(p, midX + 3.0, midY, +1);
        break;
    }
}

void drawArrow(QPainter &p, double midY, bool up)
{
    const double midX = kScalePictureSize / 2.0;
    const double tip = up ? midY - 6.0 : midY + 6.0;
    const double base = up ? midY + 1.0 : midY - 1.0;
    const double stemEnd = up ? midY + 7.0 : midY - 7.0;
    QPolygonF head;
    head << QPointF(midX, tip) << QPointF(midX - 7.0, base) << QPointF(midX + 7.0, base);
    p.drawPolygon(head);
    p.drawRect(QRectF(midX - 2.0, qMin(base, stemEnd), 4.0, qAbs(stemEnd - base)));
}

} // namespace

QPixmap GraphPageButtonPicture(int index)
{
    QPixmap picture(kPageButtonWidth, kPageButtonHeight);
    picture.fill(Qt::transparent);
    if (index < 1 || index > 10) return picture;
    const bool pressed = index > 5;
    const auto glyph = static_cast<Glyph>((index - 1) % 5);

    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(0.5, 0.5, kPageButtonWidth - 1.0, kPageButtonHeight - 1.0);
    p.setPen(QPen(kPageRimColor, 1.0));
    p.setBrush(pressed ? kPageFacePressed : kPageFaceRaised);
    p.drawRoundedRect(body, 4.0, 4.0);
    // A thin inner edge: light above for the raised look, shaded above when pressed.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(pressed ? QColor(176, 196, 88) : QColor(255, 255, 255));
    p.drawLine(4, 1, kPageButtonWidth - 5, 1);
    p.setPen(pressed ? QColor(240, 252, 170) : QColor(204, 207, 214));
    p.drawLine(4, kPageButtonHeight - 2, kPageButtonWidth - 5, kPageButtonHeight - 2);
    p.setRenderHint(QPainter::Antialiasing);
    drawGlyph(p, glyph);
    return picture;
}

QPixmap GraphScaleButtonPicture(int index)
{
    const int size = kScalePictureSize;
    QPixmap picture(size, size);
    picture.fill(kScaleFaceColor);
    if (index < 1 || index > 4) return picture;
    const bool sunk = index == 1 || index == 3;
    const bool upFirst = index == 2 || index == 3;

    QPainter p(&picture);
    const QColor light(190, 222, 244);
    const QColor dark(32, 78, 112);
    const QColor &topLeft = sunk ? dark : light;
    const QColor &bottomRight = sunk ? light : dark;
    for (int ring = 0; ring < 2; ++ring) {
        p.setPen(topLeft);
        p.drawLine(ring, ring, size - 1 - ring, ring);
        p.drawLine(ring, ring, ring, size - 1 - ring);
        p.setPen(bottomRight);
        p.drawLine(ring + 1, size - 1 - ring, size - 1 - ring, size - 1 - ring);
        p.drawLine(size - 1 - ring, ring + 1, size - 1 - ring, size - 1 - ring);
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // A pressed picture shifts its arrows by a pixel, as a pushed-in face does.
    if (sunk) p.translate(1.0, 1.0);
    drawArrow(p, 12.0, upFirst);
    drawArrow(p, 28.0, !upFirst);
    return picture;
}

QIcon GraphWindowIcon()
{
    QIcon icon;
    for (const int size : {16, 32}) {
        QPixmap picture(size, size);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        const double s = size / 32.0;
        p.scale(s, s);
        p.setPen(QPen(Qt::black, 1.0));
        p.setBrush(QColor(224, 224, 224));
        p.drawRect(QRectF(1.5, 3.5, 29.0, 25.0));
        p.setPen(QPen(QColor(160, 160, 160), 1.0, Qt::DotLine));
        for (const double y : {9.5, 16.0, 22.5})
            p.drawLine(QPointF(2.0, y), QPointF(30.0, y));
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 0, 0), 2.0));
        const QPointF trace[] = {{4, 20}, {9, 14}, {14, 17}, {19, 8}, {24, 12}, {28, 7}};
        p.drawPolyline(trace, 6);
        p.end();
        icon.addPixmap(picture);
    }
    return icon;
}
