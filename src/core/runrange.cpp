/*
 * Works out which part of a run the view shows, horizontally and vertically. Each user move (zoom,
 * pan, drawn rectangle, whole run, follow newest) edits a copy of the RunRange and then passes it
 * through Settled. Settled squares the range with the series: it places the horizontal stretch by
 * the follow mode and keeps a stretch the user chose inside the run. It then either fits the
 * values to the readings in that stretch or widens values chosen by hand to the minimum span.
 * Every function takes the range by value and returns the new one.
 */
#include "runrange.h"

#include <algorithm>
#include <cmath>

namespace {

// Upper bound on the value span that ZoomedY can zoom out to.
constexpr double kMaximumValueSpan = 1e7;

double Clamped(double value, double low, double high)
{
    return std::max(low, std::min(value, high));
}

} // namespace

RunExtent ExtentOf(const RunSeries &series)
{
    if (series.isEmpty()) return {};
    // append keeps x non-decreasing, so the first and the last reading are also the smallest and
    // the largest x.
    return {false, double(series.x(0)), double(series.x(series.size() - 1))};
}

double MinimumWidth(RunAxis axis)
{
    return axis == RunAxis::Time ? 2000.0 : 5.0;
}

void FitValues(RunRange &range, bool any, double min, double max)
{
    if (!any) {
        range.y0 = 0;
        range.y1 = 100;
        return;
    }
    // Room is 5% of the span on each side. Example: min 10, max 10.1 gives room 0.005 and a total
    // of 0.11, which is below 0.5, so room becomes (0.5 - 0.1) / 2 = 0.2 and the values run from
    // 9.8 to 10.3.
    double room = (max - min) * 0.05;
    if (max - min + 2 * room < kMinimumValueSpan) room = (kMinimumValueSpan - (max - min)) / 2;
    range.y0 = min - room;
    range.y1 = max + room;
}

RunRange Settled(RunRange range, const RunSeries &series)
{
    const RunExtent extent = ExtentOf(series);
    const double minWidth = MinimumWidth(series.axis());
    // An empty series shows 0..minWidth whatever the follow mode.
    if (extent.empty) {
        range.x0 = 0;
        range.x1 = minWidth;
    } else {
        // A run shorter than the minimum width still gets minWidth, so its readings fill only the
        // left part of the view.
        const double whole = std::max(extent.last - extent.first, minWidth);
        switch (range.follow) {
        case RunRange::Follow::Whole:
            range.x0 = extent.first;
            range.x1 = extent.first + whole;
            break;
        case RunRange::Follow::Newest: {
            const double width = std::max(range.width(), minWidth);
            // The right edge sits on the newest reading unless that would start before the first
            // one. Example: first 0, last 1500, width 2000 gives 0..2000.
            range.x0 = std::max(extent.first, extent.last - width);
            range.x1 = range.x0 + width;
            break;
        }
        case RunRange::Follow::None: {
            // The upper limit for x0 goes no lower than extent.first, so a window as wide as the
            // run starts at its first reading. Example: run 0..10000, width 3000, x0 9000 becomes
            // 7000..10000.
            const double width = Clamped(range.width(), minWidth, whole);
            range.x0 = Clamped(range.x0, extent.first, std::max(extent.first, extent.last - width));
            range.x1 = range.x0 + width;
            break;
        }
        }
    }
    if (range.valuesAuto) {
        // lowerBound and upperBound select the readings with x0 <= x <= x1, both ends included.
        const qint64 from = series.lowerBound(range.x0);
        const qint64 to = series.upperBound(range.x1);
        bool any = false;
        double min = 0, max = 0;
        for (int t = 0; t < kRunTraces; ++t) {
            double lo, hi;
            // Traces with no shown reading in the stretch are skipped, and the first trace that
            // has one seeds min and max.
            if (!series.extremes(RunTrace(t), from, to, lo, hi)) continue;
            min = any ? std::min(min, lo) : lo;
            max = any ? std::max(max, hi) : hi;
            any = true;
        }
        FitValues(range, any, min, max);
    } else if (!(range.y1 - range.y0 >= kMinimumValueSpan)) {
        const double middle = (range.y0 + range.y1) / 2;
        range.y0 = middle - kMinimumValueSpan / 2;
        range.y1 = middle + kMinimumValueSpan / 2;
    }
    return range;
}

