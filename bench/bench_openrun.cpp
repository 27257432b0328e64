// "Open..." of a saved run of a full log (50,000 readings) of each kind into the running
// program with the graph window open: the whole command (read, log, table, charts, journal)
// and the file's reading alone; then a recording four logs long, read in bounded memory.
#include "benchsupport.h"

#include "app/runfilecommands.h"
#include "core/csvexport.h"
#include "core/savedrun.h"
#include "core/spreadsheetcsv.h"
#include "core/textreport.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

bool Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char *argv[])
{
    PrepareBenchEnvironment();
    QApplication qapp(argc, argv);
    QLocale::setDefault(QLocale::c());

    SharedState full;
    FillRampLog(full);
    QTemporaryDir dir;
    const QDateTime now(QDate(2026, 12, 13), QTime(21, 0));
    const struct
    {
        const char *kind;
        QString path;
        QByteArray bytes;
    } files[] = {
        {"text report", dir.filePath("run.txt"), TextReportBytes(full, kReportTitle, now)},
        {"CSV export", dir.filePath("run.csv"), CsvBytes(full)},
        {"spreadsheet CSV", dir.filePath("sheet.csv"), SpreadsheetCsv::exportBytes(full)},
    };
    for (const auto &file : files)
        if (!Write(file.path, file.bytes)) {
            std::fprintf(stderr, "bench_openrun: cannot write %s\n", qPrintable(file.path));
            return 1;
        }

    // A recording four logs long, read before the program starts: the last log's worth is
    // kept, the rest only counted.
    const QString night = dir.filePath("night.csv");
    {
        QFile file(night);
        if (!file.open(QIODevice::WriteOnly)) return 1;
        file.write(SpreadsheetCsv::heading());
        for (int k = 0; k < 4; ++k)
            for (int n = 1; n <= full.DataCount; ++n)
                file.write(SpreadsheetCsv::line(full.record(n), qint64(k) * MaxLogSize + n));
    }
    const double rssBefore = PeakRssMb();
    QElapsedTimer timer;
    timer.start();
    const SavedRun long4 = ReadSavedRun(night);
    const double ms = timer.nsecsElapsed() / 1e6;
    PrintLine(QStringLiteral("read a recording of %1 readings (%2 MB): %3 ms, %4 kept, peak RSS "
                             "%5 MB (%6 MB before)")
                  .arg(long4.found)
                  .arg(QFileInfo(night).size() / (1024.0 * 1024.0), 0, 'f', 1)
                  .arg(ms, 0, 'f', 0)
                  .arg(long4.records.size())
                  .arg(PeakRssMb(), 0, 'f', 0)
                  .arg(rssBefore, 0, 'f', 0));

    BenchApp bench;
    if (!bench.start() || !bench.openGraph()) {
        std::fprintf(stderr, "bench_openrun: the program did not start\n");
        return 1;
    }
    RunFileCommands *commands = bench.app->findChild<RunFileCommands *>();
    constexpr int kRuns = 5;
    for (const auto &file : files) {
        std::vector<double> whole, reading;
        for (int run = 0; run < kRuns; ++run) {
            bench.prompts.fileNames << file.path;
            bench.prompts.answers << Prompts::Answer::No; // the log of the run before: given up
            QElapsedTimer timer;
            timer.start();
            commands->openRun();
            // Until what it changed is on the screen.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            whole.push_back(timer.nsecsElapsed() / 1e6);
            if (bench.app->run().state().DataCount != MaxLogSize) {
                std::fprintf(stderr, "bench_openrun: %s opened %d readings\n", file.kind,
                             bench.app->run().state().DataCount);
                return 1;
            }
            timer.restart();
            const SavedRun read = ReadSavedRun(file.path);
            reading.push_back(timer.nsecsElapsed() / 1e6);
            if (!read.refusal.isEmpty()) return 1;
        }
        const SampleStats w = Summarise(whole);
        const SampleStats r = Summarise(reading);
        PrintLine(QStringLiteral("open %1 of %2 readings (%3 MB): %4 ms median, %5 worst of %6 "
                                 "(reading the file alone %7 ms)")
                      .arg(QString::fromLatin1(file.kind))
                      .arg(MaxLogSize)
                      .arg(file.bytes.size() / (1024.0 * 1024.0), 0, 'f', 1)
                      .arg(w.median, 0, 'f', 0)
                      .arg(w.max, 0, 'f', 0)
                      .arg(kRuns)
                      .arg(r.median, 0, 'f', 0));
    }

    return 0;
}
