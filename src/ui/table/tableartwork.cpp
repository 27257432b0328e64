/*
 * Draws the data table window's artwork with QPainter and fixed colours. PaintTableBackground
 * fills gradients across the given size, then places plates and frames at fixed coordinates laid
 * out for a 438 x 600 panel. ToolbarIcon paints one of four 16 x 16 icons, each with its own
 * helper, onto a transparent pixmap. ToolbarIconKey uses the same indices, and index 2 has no key.
 */
#include "tableartwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kBandLight(231, 239, 245);
const QColor kBandDark(183, 204, 233);
const QColor kLine(80, 110, 170);
const QColor kPlate(244, 248, 252);

// A rounded plate shaded from kPlate at its top to kBandLight at its bottom. save and restore keep
// its antialiasing, brush and pen from reaching the caller's later lines, which stay aliased and
// one pixel sharp.
void DrawPlate(QPainter &p, const QRectF &rect)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
    fill.setColorAt(0.0, kPlate);
    fill.setColorAt(1.0, kBandLight);
    p.setBrush(fill);
    p.setPen(QPen(kLine, 1.0));
    p.drawRoundedRect(rect, 4.0, 4.0);
    p.restore();
}

void DrawNewPage(QPainter &p)
{
    const QPolygon page({{3, 1}, {9, 1}, {13, 5}, {13, 14}, {3, 14}});
    p.setPen(QColor(70, 70, 70));
    p.setBrush(Qt::white);
    p.drawPolygon(page);
    p.setBrush(QColor(210, 220, 235));
    p.drawPolygon(QPolygon({{9, 1}, {9, 5}, {13, 5}}));
    p.setPen(QColor(140, 160, 200));
    // Ruled lines at y = 7, 9 and 11; the loop ends before 13, the page's bottom edge at 14.
    for (int y = 7; y <= 12; y += 2)
        p.drawLine(5, y, 11, y);
}

void DrawFloppy(QPainter &p)
{
    p.setPen(QColor(30, 45, 95));
    p.setBrush(QColor(60, 90, 165));
    p.drawRect(1, 1, 13, 13);
    p.setBrush(QColor(205, 208, 215)); // shutter
    p.drawRect(4, 1, 7, 4);
    // Refills a slot inside the grey shutter with the disk's body colour.
    p.fillRect(8, 2, 2, 3, QColor(60, 90, 165));
    p.setBrush(Qt::white); // label
    p.drawRect(3, 8, 9, 6);
    p.setPen(QColor(150, 150, 160));
    p.drawLine(5, 10, 10, 10);
    p.drawLine(5, 12, 10, 12);
}

void DrawGrid(QPainter &p)
{
    const QColor green(35, 125, 65);
    p.setPen(green);
    p.setBrush(Qt::white);
    p.drawRect(1, 2, 13, 12);
    p.fillRect(2, 3, 12, 3, QColor(90, 165, 110));
    // Column lines at x = 5, 9 and 13; row lines below at y = 6, 9 and 12.
    for (int x = 5; x < 14; x += 4)
        p.drawLine(x, 3, x, 13);
    for (int y = 6; y < 14; y += 3)
        p.drawLine(2, y, 13, y);
}

void DrawPrinter(QPainter &p)
{
    const QColor outline(60, 60, 70);
    p.setPen(outline);
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 7, 6); // paper waiting
    p.setBrush(QColor(175, 178, 188));
    p.drawRect(1, 6, 13, 6); // body
    p.setBrush(Qt::white);
    p.drawRect(4, 10, 7, 4);                      // paper out
    p.fillRect(11, 8, 2, 1, QColor(40, 180, 60)); // power light
}

} // namespace

// Only the body gradient, the title band, the tool strip plate's width and the outer border follow
// size; the table frame and the clock's line and plate have fixed places.
void PaintTableBackground(QPainter &p, const QSize &size)
{
    const int w = size.width();
    const int h = size.height();

    QLinearGradient body(0, 0, 0, h);
    body.setColorAt(0.0, kBandLight);
    body.setColorAt(1.0, kBandDark);
    p.fillRect(QRect(QPoint(), size), body);

    // Title band along the top edge.
    QLinearGradient band(0, 0, w, 0);
    band.setColorAt(0.0, kBandDark);
    band.setColorAt(1.0, kBandLight);
    p.fillRect(QRect(1, 1, w - 2, 22), band);
    p.setPen(kLine);
    // A dark line over a translucent white one gives the band an etched lower edge.
    p.drawLine(1, 23, w - 2, 23);
    p.setPen(QColor(255, 255, 255, 150));
    p.drawLine(1, 24, w - 2, 24);

    // Strip behind the tool bar and the count labels, frame round the table, plate for the clock.
    DrawPlate(p, QRectF(10.5, 28.5, w - 21, 33));
    p.setPen(kLine);
    p.setBrush(Qt::NoBrush);
    // With a one-pixel pen this outlines x 15..417 and y 63..569, so the white lines at y 570 and
    // x 418 light its bottom and right edges from just outside.
    p.drawRect(15, 63, 402, 506);
    p.setPen(QColor(255, 255, 255, 150));
    p.drawLine(16, 570, 418, 570);
    p.drawLine(418, 64, 418, 570);
    // Its width of w - 249 ends the plate 2.5 pixels inside the right edge, e.g. at 435.5 for w =
    // 438.
    DrawPlate(p, QRectF(246.5, 576.5, w - 249, 20)); // centred under the clock text
    p.setPen(kLine);
    p.drawLine(10, 586, 238, 586);

    p.setPen(kLine);
    p.drawRect(0, 0, w - 1, h - 1);
}

QPixmap ToolbarIcon(int index)
{
    if (index < 0 || index >= kToolbarIconCount) return {};
    QPixmap pixmap(16, 16);
    // A new QPixmap holds no defined pixels, so it is cleared first: icons draw only their shapes.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    switch (index) {
    case 0:
        DrawNewPage(p);
        break;
    case 1:
        DrawFloppy(p);
        break;
    case 2:
        DrawGrid(p);
        break;
    case 3:
        DrawPrinter(p);
        break;
    }
    return pixmap;
}

QString ToolbarIconKey(int index)
{
    // Index 2 and any index outside 0..3 fall to the empty key.
    switch (index) {
    case 0:
        return QStringLiteral("New");
    case 1:
        return QStringLiteral("Save");
    case 3:
        return QStringLiteral("Print");
    default:
        return {};
    }
}
