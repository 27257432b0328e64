#include "chartpainter.h"

#include <QPainter>

namespace {

// The dotted grid: every other pixel of each line, starting on the first; the gaps keep what
// lies beneath. Drawn as one point list, since the charts repaint for every frame.
QList<QPoint> makeGridDots(const ChartGeometry &g)
{
    QList<QPoint> dots;
    for (int y : GridLineYs(g))
        for (int x = 0; x <= g.lineEndX; x += 2)
            dots.append(QPoint(x, y));
    return dots;
}

const QList<QPoint> &gridDots(const ChartGeometry &g)
{
    static const QList<QPoint> strip = makeGridDots(kStripChartGeometry);
    static const QList<QPoint> graph = makeGridDots(kGraphGeometry);
    if (&g == &kStripChartGeometry) return strip;
    if (&g == &kGraphGeometry) return graph;
    static QList<QPoint> other;
    other = makeGridDots(g);
    return other;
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
    const QList<QPoint> &dots = gridDots(g);
    p.drawPoints(dots.constData(), int(dots.size()));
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
