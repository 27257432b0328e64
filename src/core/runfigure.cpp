/*
 * Maps run readings into plot coordinates and back, clips lines by the Liang-Barsky method, and
 * reduces each trace to at most one vertical min–max stroke per column. MakeRunFigure places the
 * ticks of both axes through PlotX and PlotY, then calls TraceLines once per trace. TraceLines
 * walks the series column by column and joins strokes of neighbouring columns unless a gap or a
 * hidden reading lies between them. It also draws lines reaching from the reading before the range
 * and to the first reading after it.
 */
#include "runfigure.h"

#include <algorithm>
#include <cmath>

namespace {

// Far outside any plot, yet clear of int overflow: lines are clipped afterwards.
constexpr double kFar = 1e7;

// Half away from zero, as lround, without the library call a paint would make thousands of.
int Rounded(double v)
{
    // Clamping first keeps int(v + 0.5) within int for points far off the plot; 2.5 gives 3 and
    // -2.5 gives -3.
    v = std::max(-kFar, std::min(v, kFar));
    return v >= 0 ? int(v + 0.5) : -int(-v + 0.5);
}

} // namespace

double PlotX(const RunRange &range, const QRect &plot, double x)
{
    return plot.left() + (x - range.x0) / range.width() * plot.width();
}

double PlotY(const RunRange &range, const QRect &plot, double value)
{
    // Y grows downward: range.y0 lands on plot.bottom(), and range.y1 on plot.bottom() - (height -
    // 1), which is plot.top().
    return plot.bottom() - (value - range.y0) / (range.y1 - range.y0) * (plot.height() - 1);
}

double RunXAt(const RunRange &range, const QRect &plot, double plotX)
{
    return range.x0 + (plotX - plot.left()) / plot.width() * range.width();
}

double ValueAt(const RunRange &range, const QRect &plot, double plotY)
{
    // Inverse of PlotY, just as RunXAt is the inverse of PlotX.
    return range.y0 + (plot.bottom() - plotY) / (plot.height() - 1) * (range.y1 - range.y0);
}

std::optional<QLine> ClippedLine(const QLineF &line, const QRectF &rect)
{
    // Liang-Barsky.
    double t0 = 0, t1 = 1;
    const double dx = line.dx(), dy = line.dy();
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {line.x1() - rect.left(), rect.right() - line.x1(), line.y1() - rect.top(),
                        rect.bottom() - line.y1()};
    for (int i = 0; i < 4; ++i) {
        // A line parallel to this edge lies wholly outside when its start is outside, and
        // otherwise is not limited by this edge.
        if (p[i] == 0) {
            if (q[i] < 0) return std::nullopt;
            continue;
        }
        const double t = q[i] / p[i];
        // A negative p means the line enters through this edge, which raises t0; a positive p
        // means it leaves, which lowers t1.
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return std::nullopt;
    }
    return QLine(Rounded(line.x1() + t0 * dx), Rounded(line.y1() + t0 * dy),
                 Rounded(line.x1() + t1 * dx), Rounded(line.y1() + t1 * dy));
}

