/*
 * Draws small button pictures in code. PageButtonFace makes the page buttons' faces: five glyphs,
 * each in a plain and a lit set. ScaleArrowPicture makes bevelled blue squares holding an up and a
 * down arrow, raised or sunk. Face or picture numbers out of range fall back to a default picture.
 */
#include "buttonartwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPolygon>
#include <QPolygonF>

namespace {

enum class Glyph
{
    // The order follows the face numbers: (face - 1) % 5 picks the glyph.
    FirstPage,
    Previous,
    Newest,
    Next,
    LastPage
};

// The outline runs from the tip out to both arm ends, then back through the same points moved by
// the thickness. Pointing left with the tip at 10, it spans x 10..17.6 and is 11 pixels tall.
void DrawChevron(QPainter &painter, double tipX, double centreY, bool pointsLeft)
{
    // A thick chevron: the two arms as one polygon.
    const double depth = 5.0, half = 5.5, thickness = 2.6;
    const double back = pointsLeft ? tipX + depth : tipX - depth;
    const double dir = pointsLeft ? 1.0 : -1.0;
    QPolygonF shape;
    shape << QPointF(tipX, centreY) << QPointF(back, centreY - half)
          << QPointF(back + dir * thickness, centreY - half)
          << QPointF(tipX + dir * thickness, centreY)
          << QPointF(back + dir * thickness, centreY + half) << QPointF(back, centreY + half);
    painter.drawPolygon(shape);
}

void DrawGlyph(QPainter &painter, Glyph glyph)
{
    const double cx = kPageButtonWidth / 2.0;
    const double cy = kPageButtonHeight / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(kPageButtonGlyph);
    switch (glyph) {
    case Glyph::FirstPage:
        // The bar spans cx - 6.5..cx - 4, just left of the chevron's tip at cx - 2.5.
        painter.drawRect(QRectF(cx - 6.5, cy - 5.5, 2.5, 11));
        DrawChevron(painter, cx - 2.5, cy, true);
        break;
    case Glyph::Previous:
        DrawChevron(painter, cx - 3.5, cy, true);
        break;
    case Glyph::Newest:
        painter.drawEllipse(QPointF(cx, cy), 4.5, 4.5);
        break;
    case Glyph::Next:
        DrawChevron(painter, cx + 3.5, cy, false);
        break;
    case Glyph::LastPage:
        DrawChevron(painter, cx + 2.5, cy, false);
        painter.drawRect(QRectF(cx + 4.0, cy - 5.5, 2.5, 11));
        break;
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
    // The shaft is a 5 × 5 block joined to the head's base: rows tipY + 6..tipY + 10 going up,
    // tipY - 10..tipY - 6 going down.
    const int shaftTop = up ? tipY + 6 : tipY - 10;
    painter.drawRect(cx - 2, shaftTop, 5, 5);
}

} // namespace

QImage PageButtonFace(int face)
{
    // Out-of-range faces become face 1.
    if (face < 1 || face > kPageButtonFaces) face = 1;
    // Faces 6..10 repeat the glyphs of 1..5 on the lit colour; face 7 is a lit Previous.
    const bool lit = face > 5;
    const auto glyph = static_cast<Glyph>((face - 1) % 5);

    QImage image(kPageButtonWidth, kPageButtonHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // The half-pixel inset puts the one-pixel rim on pixel centres under antialiasing.
    const QRectF body(0.5, 0.5, kPageButtonWidth - 1.0, kPageButtonHeight - 1.0);
    const QColor face0 = lit ? kPageButtonLitFace : kPageButtonFace;
    // A slight top-to-bottom shading keeps the button from looking flat.
    QLinearGradient shade(0, 0, 0, kPageButtonHeight);
    shade.setColorAt(0.0, face0.lighter(104));
    shade.setColorAt(1.0, face0.darker(106));
    painter.setPen(QPen(kPageButtonRim, 1.0));
    painter.setBrush(shade);
    painter.drawRoundedRect(body, 5, 5);
    // Flat face across the middle rows so the face colour is exact where the glyph is not.
    painter.setPen(Qt::NoPen);
    painter.setBrush(face0);
    painter.drawRect(QRectF(3, 3, kPageButtonWidth - 6.0, kPageButtonHeight - 6.0));

    DrawGlyph(painter, glyph);
    painter.end();
    return image;
}

QImage BevelledBlueFace(bool raised)
{
    const int s = kScalePictureSize;
    QImage image(s, s, QImage::Format_RGB32);
    image.fill(kScalePictureFace);
    QPainter painter(&image);
    const QColor light = kScalePictureFace.lighter(150);
    const QColor dark = kScalePictureFace.darker(170);
    const QColor &topLeft = raised ? light : dark;
    const QColor &bottomRight = raised ? dark : light;
    // This draws two rings of a bevel. A raised face has light top and left edges and dark bottom
    // and right edges; a sunk face swaps them.
    for (int i = 0; i < 2; ++i) {
        painter.setPen(topLeft);
        painter.drawLine(i, i, s - 1 - i, i);
        painter.drawLine(i, i, i, s - 1 - i);
        painter.setPen(bottomRight);
        painter.drawLine(i, s - 1 - i, s - 1 - i, s - 1 - i);
        painter.drawLine(s - 1 - i, i, s - 1 - i, s - 1 - i);
    }
    painter.end();
    return image;
}

QImage ScaleArrowPicture(int picture)
{
    // Out-of-range numbers become picture 2: raised, with the arrows pointing outward. Pictures 1
    // and 3 are sunk; 1 and 4 point their arrows toward the middle.
    if (picture < 1 || picture > kScalePictures) picture = 2;
    const bool raised = picture == 2 || picture == 4;
    const bool upFirst = picture == 2 || picture == 3;
    const int shift = raised ? 0 : 1; // a sunk picture moves its content down-right a pixel

    QImage image = BevelledBlueFace(raised);
    QPainter painter(&image);
    const int cx = 19 + shift;
    if (upFirst) {
        DrawArrow(painter, cx, 5 + shift, true);   // rows 5..15
        DrawArrow(painter, cx, 34 + shift, false); // rows 24..34
    } else {
        DrawArrow(painter, cx, 16 + shift, false); // rows 6..16
        DrawArrow(painter, cx, 23 + shift, true);  // rows 23..33
    }
    painter.end();
    return image;
}
