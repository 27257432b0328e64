// What the run view shows of a run: the stretch on the horizontal axis and the values on the
// vertical one, and how they move when readings arrive, the user zooms or pans.
#pragma once

#include "runseries.h"

// The horizontal extent of the run's readings.
struct RunExtent
{
    bool empty = true;
    double first = 0;
    double last = 0;
};
RunExtent ExtentOf(const RunSeries &series);

struct RunRange
{
    enum class Follow : std::uint8_t
    {
        Whole,  // the whole run, growing with it
        Newest, // the newest reading at the right edge, the width kept
        None,   // where the user put it
    };
    Follow follow = Follow::Whole;
    double x0 = 0;
    double x1 = 1;
    bool valuesAuto = true; // the values shown fit the readings shown
    double y0 = 0;
    double y1 = 1;

    double width() const { return x1 - x0; }
    bool operator==(const RunRange &) const = default;
};

// The narrowest stretch shown: 2 s of time, or 5 readings.
double MinimumWidth(RunAxis axis);
// The smallest span of values shown.
inline constexpr double kMinimumValueSpan = 0.5;

// The range after readings arrived or the run changed: the stretch followed is moved to the
// newest, the values fitted when automatic, and a stretch the user chose kept inside the run.
RunRange Settled(RunRange range, const RunSeries &series);

// The values that fit readings from `min` to `max`: a little room above and below, and a
// range of kMinimumValueSpan at least. A run with nothing to show gets 0..100.
void FitValues(RunRange &range, bool any, double min, double max);

// The user's moves; each but ZoomedY stops following. `factor` below 1 zooms in, about
// `anchor`.
RunRange ZoomedX(RunRange range, double anchor, double factor, const RunSeries &series);
RunRange ZoomedY(RunRange range, double anchor, double factor, const RunSeries &series);
// Moves by a fraction of the width shown (negative: back in time).
RunRange PannedX(RunRange range, double fraction, const RunSeries &series);
// Shows the rectangle the user drew: x0..x1, y0..y1 in any order.
RunRange ZoomedTo(RunRange range, double xa, double xb, double ya, double yb,
                  const RunSeries &series);
// The whole run; the newest reading followed with the width shown now; `width` of the newest.
RunRange WholeRun(RunRange range, const RunSeries &series);
RunRange FollowingNewest(RunRange range, const RunSeries &series);
RunRange FollowingNewest(RunRange range, double width, const RunSeries &series);
