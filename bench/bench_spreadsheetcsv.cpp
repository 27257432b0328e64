// The spreadsheet-ready CSV of a full log: writing it, and reading it back into records as an
// opened file would be (median of several runs each).
#include "benchsupport.h"

#include "core/sharedstate.h"
#include "core/spreadsheetcsv.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <utility>
#include <vector>

namespace {

template <typename F> double MedianMs(int runs, F &&run)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    return Summarise(std::move(ms)).median;
}

} // namespace

int main(int argc, char *argv[])
{
    PrepareBenchEnvironment();
    QCoreApplication qapp(argc, argv);
    QLocale::setDefault(QLocale::c());
    SharedState state;
    FillRampLog(state);
    // The live program's clock stamps readings with their offset from UTC, not as local time.
    for (int n = 1; n <= state.DataCount; ++n) {
        QDateTime &t = state.record(n).Arrival;
        t = t.toOffsetFromUtc(t.offsetFromUtc());
    }
    QByteArray bytes;
    const double writeMs = MedianMs(5, [&] { bytes = SpreadsheetCsv::exportBytes(state); });
    qint64 read = 0;
    const double readMs = MedianMs(5, [&] { read = SpreadsheetCsv::read(bytes).records.size(); });
    if (read != state.DataCount) {
        std::fprintf(stderr, "bench_spreadsheetcsv: read %lld of %d\n", read, state.DataCount);
        return 1;
    }
    PrintLine(QStringLiteral("spreadsheet CSV %1 readings: write %2 ms, read back %3 ms, %4 MB")
                  .arg(state.DataCount)
                  .arg(writeMs, 0, 'f', 1)
                  .arg(readMs, 0, 'f', 1)
                  .arg(bytes.size() / (1024.0 * 1024.0), 0, 'f', 2));
    return 0;
}
