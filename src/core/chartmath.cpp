#include "chartmath.h"

#include "fullscale.h"
#include "texts.h"

std::vector<int> GridLineYs(const ChartGeometry &g)
{
    std::vector<int> ys;
    for (int k = 0; k < g.gridLines; ++k) {
        const int y = g.firstGridY + k * g.gridStep;
        if (y == g.zeroY && !g.gridOnZero) continue;
        ys.push_back(y);
    }
    return ys;
}

int ChartPointY(double value, int yRange, const ChartGeometry &g)
{
    if (yRange == 0) yRange = kDefaultFullScale;
    return RoundHalfEven(g.zeroY - value * g.fullScalePx / yRange);
}

int ComputePagePoints(SharedState &state, const ChartGeometry &g)
{
    if (state.DataCount == 0) return 0;
    for (int i = 1; i <= state.PagePoints && i <= kPageSize; ++i) {
        PlotPoint &p = state.PlotPoints[static_cast<std::size_t>(i)];
        p.No = state.PageStart + i - 1;
        p.x = g.xStep * i;
        // A page may name readings that a cleared log no longer holds; they plot as 0.
        const double value = p.No >= 1 && p.No <= state.DataCount ? state.record(p.No).Value : 0.0;
        p.y = ChartPointY(value, state.YRange, g);
    }
    return std::min(state.PagePoints, kPageSize);
}

int PagePositionAt(int x, const ChartGeometry &g)
{
    return RoundHalfEven(static_cast<double>(x) / g.xStep);
}

int ReadingAtPagePosition(const SharedState &state, int position)
{
    if (position < 1 || position > state.PagePoints || position > kPageSize) return 0;
    const int no = state.PlotPoints[static_cast<std::size_t>(position)].No;
    return no >= 1 && no <= state.DataCount ? no : 0;
}
