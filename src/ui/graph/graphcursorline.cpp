#include "graphcursorline.h"

#include <QPainter>

GraphCursorLine::GraphCursorLine(QWidget *parent) : QWidget(parent)
{
    setFixedSize(1, kLength);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GraphCursorLine::paintEvent(QPaintEvent *)
{
    // Dotted: every other pixel, so the plot shows through the gaps.
    QPainter painter(this);
    painter.setPen(QColor(0, 0, 255));
    for (int y = 0; y < kLength; y += 2)
        painter.drawPoint(0, y);
}