QList<QLine> TraceLines(const RunSeries &series, RunTrace trace, const RunRange &range,
                        const QRect &plot, int columnWidth)
{
    QList<QLine> lines;
    // An empty series, a plot under 1×2, or a zero or NaN range would divide by zero in PlotX and
    // PlotY, so nothing is drawn.
    if (series.isEmpty() || plot.width() < 1 || plot.height() < 2 || columnWidth < 1 ||
        !(range.width() > 0) || !(range.y1 > range.y0))
        return lines;
    // QRect's right() is left + width - 1, so this clip's right and bottom edges fall on the
    // plot's last pixel.
    const QRectF clip(plot.left(), plot.top(), plot.width() - 1, plot.height() - 1);
    // A 500-wide plot with columnWidth 3 gives 166 columns; a plot narrower than one column still
    // gets one.
    const int columns = std::max(1, plot.width() / columnWidth);
    const double perColumn = range.width() / columns;
    const auto add = [&](const QLineF &line) {
        if (const std::optional<QLine> clipped = ClippedLine(line, clip)) lines.append(*clipped);
    };
    const auto yOf = [&](qint64 i) { return PlotY(range, plot, series.value(trace, i)); };
    const auto pointOf = [&](qint64 i) {
        return QPointF(PlotX(range, plot, double(series.x(i))), yOf(i));
    };
    const auto pixel = [&](double y) {
        return Rounded(std::max<double>(plot.top(), std::min<double>(y, plot.bottom())));
    };
    const qint64 end = series.upperBound(range.x1);
    qint64 from = series.lowerBound(range.x0);
    // The last reading drawn so far, where, and in which column; at first the one before the
    // plot, if any.
    qint64 previous = series.lastShown(trace, 0, from);
    QPointF previousAt = previous >= 0 ? pointOf(previous) : QPointF();
    // -2 never equals c - 1 for any c ≥ 0, so the first drawn column never counts as adjoining one
    // before it.
    int previousColumn = -2;
    lines.reserve(columns + 16);
    qint64 perColumnGuess = 0; // readings in the column before: the next holds about as many
    for (int c = 0; c < columns && from < end; ++c) {
        // The last column takes everything up to `end`, so rounding in perColumn loses no reading.
        const qint64 to = c == columns - 1 ? end
                                           : series.lowerBoundFrom(range.x0 + (c + 1) * perColumn,
                                                                   from, perColumnGuess);
        perColumnGuess = to - from;
        const qint64 first = series.firstShown(trace, from, to);
        if (first < to) {
            const qint64 last = series.lastShown(trace, first, to);
            double min = 0, max = 0;
            series.extremes(trace, first, last + 1, min, max);
            const int x = plot.left() + c * columnWidth + columnWidth / 2;
            double top = PlotY(range, plot, max);
            double bottom = PlotY(range, plot, min);
            // A join needs the previous drawn reading to be first's direct predecessor with no gap
            // between them, so a hidden reading breaks the trace.
            if (previous >= 0 && first == previous + 1 && !series.gapBefore(first)) {
                // From the column before, the join is part of this column's stroke; across
                // empty columns it is a line of its own.
                if (previousColumn == c - 1) {
                    top = std::min(top, previousAt.y());
                    bottom = std::max(bottom, previousAt.y());
                } else {
                    add(QLineF(previousAt, QPointF(x, yOf(first))));
                }
            }
            // A stroke wholly above or below the plot is skipped; otherwise pixel() clamps its
            // ends to the plot.
            if (bottom >= plot.top() && top <= plot.bottom())
                lines.append(QLine(x, pixel(top), x, pixel(bottom)));
            // previousAt is the column's centre x, not the reading's own x, so a later join starts
            // from this stroke.
            previous = last;
            previousAt = QPointF(x, yOf(last));
            previousColumn = c;
        }
        from = to;
    }
    // On to the first reading after the plot.
    if (previous >= 0 && previous + 1 < series.size()) {
        const qint64 next = previous + 1;
        // When next is still inside the range, the column walk left it unshown, so nothing is
        // joined to it.
        if (next >= end && series.shown(trace, next) && !series.gapBefore(next))
            add(QLineF(previousAt, pointOf(next)));
    }
    return lines;
}

RunFigure MakeRunFigure(const RunSeries &series, const RunRange &range, const RunFigureSpec &spec,
                        const QLocale &locale)
{
    RunFigure figure;
    figure.plot = spec.plot;
    const QRect &plot = spec.plot;
    // A plot this small gives a figure holding only its rectangle: no ticks and empty traces.
    if (plot.width() < 1 || plot.height() < 2) return figure;
    const QList<RunTick> xTicks =
        series.axis() == RunAxis::Time
            ? TimeTicks(range.x0, range.x1, plot.width(), spec.xSpacing, series.utcOffsetSeconds(),
                        locale)
            : NumberTicks(range.x0, range.x1, plot.width(), spec.xSpacing, locale);
    for (const RunTick &tick : xTicks)
        figure.xTicks.append({Rounded(PlotX(range, plot, tick.at)), tick.label});
    for (const RunTick &tick : ValueTicks(range.y0, range.y1, plot.height(), spec.ySpacing, locale))
        figure.yTicks.append({Rounded(PlotY(range, plot, tick.at)), tick.label});
    for (int t = 0; t < kRunTraces; ++t)
        figure.traces[t] = TraceLines(series, RunTrace(t), range, plot, spec.columnWidth);
    return figure;
}
