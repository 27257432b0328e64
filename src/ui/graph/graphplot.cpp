/*
 * Paints a bordered plot whose chart comes from the shared state through PaintChart, and holds a
 * mouse-transparent child drawing area that carries the cursor readout.
 */
#include "graphplot.h"

#include "ui/common/chartpainter.h"

#include <QPainter>

namespace {
const QColor kPlotBackground(224, 224, 224);
}

GraphPlot::GraphPlot(SharedState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("Picture1"));
    setFixedSize(kGraphGeometry.width + 2 * kBorder, kGraphGeometry.height + 2 * kBorder);
    setCursor(Qt::CrossCursor);
    // Every paint covers the whole widget, so Qt need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_drawingArea = new QWidget(this);
    m_drawingArea->setObjectName(QStringLiteral("Picture1_area"));
    m_drawingArea->setGeometry(kBorder, kBorder, kGraphGeometry.width, kGraphGeometry.height);
    m_drawingArea->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GraphPlot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(rect(), kPlotBackground);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    // With a one-pixel pen, a rectangle to width-1 by height-1 outlines the outermost ring of
    // pixels.
    painter.drawRect(0, 0, width() - 1, height() - 1);

    // Moves the origin to the drawing area's corner and clips to it, so the chart works in its own
    // coordinates and cannot paint over the border.
    painter.translate(kBorder, kBorder);
    painter.setClipRect(0, 0, kGraphGeometry.width, kGraphGeometry.height);
    PaintChart(painter, m_state, kGraphGeometry);
}
