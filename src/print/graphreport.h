// The printed graph report: the graph window's current page on one A4 landscape sheet with a
// frame, ticks, a dotted grid, the window's own captions and the readings as dots on a line.
#pragma once

#include "printcanvas.h"

#include "core/sharedstate.h"

#include <QString>
#include <QStringList>

inline const QString kGraphReportTitle = QStringLiteral("Vantrel Graph Report");

// What the report takes from the windows at the moment of printing.
struct GraphCaptions
{
    QStringList scale;       // 17 scale labels, top to bottom, the zero label in the middle
    QStringList pageNumbers; // first, middle and last page number under the plot
    QString clockText;       // the data table window's clock
};

// A chart point of the graph window, in its pixels, on paper (twips).
inline int GraphPaperX(int chartX)
{
    return 3000 + 15 * chartX;
}
inline int GraphPaperY(int chartY)
{
    return 2500 + 15 * chartY;
}

// Prints the sheet and ends the document; fills PlotPoints of the page as the window's plot
// does. Captions of the wrong count or a failing printer operation drop the document.
ReportOutcome PrintGraphReport(PrintCanvas &canvas, SharedState &state,
                               const GraphCaptions &captions);
