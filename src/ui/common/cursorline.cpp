/*
 * A fixed one-pixel-wide widget of the given length that passes mouse input through and paints
 * dots down its height.
 */
#include "cursorline.h"

#include <QPainter>

CursorLine::CursorLine(const QColor &colour, int length, QWidget *parent)
    : QWidget(parent), m_colour(colour)
{
    setFixedSize(1, length);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CursorLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(m_colour);
    // Even rows only: a length of 5 gives dots at 0, 2 and 4.
    for (int y = 0; y < height(); y += 2)
        painter.drawPoint(0, y);
}
