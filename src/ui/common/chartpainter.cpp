#include "chartpainter.h"

#include <QPainter>

namespace {

// Dotted: every other pixel, starting on the first; the gaps keep what lies beneath.
void dottedHorizontal(QPainter &p, int x0, int x1, int y)
{
    for (int x = x0; x <= x1; x += 2)
        p.drawPoint(x, y);
}

void dot(QPainter &p, const PlotPoint &pt)
{
    p.drawEllipse(QPoint(pt.x, pt.y), 2, 2);
}

} // namespace

void PaintChart(QPainter &p, SharedState &state, const ChartGeometry &g)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);

    p.setPen(QPen(Qt::black, 0));
    p.drawLine(0, g.zeroY, g.lineEndX, g.zeroY);

    p.setPen(QPen(QColor(kChartGrid), 0));
    for (int y : GridLineYs(g))
        dottedHorizontal(p, 0, g.lineEndX, y);
    for (int i = 1; i <= kPageSize; ++i)
        p.drawLine(g.xStep * i, g.tickTop, g.xStep * i, g.tickBottom);

    const int points = ComputePagePoints(state, g);
    if (points > 0) {
        const QColor red(255, 0, 0);
        p.setPen(QPen(red, 0));
        p.setBrush(red);
        const auto &pp = state.PlotPoints;
        if (points == 1) dot(p, pp[1]);
        for (int i = 2; i <= points; ++i) {
            p.drawLine(pp[i].x, pp[i].y, pp[i - 1].x, pp[i - 1].y);
            dot(p, pp[i]);
            dot(p, pp[i - 1]);
        }
    }
    p.restore();
}