RunRange ZoomedX(RunRange range, double anchor, double factor, const RunSeries &series)
{
    const RunExtent extent = ExtentOf(series);
    const double whole = std::max(extent.last - extent.first, MinimumWidth(series.axis()));
    const double width = Clamped(range.width() * factor, MinimumWidth(series.axis()), whole);
    // Share is where the anchor sits across the current width, 0 at the left edge and 1 at the
    // right. Example: 0..1000, anchor 250, factor 0.5 gives share 0.25 and width 500, so the
    // stretch becomes 125..625 and the anchor keeps its place on screen.
    const double share = range.width() > 0 ? (anchor - range.x0) / range.width() : 0.5;
    range.x0 = anchor - Clamped(share, 0, 1) * width;
    range.x1 = range.x0 + width;
    range.follow = RunRange::Follow::None;
    return Settled(range, series);
}

RunRange ZoomedY(RunRange range, double anchor, double factor, const RunSeries &series)
{
    const double span = range.y1 - range.y0;
    const double newSpan = Clamped(span * factor, kMinimumValueSpan, kMaximumValueSpan);
    // Clamping the share keeps an anchor outside the values from shifting the new span past it.
    const double share = span > 0 ? Clamped((anchor - range.y0) / span, 0, 1) : 0.5;
    range.y0 = anchor - share * newSpan;
    range.y1 = range.y0 + newSpan;
    // The stretch followed goes on following: only the values stay put.
    range.valuesAuto = false;
    return Settled(range, series);
}

RunRange PannedX(RunRange range, double fraction, const RunSeries &series)
{
    // Example: fraction -0.25 of a 4000 ms width moves the stretch 1000 ms back; Settled then
    // stops it at the run's ends and keeps the width.
    const double shift = fraction * range.width();
    range.x0 += shift;
    range.x1 += shift;
    range.follow = RunRange::Follow::None;
    return Settled(range, series);
}

RunRange ZoomedTo(RunRange range, double xa, double xb, double ya, double yb,
                  const RunSeries &series)
{
    range.x0 = std::min(xa, xb);
    range.x1 = std::max(xa, xb);
    const double minWidth = MinimumWidth(series.axis());
    // A rectangle narrower than the minimum is widened about its middle here, because Settled
    // would keep x0 and widen only to the right.
    if (range.width() < minWidth) {
        const double middle = (range.x0 + range.x1) / 2;
        range.x0 = middle - minWidth / 2;
        range.x1 = middle + minWidth / 2;
    }
    range.y0 = std::min(ya, yb);
    range.y1 = std::max(ya, yb);
    // Drawn values are kept as they are, and Settled widens them if they are below
    // kMinimumValueSpan.
    range.valuesAuto = false;
    range.follow = RunRange::Follow::None;
    return Settled(range, series);
}

RunRange WholeRun(RunRange range, const RunSeries &series)
{
    range.follow = RunRange::Follow::Whole;
    range.valuesAuto = true;
    return Settled(range, series);
}

RunRange FollowingNewest(RunRange range, const RunSeries &series)
{
    return FollowingNewest(range, range.width(), series);
}

RunRange FollowingNewest(RunRange range, double width, const RunSeries &series)
{
    range.follow = RunRange::Follow::Newest;
    range.valuesAuto = true;
    // Only the width x1 - x0 matters here: Settled's Newest case recomputes x0 from it and raises
    // it to the minimum width.
    range.x1 = range.x0 + width;
    return Settled(range, series);
}
