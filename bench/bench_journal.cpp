// Cost of journalling one reading at a short and an almost full journal (it must not grow), and
// how often the journal really syncs to disk while readings stream in.
#include "benchsupport.h"

#include "core/journal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

DataRecord Sample(int no)
{
    DataRecord r;
    r.No = no;
    r.Value = no / 10.0;
    r.FuncText = QStringLiteral("TYPE K");
    r.DataText = QStringLiteral("%1/24.8").arg(no / 10.0);
    r.UnitText = QStringLiteral("℃");
    r.TimeText = QStringLiteral("07/03/2026\\14:05:09");
    return r;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication qapp(argc, argv);
    QTemporaryDir dir;
    Journal journal(dir.path());
    if (!journal.open()) {
        std::fprintf(stderr, "bench_journal: %s\n", qPrintable(journal.errorString()));
        return 1;
    }

    // Appends at 10 and at 49,800 readings, each timed alone; the event loop runs between them
    // as it would between frames, so deferred syncs happen where they would.
    const int sizes[] = {10, 49800};
    double medians[2] = {};
    int next = 1;
    for (int k = 0; k < 2; ++k) {
        for (; next < sizes[k]; ++next)
            journal.append(Sample(next));
        std::vector<double> samples;
        QElapsedTimer clock;
        for (int i = 0; i < 2000; ++i, ++next) {
            clock.start();
            journal.append(Sample(next));
            samples.push_back(double(clock.nsecsElapsed()) / 1000.0);
            QCoreApplication::processEvents();
        }
        const SampleStats s = Summarise(samples);
        medians[k] = s.median;
        PrintLine(QStringLiteral("journal append at %1 readings: %2 us/reading (median of 2000; "
                                 "mean %3, max %4, the max includes a sync)")
                      .arg(sizes[k])
                      .arg(s.median, 0, 'f', 1)
                      .arg(s.mean, 0, 'f', 1)
                      .arg(s.max, 0, 'f', 0));
    }
    PrintLine(QStringLiteral("journal append ratio 49800/10: %1 (medians)")
                  .arg(medians[0] > 0 ? medians[1] / medians[0] : 0.0, 0, 'f', 2));

    // At the line rate, 53 readings a second for three seconds: syncs per second of readings.
    journal.startAfresh();
    const int syncsBefore = journal.syncCount();
    QElapsedTimer elapsed;
    elapsed.start();
    for (int n = 1; n <= 159; ++n) {
        journal.append(Sample(n));
        WaitUntil([&] { return elapsed.elapsed() >= n * 1000 / 53; }, 1000);
    }
    const int syncs = journal.syncCount() - syncsBefore;
    PrintLine(QStringLiteral("journal at 53 readings/s: %1 syncs per 53 readings (%2 over %3 "
                             "readings)")
                  .arg(syncs * 53.0 / 159.0, 0, 'f', 2)
                  .arg(syncs)
                  .arg(159));
    return 0;
}
