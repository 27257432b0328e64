// The run view on one A4 landscape sheet: its heading (title, type, unit, time span), the plot
// with ticks, grid, legend and both traces in their colours (each paper column reduced to its
// minimum and maximum, as on screen), and the statistics of what is shown or selected.
#pragma once

#include "printcanvas.h"

#include <QRect>

class RunViewModel;

inline const QString kRunViewReportTitle = QStringLiteral("Vantrel Run View");

// Where the plot lies on the sheet, in twips of the printable area.
inline constexpr QRect kRunViewPaperPlot{1500, 1400, 14400, 6800};

// Prints the sheet and ends the document; a failing printer operation drops it.
ReportOutcome PrintRunView(PrintCanvas &canvas, const RunViewModel &model);
