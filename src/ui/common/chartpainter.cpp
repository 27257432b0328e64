#include "chartpainter.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>

namespace {

// Lines as thick as the scale, in whole device pixels.
int LineWidth(qreal scale)
{
    return std::max(1, qRound(scale));
}

// Pixels to device pixels the way the frame is drawn: pixel v starts on device pixel at(v), and
// a line one pixel wide is thick device pixels wide from there.
struct DeviceGrid
{
    qreal scale;
    int thick;

    int at(int v) const { return qRound(v * scale); }
    QRect row(int left, int right, int y) const
    {
        return QRect(QPoint(at(left), at(y)), QPoint(at(right + 1) - 1, at(y) + thick - 1));
    }
    QRect column(int x, int top, int bottom) const
    {
        return QRect(QPoint(at(x), at(top)), QPoint(at(x) + thick - 1, at(bottom + 1) - 1));
    }
    QRect point(int x, int y) const { return QRect(at(x), at(y), thick, thick); }
};

void dot(QPainter &p, const PlotPoint &pt)
{
    p.drawEllipse(QPoint(pt.x, pt.y), 2, 2);
}

void setDotPen(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor red(255, 0, 0);
    QPen pen(red, LineWidth(p.device()->devicePixelRatio()));
    pen.setCosmetic(true);
    p.setPen(pen);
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

// The drawing area in device pixels: inside the border, which takes the rest of the image.
QRect AreaInDevicePixels(const ChartGeometry &g, int border, const DeviceGrid &d)
{
    return QRect(QPoint(d.at(border), d.at(border)),
                 QPoint(d.at(border + g.width) - 1, d.at(border + g.height) - 1));
}

} // namespace

QRectF ChartAreaRect(const ChartGeometry &g, int border, qreal scale)
{
    const QRect device = AreaInDevicePixels(g, border, DeviceGrid{scale, LineWidth(scale)});
    return QRectF(device.left() / scale, device.top() / scale, device.width() / scale,
                  device.height() / scale);
}

// Drawn in device pixels rather than through a scaled painter, which would make a line of a
// fractional width one device pixel here and two there.
QImage ChartFrameImage(const ChartGeometry &g, int border, qreal scale)
{
    const DeviceGrid d{scale, LineWidth(scale)};
    QImage image(qCeil((g.width + 2 * border) * scale), qCeil((g.height + 2 * border) * scale),
                 QImage::Format_RGB32);
    const QRect area = AreaInDevicePixels(g, border, d);
    image.fill(border > 0 ? QColor(Qt::black) : QColor(kChartBackground));
    QPainter p(&image);
    p.fillRect(area, QColor(kChartBackground));
    p.setClipRect(area);

    const auto inArea = [border](int v) { return v + border; };
    p.fillRect(d.row(inArea(0), inArea(g.lineEndX), inArea(g.zeroY)), Qt::black);

    // The dotted grid: every other pixel of each line, starting on the first; the gaps keep
    // what lies beneath (on the graph, the zero line under its grid line).
    const QColor grid(kChartGrid);
    for (int y : GridLineYs(g))
        for (int x = 0; x <= g.lineEndX; x += 2)
            p.fillRect(d.point(inArea(x), inArea(y)), grid);
    for (int i = 1; i <= kPageSize; ++i)
        p.fillRect(d.column(inArea(g.xStep * i), inArea(g.tickTop), inArea(g.tickBottom)), grid);
    p.end();
    image.setDevicePixelRatio(scale);
    return image;
}

void PaintChartFrame(QPainter &p, const ChartGeometry &g, int border)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRect area(border, border, g.width, g.height);
    p.fillRect(QRect(0, 0, g.width + 2 * border, g.height + 2 * border), Qt::black);
    p.fillRect(area, QColor(kChartBackground));
    p.setClipRect(area);
    p.translate(border, border);
    // Lines through pixel centres, to the far edge of their last pixel, as the image fills them.
    QPen pen(Qt::black, 1, Qt::SolidLine, Qt::FlatCap);
    p.setPen(pen);
    p.drawLine(QPointF(0, g.zeroY + 0.5), QPointF(g.lineEndX + 1, g.zeroY + 0.5));
    // Every other pixel, starting on the first; the gaps show what lies beneath.
    pen.setColor(QColor(kChartGrid));
    pen.setDashPattern({1.0, 1.0});
    p.setPen(pen);
    for (int y : GridLineYs(g))
        p.drawLine(QPointF(0, y + 0.5), QPointF(g.lineEndX + 1, y + 0.5));
    pen.setStyle(Qt::SolidLine);
    p.setPen(pen);
    for (int i = 1; i <= kPageSize; ++i)
        p.drawLine(QPointF(g.xStep * i + 0.5, g.tickTop),
                   QPointF(g.xStep * i + 0.5, g.tickBottom + 1));
    p.restore();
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
    // A dot reaches 2 px from its centre, the pen half a line further (up to a pixel at a
    // scale of 1.5), and rounding to device pixels one device pixel more.
    constexpr int kReach = 4;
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
