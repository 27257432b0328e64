#include "chartpainter.h"

#include <QPainter>

#include <algorithm>

namespace {

void dot(QPainter &p, const PlotPoint &pt)
{
    p.drawEllipse(QPoint(pt.x, pt.y), 2, 2);
}

void setDotPen(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor red(255, 0, 0);
    p.setPen(QPen(red, 0));
    p.setBrush(red);
}

// The line from a reading to the next, then both dots: every dot lies on top of the lines
// that meet it.
void segment(QPainter &p, const PlotPoint &from, const PlotPoint &to)
{
    p.drawLine(to.x, to.y, from.x, from.y);
    dot(p, to);
    dot(p, from);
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
    setDotPen(p);
    const auto &pp = plot.points;
    if (plot.count == 1) dot(p, pp[1]);
    for (int i = 2; i <= plot.count; ++i)
        segment(p, pp[i - 1], pp[i]);
    p.restore();
}

void PaintChartPageEnd(QPainter &p, const ChartPlot &plot)
{
    if (plot.count <= 0) return;
    p.save();
    setDotPen(p);
    const auto &pp = plot.points;
    const auto last = std::size_t(plot.count);
    if (plot.count == 1)
        dot(p, pp[1]);
    else
        segment(p, pp[last - 1], pp[last]);
    p.restore();
}

namespace {

// What dots at the points from..to and the lines between them may touch.
QRect PointsReach(const ChartPlot &plot, std::size_t from, std::size_t to)
{
    int left = plot.points[from].x, right = left;
    int top = plot.points[from].y, bottom = top;
    for (std::size_t i = from + 1; i <= to; ++i) {
        left = std::min(left, plot.points[i].x);
        right = std::max(right, plot.points[i].x);
        top = std::min(top, plot.points[i].y);
        bottom = std::max(bottom, plot.points[i].y);
    }
    // A dot reaches 2 px from its centre; one more for the pen's rounding.
    constexpr int kReach = 3;
    return QRect(QPoint(left - kReach, top - kReach), QPoint(right + kReach, bottom + kReach));
}

} // namespace

QRect ChartPageEndRect(const ChartPlot &plot)
{
    if (plot.count <= 0) return {};
    const auto last = std::size_t(plot.count);
    return PointsReach(plot, plot.count == 1 ? last : last - 1, last);
}

QRect ChartPageRect(const ChartPlot &plot)
{
    if (plot.count <= 0) return {};
    return PointsReach(plot, 1, std::size_t(plot.count));
}
