// Geometry of the two trend charts (strip chart and graph plot) and the page's point math.
#pragma once

#include "sharedstate.h"

#include <vector>

struct ChartGeometry
{
    int width; // drawing area, pixels
    int height;
    int zeroY;       // y of the value 0
    int firstGridY;  // y of the topmost grid line (+full-scale)
    int gridStep;    // pixels between grid lines
    int gridLines;   // number of grid line positions from the top, zero line included
    bool gridOnZero; // whether a dotted grid line is drawn on the zero line too
    int lineEndX;    // axis and grid lines run from x 0 to this x
    int fullScalePx; // pixels from the zero line to +full-scale
    int xStep;       // pixels per page position
    int tickTop;     // ticks run from (xStep*i, tickTop) to (xStep*i, tickBottom)
    int tickBottom;
};

// Strip chart of the live panel: 407 x 247, zero at 123, 25 px grid, 4 px a reading.
inline constexpr ChartGeometry kStripChartGeometry{407,   247, 123, 23, 25,  9,
                                                   false, 415, 100, 4,  244, 247};
// Graph window plot: 705 x 494, zero at 247, 27 px grid, 7 px a reading.
inline constexpr ChartGeometry kGraphGeometry{705,  494, 247, 31, 27,  17,
                                              true, 707, 216, 7,  490, 494};

// The y of every dotted grid line, top to bottom.
std::vector<int> GridLineYs(const ChartGeometry &geometry);

// y of a value: zeroY - value * fullScalePx / yRange, rounded half to even.
// A yRange of 0 is treated as 400, so no division by zero can happen.
int ChartPointY(double value, int yRange, const ChartGeometry &geometry);

// Fills PlotPoints 1..PagePoints for the current page (nothing when the log is empty) and
// returns how many points the page has to draw.
int ComputePagePoints(SharedState &state, const ChartGeometry &geometry);

// Page position under a pointer x (x / xStep rounded half to even) and the reading it
// shows, or 0 when no logged reading stands there.
int PagePositionAt(int x, const ChartGeometry &geometry);
int ReadingAtPagePosition(const SharedState &state, int position);
