/*
 * Computes the pure numbers behind the trend charts from SharedState and a ChartGeometry: which
 * page of readings is shown, each point's pixel position, the grid lines, and where a cursor
 * readout's boxes go. CurrentChartPage is the single reading of the page that PlotPage and
 * ReadingAtPagePosition rely on. ComputePagePoints copies PlotPage's result into the state's
 * PlotPoints.
 */
#include "chartmath.h"

#include "fullscale.h"
#include "texts.h"

#include <algorithm>

std::int32_t ChartPage::readingAt(int position) const
{
    // Positions outside 1..points give 0, and so does a number past dataCount: start 101,
    // dataCount 150 and position 60 give 160, hence 0.
    if (position < 1 || position > points) return 0;
    const std::int32_t no = start + position - 1;
    return no >= 1 && no <= dataCount ? no : 0;
}

ChartPage CurrentChartPage(const SharedState &state)
{
    ChartPage page;
    page.start = state.PageStart;
    // An empty log plots nothing whatever PagePoints says; otherwise PagePoints is clamped to
    // 0..kPageSize, so the plot's kPageSize + 1 entries are never overrun.
    page.points = state.DataCount == 0 ? 0 : std::clamp(state.PagePoints, 0, kPageSize);
    page.dataCount = state.DataCount;
    return page;
}

ChartPlot PlotPage(const SharedState &state, const ChartGeometry &g)
{
    ChartPlot plot;
    const ChartPage page = CurrentChartPage(state);
    plot.count = page.points;
    for (int i = 1; i <= plot.count; ++i) {
        PlotPoint &p = plot.points[static_cast<std::size_t>(i)];
        p.No = page.start + i - 1;
        // Position i sits at x = i * xStep, so entry 0 is never used.
        p.x = g.xStep * i;
        // A page may name readings that a cleared log no longer holds; they plot as 0.
        const double value = page.readingAt(i) ? state.record(p.No).Value : 0.0;
        p.y = ChartPointY(value, state.YRange, g);
    }
    return plot;
}

std::array<int, 3> PageNumbers(int pageStart)
{
    // The labels are fixed offsets whatever the page holds: start 101 gives 101, 150, 200.
    return {pageStart, pageStart + 49, pageStart + 99};
}

std::vector<int> GridLineYs(const ChartGeometry &g)
{
    std::vector<int> ys;
    for (int k = 0; k < g.gridLines; ++k) {
        const int y = g.firstGridY + k * g.gridStep;
        // The zero line gets a dotted grid line only when gridOnZero is set.
        if (y == g.zeroY && !g.gridOnZero) continue;
        ys.push_back(y);
    }
    return ys;
}

int ChartPointY(double value, int yRange, const ChartGeometry &g)
{
    // With the default full scale, a value of 200, fullScalePx 100 and zeroY 123 give 123 - 200 *
    // 100 / kDefaultFullScale; negative values land below the zero line.
    if (yRange == 0) yRange = kDefaultFullScale;
    return RoundHalfEven(g.zeroY - value * g.fullScalePx / yRange);
}

int ComputePagePoints(SharedState &state, const ChartGeometry &g)
{
    const ChartPlot plot = PlotPage(state, g);
    for (int i = 1; i <= plot.count; ++i)
        state.PlotPoints[static_cast<std::size_t>(i)] = plot.points[static_cast<std::size_t>(i)];
    return plot.count;
}

int PagePositionAt(int x, const ChartGeometry &g)
{
    // Rounding is half to even: with xStep 4, x 6 gives 1.5 → 2 and x 10 gives 2.5 → 2.
    return RoundHalfEven(static_cast<double>(x) / g.xStep);
}

int ReadingAtPagePosition(const SharedState &state, int position)
{
    return CurrentChartPage(state).readingAt(position);
}

ReadoutPlacement PlaceReadout(QPoint pointer, const ChartGeometry &g,
                              std::span<const ReadoutBox> boxes, const ChartPage &page)
{
    ReadoutPlacement placed;
    const int x = pointer.x(), y = pointer.y();
    placed.inside = x >= 0 && x <= g.width && y >= 0 && y <= g.height;
    if (!placed.inside) return placed;
    placed.lineX = x;
    // Only the first kMaxReadoutBoxes boxes are placed; any more are ignored.
    const std::size_t count = std::min<std::size_t>(boxes.size(), kMaxReadoutBoxes);
    for (std::size_t i = 0; i < count; ++i) {
        const ReadoutBox &box = boxes[i];
        int left = x + box.dx;
        // A box that would cross the right edge is moved left so that its right side sits on the
        // edge.
        if (left + box.width > g.width) left = g.width - box.width;
        int top = box.dyOrTop;
        // A fixed box takes dyOrTop as its absolute top and is not pushed back at the bottom.
        if (box.followsPointer) {
            top = y + box.dyOrTop;
            if (top + box.height > g.height) top = g.height - box.height;
        }
        placed.boxes[i] = QPoint(left, top);
    }
    // The reading comes from the pointer's x alone, via the nearest page position.
    placed.position = PagePositionAt(x, g);
    placed.reading = page.readingAt(placed.position);
    return placed;
}
