/*
 * Paints the connection bar's pictures with QPainter onto pixmaps from Transparent, so only the
 * drawn pixels cover whatever lies beneath them. Each function builds its picture anew on every
 * call and keeps nothing between calls.
 */
#include "connectartwork.h"

#include "ui/common/uifonts.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace ConnectArtwork {

namespace {

QPixmap Transparent(int width, int height)
{
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

// Face 1 and any number outside 2..4 give grey.
QColor FaceLetteringColor(int face)
{
    switch (face) {
    case kFaceBlue:
        return QColor(0, 0, 255);
    case kFaceMagenta:
        return QColor(255, 0, 255);
    case kFaceGreen:
        return QColor(0, 160, 0);
    default:
        return QColor(128, 128, 128);
    }
}

QPixmap ConnectButtonFace(int face)
{
    QPixmap pixmap = Transparent(100, 30);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Half-pixel offsets put the one-pixel outline on pixel centres: 0.5 + 99 ends at 99.5, inside
    // the 100 x 30 pixmap.
    const QRectF body(0.5, 0.5, 99, 29);
    // A vertical gradient from y 0 to 30 that is light at the top and darkest at the bottom.
    QLinearGradient fill(0, 0, 0, 30);
    fill.setColorAt(0.0, QColor(250, 250, 250));
    fill.setColorAt(0.5, QColor(222, 222, 226));
    fill.setColorAt(1.0, QColor(180, 180, 188));
    p.setPen(QPen(QColor(90, 90, 100), 1));
    p.setBrush(fill);
    p.drawRoundedRect(body, 6, 6);
    // Inner bevel: light on the top left, shadow on the bottom right.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 200), 1));
    // Inset by 1.5 with a 5-pixel radius, the highlight sits one pixel inside the outline and
    // follows its curve.
    p.drawRoundedRect(body.adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);

    // The lettering is drawn without smoothing so its colour is exact.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    QFont font = MakeFont({"Arial", 12, true});
    // The font's own strategy turns glyph smoothing off as well.
    font.setStyleStrategy(QFont::NoAntialias);
    p.setFont(font);
    p.setPen(FaceLetteringColor(face));
    p.drawText(QRect(0, 0, 100, 30), Qt::AlignCenter, QStringLiteral("CONNECT"));
    return pixmap;
}

QPixmap IndicatorPicture(int picture)
{
    QPixmap pixmap = Transparent(40, 41);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(5, 5.5, 30, 30);
    // Any number but kIndicatorOnline, including 0, draws the offline sign.
    if (picture == kIndicatorOnline) {
        // The highlight centre sits 4 pixels up and left of the disc centre (20, 20.5), at (16,
        // 16.5).
        QRadialGradient glow(disc.center() - QPointF(4, 4), 20);
        glow.setColorAt(0.0, QColor(230, 255, 120));
        glow.setColorAt(1.0, QColor(150, 205, 30));
        p.setPen(QPen(QColor(90, 130, 10), 1));
        p.setBrush(glow);
        p.drawEllipse(disc);
        QPainterPath arrow;
        // The shaft runs over x 10..20 between y 17.5 and 23.5. The head spans y 11.5..29.5, with
        // its tip at (30, 20.5), level with the disc centre.
        arrow.moveTo(10, 17.5);
        arrow.lineTo(20, 17.5);
        arrow.lineTo(20, 11.5);
        arrow.lineTo(30, 20.5);
        arrow.lineTo(20, 29.5);
        arrow.lineTo(20, 23.5);
        arrow.lineTo(10, 23.5);
        arrow.closeSubpath();
        p.setPen(QPen(QColor(140, 0, 0), 1));
        p.setBrush(QColor(230, 0, 0));
        p.drawPath(arrow);
    } else {
        p.setPen(QPen(QColor(130, 0, 0), 1));
        p.setBrush(QColor(220, 0, 0));
        p.drawEllipse(disc);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // The 20 x 6 white bar spans x 10..30 and y 17.5..23.5 and is centred on the disc.
        p.drawRect(QRectF(10, 17.5, 20, 6));
    }
    return pixmap;
}

QPixmap MeterIcon()
{
    QPixmap pixmap = Transparent(32, 32);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Body of a handheld meter.
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(245, 200, 40));
    p.drawRoundedRect(QRectF(6.5, 1.5, 19, 29), 3, 3);
    p.setBrush(QColor(60, 60, 60));
    p.drawRoundedRect(QRectF(8.5, 3.5, 15, 25), 2, 2);
    // Display with a few segments.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(170, 200, 160));
    p.drawRect(QRectF(10, 5, 12, 8));
    p.setBrush(QColor(30, 40, 30));
    // Three segments start at x 11, 14.5 and 18. Each is 2.5 wide, so the last ends at 20.5,
    // inside the display's 10..22.
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(11 + i * 3.5, 7, 2.5, 4));
    // Keys.
    p.setBrush(QColor(200, 200, 200));
    // The keys form a 2 x 3 grid at x 10.5, 14.5 and 18.5 and at y 16 and 20.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRect(QRectF(10.5 + col * 4, 16 + row * 4, 3, 2.5));
    // Input sockets.
    p.setBrush(QColor(200, 30, 30));
    p.drawEllipse(QRectF(11, 25, 3, 3));
    p.setBrush(QColor(20, 20, 20));
    p.drawEllipse(QRectF(18, 25, 3, 3));
    return pixmap;
}

QPixmap PcIcon()
{
    QPixmap pixmap = Transparent(40, 41);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Monitor.
    p.setPen(QPen(QColor(50, 50, 60), 1));
    p.setBrush(QColor(215, 215, 220));
    p.drawRoundedRect(QRectF(4.5, 5.5, 31, 23), 2, 2);
    // The gradient spans the screen's own height, y 8 to 26.
    QLinearGradient screen(0, 8, 0, 26);
    screen.setColorAt(0.0, QColor(80, 140, 230));
    screen.setColorAt(1.0, QColor(20, 60, 150));
    p.setPen(Qt::NoPen);
    p.setBrush(screen);
    p.drawRect(QRectF(7, 8, 26, 18));
    // Stand and keyboard.
    p.setBrush(QColor(170, 170, 178));
    p.drawRect(QRectF(17, 28.5, 6, 4));
    p.setPen(QPen(QColor(50, 50, 60), 1));
    p.setBrush(QColor(215, 215, 220));
    p.drawRoundedRect(QRectF(10.5, 32.5, 19, 3), 1, 1);
    // The keyboard ends at y 40, inside the 41-pixel-high pixmap.
    p.drawRoundedRect(QRectF(5.5, 36.5, 29, 3.5), 1, 1);
    return pixmap;
}

void PaintBackground(QPainter &painter, const QRect &rect)
{
    // The gradient runs from the rect's top edge to its bottom edge, lighter at the top and near
    // black at the bottom.
    QLinearGradient band(rect.topLeft(), rect.bottomLeft());
    band.setColorAt(0.0, QColor(70, 90, 130));
    band.setColorAt(0.45, QColor(30, 45, 80));
    band.setColorAt(1.0, QColor(15, 25, 50));
    painter.fillRect(rect, band);
    painter.setPen(QColor(110, 130, 170));
    // QRect's topRight and bottomLeft lie on its first and last pixel rows, so these lines mark
    // the top and bottom edges.
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.setPen(QColor(5, 10, 25));
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
}

} // namespace ConnectArtwork
