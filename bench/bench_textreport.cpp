// Writing the text report of a full log: time to build and save it, its size, and the memory
// the process needed on the way.
#include "benchsupport.h"

#include "core/readingrules.h"
#include "core/sharedstate.h"
#include "core/textreport.h"
#include "core/texts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    PrepareBenchEnvironment();
    QCoreApplication qapp(argc, argv);
    QLocale::setDefault(QLocale::c());

    SharedState state;
    FillRampLog(state);
    // VmHWM is a high-water mark, so the later reading can only match or exceed this one; the
    // difference is what building and saving the report added on top of the filled log.
    const double rssBefore = PeakRssMb();

    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "bench_textreport: no temporary folder\n");
        return 1;
    }
    const QString path = dir.filePath(QStringLiteral("report.txt"));

    QElapsedTimer timer;
    timer.start();
    const QByteArray bytes =
        TextReportBytes(state, kReportTitle, QDateTime(QDate(2026, 3, 7), QTime(21, 0)));
    // The timer is read between building and saving, so totalNs minus buildNs is the save alone.
    const qint64 buildNs = timer.nsecsElapsed();
    const SaveOutcome saved = SaveBytes(path, bytes);
    const qint64 totalNs = timer.nsecsElapsed();
    if (!saved.ok) {
        std::fprintf(stderr, "bench_textreport: save failed: %s\n", qPrintable(saved.error));
        return 1;
    }
    const double rssAfter = PeakRssMb();
    // The size is taken from the file on disk, so it reflects what SaveBytes actually wrote.
    const qint64 fileSize = QFileInfo(path).size();

    PrintLine(QStringLiteral("text report %1 readings: %2 ms (build %3 ms, save %4 ms), %5 MB "
                             "file, peak RSS %6 MB (%7 MB with the log alone)")
                  .arg(state.DataCount)
                  .arg(totalNs / 1e6, 0, 'f', 1)
                  .arg(buildNs / 1e6, 0, 'f', 1)
                  .arg((totalNs - buildNs) / 1e6, 0, 'f', 1)
                  .arg(fileSize / (1024.0 * 1024.0), 0, 'f', 2)
                  .arg(rssAfter, 0, 'f', 0)
                  .arg(rssBefore, 0, 'f', 0));
    return 0;
}
