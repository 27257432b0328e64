/*
 * Draws the page buttons' pictures in code, each as a transparent image of kPageButtonWidth x
 * kPageButtonHeight. PageButtonFace clamps the index and picks the face colour and glyph from it.
 * It paints a shaded rounded body with a rim, then a flat inner rectangle in the exact face
 * colour. DrawGlyph places bars, a circle or chevrons relative to the button centre. DrawChevron
 * builds each arrow as one six-point polygon.
 */
#include "pagebuttonartwork.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

enum class Glyph
{
    FirstPage,
    Previous,
    Newest,
    Next,
    LastPage
};

// The tip sits at (tipX, centreY), and the arms reach 5 back and 5.5 up and down. The inner edge
// is shifted by 2.6 along dir. Example for a left chevron with tipX 27.5: back is 32.5, the inner
// tip is 30.1 and the inner back is 35.1.
void DrawChevron(QPainter &painter, double tipX, double centreY, bool pointsLeft)
{
    // A thick chevron: the two arms as one polygon.
    const double depth = 5.0, half = 5.5, thickness = 2.6;
    const double back = pointsLeft ? tipX + depth : tipX - depth;
    // dir points away from the tip, so the thickness always grows the arrow backwards, never past
    // its tip.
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
    // With 60 x 21 this is (30, 10.5); every glyph coordinate is an offset from it.
    const double cx = kPageButtonWidth / 2.0;
    const double cy = kPageButtonHeight / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(kPageButtonGlyph);
    switch (glyph) {
    case Glyph::FirstPage:
        // The bar spans x 23.5..26 and the chevron tip is at 27.5. LastPage mirrors this exactly
        // around cx.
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

} // namespace

QImage PageButtonFace(int face)
{
    // Any index outside 1..kPageButtonFaces, including 0 and negatives, is drawn as face 1.
    if (face < 1 || face > kPageButtonFaces) face = 1;
    const bool lit = face > 5;
    // Example: face 7 is lit and (7 - 1) % 5 = 1 gives Previous, the left chevron on the lit face.
    const auto glyph = static_cast<Glyph>((face - 1) % 5);

    QImage image(kPageButtonWidth, kPageButtonHeight, QImage::Format_ARGB32_Premultiplied);
    // Premultiplied alpha plus a transparent fill leave the corners outside the rounded body
    // see-through.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // The half-pixel inset puts the 1-pixel rim on pixel centres, so it stays sharp inside the
    // image.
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
    return image;
}
