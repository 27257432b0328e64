// The printed data report: the whole log as an A4 portrait table of 36 readings a page, each
// page with its title, headings and a footer with the page number and the date of printing.
#pragma once

#include "printcanvas.h"

#include "core/sharedstate.h"

#include <QString>

class ReportProgress;

inline const QString kDataReportTitle = QStringLiteral("Vantrel Data Report");
inline constexpr int kDataReportRowsPerPage = 36;

// Pages a report of `readings` readings fills; a page break follows every 36th reading, the
// last one too, so 36 readings make two pages.
int DataReportPageCount(int readings);

// "Page 3   (07.03.26)".
QString DataReportFooter(int page, const QString &dateText);

// Readings 1..count of `records` (0-based storage of reading 1 onwards) on `canvas`, then the
// document is ended. A failing printer operation or a cancel through `progress` drops the
// document at once.
ReportOutcome PrintDataReport(PrintCanvas &canvas, const std::vector<DataRecord> &records,
                              int count, const QString &dateText,
                              ReportProgress *progress = nullptr);
