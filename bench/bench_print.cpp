// The printed data report of a full log to a PDF file (time, pages, memory, cost per page) and
// the CSV export of a full log (time, size).
#include "benchsupport.h"

#include "core/csvexport.h"
#include "core/readingrules.h"
#include "core/sharedstate.h"
#include "core/textreport.h"
#include "core/texts.h"
#include "print/datareport.h"
#include "print/qprintercanvas.h"
#include "print/recordingcanvas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    PrepareBenchEnvironment();
    QApplication qapp(argc, argv);
    QLocale::setDefault(QLocale::c());

    SharedState state;
    FillRampLog(state);
    const double rssLog = PeakRssMb();

    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "bench_print: no temporary folder\n");
        return 1;
    }

    // CSV first, so the report's memory does not hide its own.
    QElapsedTimer timer;
    timer.start();
    const QByteArray csv = CsvBytes(state);
    const qint64 csvBuildNs = timer.nsecsElapsed();
    const SaveOutcome saved = SaveBytes(dir.filePath("log.csv"), csv);
    const qint64 csvNs = timer.nsecsElapsed();
    if (!saved.ok) {
        std::fprintf(stderr, "bench_print: CSV not saved: %s\n", qPrintable(saved.error));
        return 1;
    }
    PrintLine(QStringLiteral("CSV %1 readings: %2 ms (build %3 ms), %4 bytes, %5 bytes a reading")
                  .arg(state.DataCount)
                  .arg(csvNs / 1e6, 0, 'f', 1)
                  .arg(csvBuildNs / 1e6, 0, 'f', 1)
                  .arg(csv.size())
                  .arg(static_cast<double>(csv.size()) / state.DataCount, 0, 'f', 1));

    const QString pdf = dir.filePath("report.pdf");
    auto canvas = QPrinterCanvas::forPdfFile(pdf);
    timer.restart();
    const ReportOutcome outcome =
        PrintDataReport(*canvas, state.DataRecords, state.DataCount, QStringLiteral("07/03/26"));
    const qint64 reportNs = timer.nsecsElapsed();
    if (outcome != ReportOutcome::Printed) {
        std::fprintf(stderr, "bench_print: report failed: %s\n", qPrintable(canvas->errorText()));
        return 1;
    }
    const int pages = DataReportPageCount(state.DataCount);
    PrintLine(QStringLiteral("data report %1 readings to PDF: %2 ms, %3 pages, %4 ms a page, "
                             "%5 MB file, peak RSS %6 MB (%7 MB with the log alone)")
                  .arg(state.DataCount)
                  .arg(reportNs / 1e6, 0, 'f', 0)
                  .arg(pages)
                  .arg(reportNs / 1e6 / pages, 0, 'f', 2)
                  .arg(QFileInfo(pdf).size() / (1024.0 * 1024.0), 0, 'f', 1)
                  .arg(PeakRssMb(), 0, 'f', 0)
                  .arg(rssLog, 0, 'f', 0));
    // The layout alone, on a recording canvas (after the PDF, so its
    // records do not count in the report's memory).
    {
        RecordingCanvas counting;
        timer.restart();
        PrintDataReport(counting, state.DataRecords, state.DataCount, QStringLiteral("07/03/26"));
        const qint64 layoutNs = timer.nsecsElapsed();
        PrintLine(QStringLiteral("data report layout on a recording canvas, %1 pages: %2 us a page")
                      .arg(counting.pages())
                      .arg(layoutNs / 1e3 / counting.pages(), 0, 'f', 1));
    }

    return 0;
}
