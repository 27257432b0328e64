// The run view's plot as geometry, in whatever units the drawing uses (the window's pixels,
// the paper's twips): the ticks of both axes and each trace as lines, reduced to the minimum
// and maximum of each column so that a long run draws in the time of a short one. Lines are
// clipped to the plot; a trace is not joined across a gap (a pause, an OL or hidden reading).
#pragma once

#include "runrange.h"
#include "runseries.h"
#include "runticks.h"

#include <array>
#include <QLine>
#include <QList>
#include <QLocale>
#include <QRect>

// The traces' colours (0xAARRGGBB), on screen and on paper: main blue, second orange.
inline constexpr std::array<std::uint32_t, 2> kRunTraceColours{0xff005abe, 0xffd76900};

struct RunFigureSpec
{
    QRect plot;          // the plotting area
    int columnWidth = 1; // units a column of the reduction spans
    int xSpacing = 80;   // least distance of two tick labels
    int ySpacing = 30;
};

struct RunAxisTick
{
    int at = 0; // place along the axis, in the figure's units
    QString label;
};

struct RunFigure
{
    QRect plot;
    QList<RunAxisTick> xTicks;
    QList<RunAxisTick> yTicks;
    // Per trace: a vertical stroke per column from its minimum to its maximum (one point where
    // they are equal) that reaches to the last reading of the column before, when that one is
    // joined to it; a line of its own from a column's last reading to the next one's first
    // across columns without readings. Strokes are the lines with x1 == x2, top first.
    std::array<QList<QLine>, 2> traces;
};

RunFigure MakeRunFigure(const RunSeries &series, const RunRange &range, const RunFigureSpec &spec,
                        const QLocale &locale = QLocale());

// One trace's lines alone.
QList<QLine> TraceLines(const RunSeries &series, RunTrace trace, const RunRange &range,
                        const QRect &plot, int columnWidth);

// Where a reading's place and value land in the plot, and back.
double PlotX(const RunRange &range, const QRect &plot, double x);
double PlotY(const RunRange &range, const QRect &plot, double value);
double RunXAt(const RunRange &range, const QRect &plot, double plotX);
double ValueAt(const RunRange &range, const QRect &plot, double plotY);

// The part of the line inside the rectangle (edges included); none when it misses it.
std::optional<QLine> ClippedLine(const QLineF &line, const QRectF &rect);
