// Geometry of the two trend charts (strip chart and graph plot), the page they show, the
// points they plot and where the cursor readout stands: pure values both charts, both cursor
// readouts and the printed graph share.
#pragma once

#include "sharedstate.h"

#include <array>
#include <QPoint>
#include <span>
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

// The page both charts show, read from the shared state: it is what the screen shows, so the
// cursor readouts and the printed graph never see a page the charts have not drawn yet.
struct ChartPage
{
    std::int32_t start = 1;
    std::int32_t points = 0; // readings to plot: 0 while the log is empty
    std::int32_t dataCount = 0;

    // The reading plotted at page position 1..100, or 0 when no logged reading stands there
    // (outside the page, or a page that a cleared log no longer holds).
    std::int32_t readingAt(int position) const;
};
ChartPage CurrentChartPage(const SharedState &state);

// The page's points in one chart's pixels; entries 1..count, entry 0 unused.
struct ChartPlot
{
    int count = 0;
    std::array<PlotPoint, kPageSize + 1> points{};
};
ChartPlot PlotPage(const SharedState &state, const ChartGeometry &geometry);

// The numbers under a chart: the page start, +49 and +99 (whatever the page holds).
std::array<int, 3> PageNumbers(int pageStart);

// The y of every dotted grid line, top to bottom.
std::vector<int> GridLineYs(const ChartGeometry &geometry);

// y of a value: zeroY - value * fullScalePx / yRange, rounded half to even.
// A yRange of 0 is treated as 400, so no division by zero can happen.
int ChartPointY(double value, int yRange, const ChartGeometry &geometry);

// Fills PlotPoints 1..PagePoints for the current page in these pixels (nothing when the log is
// empty) and returns how many points the page has, for a reader of PlotPoints such as the
// printed graph. The charts themselves draw from PlotPage and write nothing.
int ComputePagePoints(SharedState &state, const ChartGeometry &geometry);

// Page position under a pointer x (x / xStep rounded half to even) and the reading it
// shows, or 0 when no logged reading stands there.
int PagePositionAt(int x, const ChartGeometry &geometry);
int ReadingAtPagePosition(const SharedState &state, int position);

// One box of a cursor readout: it starts dx right of the pointer and is pushed back inside at
// the right edge; it either follows the pointer dy below it (pushed back at the bottom) or
// keeps a fixed top.
struct ReadoutBox
{
    int width;
    int height;
    int dx = 0;
    bool followsPointer = true;
    int dyOrTop = 0; // dy when following the pointer, else the fixed top
};
inline constexpr int kMaxReadoutBoxes = 3;

struct ReadoutPlacement
{
    bool inside = false; // the bounds themselves count as inside
    int lineX = 0;
    int position = 0;                             // page position nearest to the pointer
    int reading = 0;                              // the reading shown, 0 for empty boxes
    std::array<QPoint, kMaxReadoutBoxes> boxes{}; // top-left of each box, in the given order
};

// The strip chart's data box, 3 px right of and below the pointer.
inline constexpr std::array<ReadoutBox, 1> kStripReadoutBoxes{{{155, 26, 3, true, 3}}};
// The graph's function box at the top, data box by the pointer, time box at the bottom.
inline constexpr std::array<ReadoutBox, 3> kGraphReadoutBoxes{
    {{211, 26, 0, false, 0}, {203, 26, 0, true, 3}, {211, 26, 0, false, 468}}};

// Where a cursor readout stands for a pointer at (x, y) in drawing-area pixels.
ReadoutPlacement PlaceReadout(QPoint pointer, const ChartGeometry &geometry,
                              std::span<const ReadoutBox> boxes, const ChartPage &page);
