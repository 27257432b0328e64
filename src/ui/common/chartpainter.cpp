#include "chartpainter.h"

#include <QPainter>

namespace {

void dot(QPainter &p, const PlotPoint &pt)
{
    p.drawEllipse(QPoint(pt.x, pt.y), 2, 2);
}

} // namespace

QImage ChartFrameImage(const ChartGeometry &g, int border)
{
    QImage image(g.width + 2 * border, g.height + 2 * border, QImage::Format_RGB32);
    image.fill(QColor(kChartBackground));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    if (border > 0) {
        p.setPen(QPen(Qt::black, 0));
        p.drawRect(0, 0, image.width() - 1, image.height() - 1);
    }
    p.translate(border, border);
    p.setClipRect(0, 0, g.width, g.height);

    p.setPen(QPen(Qt::black, 0));
    p.drawLine(0, g.zeroY, g.lineEndX, g.zeroY);

    // The dotted grid: every other pixel of each line, starting on the first; the gaps keep
    // what lies beneath (on the graph, the zero line under its grid line).
    p.setPen(QPen(QColor(kChartGrid), 0));
    QList<QPoint> dots;
    for (int y : GridLineYs(g))
        for (int x = 0; x <= g.lineEndX; x += 2)
            dots.append(QPoint(x, y));
    p.drawPoints(dots.constData(), int(dots.size()));
    for (int i = 1; i <= kPageSize; ++i)
        p.drawLine(g.xStep * i, g.tickTop, g.xStep * i, g.tickBottom);
    return image;
}

void PaintChartPage(QPainter &p, const ChartPlot &plot)
{
    if (plot.count <= 0) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor red(255, 0, 0);
    p.setPen(QPen(red, 0));
    p.setBrush(red);
    const auto &pp = plot.points;
    if (plot.count == 1) dot(p, pp[1]);
    // Every dot lies on top of the lines that meet it.
    for (int i = 2; i <= plot.count; ++i) {
        p.drawLine(pp[i].x, pp[i].y, pp[i - 1].x, pp[i - 1].y);
        dot(p, pp[i]);
        dot(p, pp[i - 1]);
    }
    p.restore();
}
