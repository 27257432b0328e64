/*
 * Prints the readings table on a PrintCanvas, one page at a time, with progress and cancelling.
 * PrintDataReport clamps the count, works out the number of pages and begins the canvas. For each
 * page it draws the title, headings, rows and footer, then tells the progress, then starts the
 * next page. Every canvas call returns a flag, and the first false stops the drawing. Any failure
 * or cancel aborts the canvas, and progress is finished whatever the outcome.
 */
#include "datareport.h"

#include "reportprogress.h"

#include <algorithm>
#include <array>

namespace {

const QString kFont = QStringLiteral("Arial");
constexpr int kLeftEdge = 1100;
constexpr int kHeadingLine = 1200;
constexpr int kRowStep = 400;
constexpr int kFooterY = 16000;
// Column offsets from the one before: FUNC, DATA, UNIT, TIME.
constexpr int kColumnSteps[] = {1000, 3000, 1500, 1000};

// x grows by the cumulative steps: NO. at 1100, FUNC at 2100, DATA at 5100, UNIT at 6600, TIME at
// 7600.
bool drawRow(PrintCanvas &canvas, int y, const std::array<QString, 5> &cells)
{
    int x = kLeftEdge;
    if (!canvas.drawText(x, y, cells[0])) return false;
    for (int c = 1; c < 5; ++c) {
        x += kColumnSteps[c - 1];
        if (!canvas.drawText(x, y, cells[c])) return false;
    }
    return true;
}

bool drawPageHead(PrintCanvas &canvas)
{
    if (!canvas.setFont(kFont, 24, true)) return false;
    if (!canvas.drawText(2200, 400, kDataReportTitle)) return false;
    if (!canvas.setFont(kFont, 15, true)) return false;
    return drawRow(canvas, kHeadingLine,
                   {QStringLiteral("NO."), QStringLiteral("FUNC"), QStringLiteral("DATA"),
                    QStringLiteral("UNIT"), QStringLiteral("TIME")});
}

// Title, headings, the page's rows and its footer, which takes whatever font is in use (the
// rows' font, or the headings' on a page without rows).
bool drawPage(PrintCanvas &canvas, const std::vector<DataRecord> &records, int first, int last,
              int page, const QString &dateText)
{
    if (!drawPageHead(canvas)) return false;
    int y = kHeadingLine;
    for (int i = first; i <= last; ++i) {
        // first and last count from 1, hence the i - 1.
        const DataRecord &r = records[static_cast<std::size_t>(i - 1)];
        y += kRowStep;
        // Rows use 12-point regular; the first row switches away from the bold heading font.
        if (!canvas.setFont(kFont, 12, false)) return false;
        // A number prints with a blank for the sign in front and one blank after it.
        const QString number = QLatin1Char(' ') + QString::number(r.No) + QLatin1Char(' ');
        if (!drawRow(canvas, y, {number, r.FuncText, r.DataText, r.UnitText, r.TimeText}))
            return false;
    }
    // The footer starts 2000 units left of the paper's middle.
    return canvas.drawText(canvas.paperWidth() / 2 - 2000, kFooterY,
                           DataReportFooter(page, dateText));
}

} // namespace

int DataReportPageCount(int readings)
{
    // Negative counts are treated as zero, and zero readings still give one page with headings and
    // footer only.
    return std::max(readings, 0) / kDataReportRowsPerPage + 1;
}

QString DataReportFooter(int page, const QString &dateText)
{
    return QStringLiteral("Page ") + QString::number(page) + QStringLiteral("   (") + dateText +
           QLatin1Char(')');
}

ReportOutcome PrintDataReport(PrintCanvas &canvas, const std::vector<DataRecord> &records,
                              int count, const QString &dateText, ReportProgress *progress)
{
    // Clamped so that every index drawPage uses stays inside records.
    count = std::clamp(count, 0, static_cast<int>(records.size()));
    const int pages = DataReportPageCount(count);
    if (progress) progress->start(pages);
    ReportOutcome outcome = ReportOutcome::Printed;
    if (!canvas.begin(PrintCanvas::Orientation::Portrait)) {
        outcome = ReportOutcome::Failed;
    } else {
        for (int page = 1; page <= pages; ++page) {
            const int first = (page - 1) * kDataReportRowsPerPage + 1;
            // A page past the last reading gets first above last and draws no rows.
            const int last = std::min(page * kDataReportRowsPerPage, count);
            if (!drawPage(canvas, records, first, last, page, dateText)) {
                outcome = ReportOutcome::Failed;
                break;
            }
            // A false from pageDone means the user cancelled.
            if (progress && !progress->pageDone(page)) {
                outcome = ReportOutcome::Cancelled;
                break;
            }
            // No new page follows the last one.
            if (page < pages && !canvas.newPage()) {
                outcome = ReportOutcome::Failed;
                break;
            }
        }
        // end() is reached only when every page was drawn; its failure also counts as Failed.
        if (outcome == ReportOutcome::Printed && !canvas.end()) outcome = ReportOutcome::Failed;
    }
    // A half document never stays queued.
    if (outcome != ReportOutcome::Printed) canvas.abort();
    // Called after any abort, for every outcome.
    if (progress) progress->finish();
    return outcome;
}
