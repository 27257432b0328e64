// A 1 GiB leftover journal read at start-up (time and peak memory; the question waits on it),
// 1 GiB of random bytes likewise, the cost of handing one frame to the journal on the reader's
// thread at a short and an almost full journal (it must not grow), and how often the journal
// really syncs to disk while readings stream in.
#include "benchsupport.h"

#include "core/journal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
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

// Resident memory now, in MB, and the peak set back to it.
double ResetPeakRssMb()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
    return PeakRssMb();
}

// A leftover of `block` repeated up to 1 GiB, read as the start-up reads it.
void MeasureLeftOver(const QString &what, const QByteArray &block)
{
    QTemporaryDir dir;
    {
        QFile f(dir.filePath(QStringLiteral("journal.txt")));
        if (!f.open(QIODevice::WriteOnly)) return;
        for (qint64 size = 0; size < (qint64(1) << 30); size += block.size())
            f.write(block);
    }
    const double before = ResetPeakRssMb();
    QElapsedTimer clock;
    clock.start();
    DiskWriter writer(DiskWriter::Settings{dir.path(), 1000, 3000, {}});
    Journal journal(dir.path(), writer);
    journal.open();
    const double seconds = clock.nsecsElapsed() / 1e9;
    const qint64 found =
        journal.leftOverJournals().isEmpty() ? 0 : journal.leftOverJournals().first().found;
    PrintLine(QStringLiteral("journal leftover of 1 GiB, %1: %2 s to read, peak memory %3 MB "
                             "(%4 MB before), %5 readings found, %6 offered")
                  .arg(what)
                  .arg(seconds, 0, 'f', 2)
                  .arg(PeakRssMb(), 0, 'f', 0)
                  .arg(before, 0, 'f', 0)
                  .arg(found)
                  .arg(journal.leftOver().size()));
    journal.keepLeftOver();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication qapp(argc, argv);
    {
        QByteArray lines;
        for (int n = 1; n <= MaxLogSize; ++n)
            lines += JournalFiles::LineFor(Sample(n));
        MeasureLeftOver(QStringLiteral("valid lines"), lines);
        QByteArray random(4 << 20, '\0');
        QRandomGenerator(24).fillRange(reinterpret_cast<quint32 *>(random.data()),
                                       random.size() / 4);
        MeasureLeftOver(QStringLiteral("random bytes"), random);
    }

    QTemporaryDir dir;
    DiskWriter writer(DiskWriter::Settings{dir.path(), 1000, 3000, {}});
    Journal journal(dir.path(), writer);
    writer.status().setOnItems([&journal, &writer] {
        QMetaObject::invokeMethod(&journal, [&journal, &writer] {
            for (const DiskWriter::Status &status : writer.status().take())
                journal.apply(status);
        });
    });
    if (!journal.open()) {
        std::fprintf(stderr, "bench_journal: %s\n", qPrintable(journal.problem()));
        return 1;
    }
    quint64 seq = 0;
    const auto frame = [&seq] {
        ArrivedFrame f;
        f.frame = RampFrame(seq);
        f.seq = ++seq;
        f.wall = QDateTime::currentDateTime();
        return f;
    };

    // Frames handed over at 10 and at 49,800 readings, each timed alone; the event loop runs
    // between them as it would between frames.
    const int sizes[] = {10, 49800};
    double medians[2] = {};
    int next = 1;
    for (int k = 0; k < 2; ++k) {
        for (; next < sizes[k]; ++next)
            while (!writer.offer(frame()))
                QCoreApplication::processEvents();
        std::vector<double> samples;
        QElapsedTimer clock;
        for (int i = 0; i < 2000; ++i, ++next) {
            const ArrivedFrame f = frame();
            clock.start();
            writer.offer(f);
            samples.push_back(double(clock.nsecsElapsed()) / 1000.0);
            QCoreApplication::processEvents();
        }
        const SampleStats s = Summarise(samples);
        medians[k] = s.median;
        PrintLine(QStringLiteral("journal frame handed over at %1 readings: %2 us/reading "
                                 "(median of 2000; mean %3, max %4; writes and syncs are on the "
                                 "writer thread)")
                      .arg(sizes[k])
                      .arg(s.median, 0, 'f', 1)
                      .arg(s.mean, 0, 'f', 1)
                      .arg(s.max, 0, 'f', 0));
    }
    PrintLine(QStringLiteral("journal hand-over ratio 49800/10: %1 (medians)")
                  .arg(medians[0] > 0 ? medians[1] / medians[0] : 0.0, 0, 'f', 2));

    // At the line rate, 53 readings a second for three seconds: syncs per second of readings.
    journal.startAfresh(seq + 1, QStringLiteral("℃"));
    WaitUntil([] { return false; }, 300); // the writer's news of the emptying arrives
    const int syncsBefore = journal.syncCount();
    QElapsedTimer elapsed;
    elapsed.start();
    for (int n = 1; n <= 159; ++n) {
        writer.offer(frame());
        WaitUntil([&] { return elapsed.elapsed() >= n * 1000 / 53; }, 1000);
    }
    WaitUntil([] { return false; }, 300); // the writer's news of its last sync arrives
    const int syncs = journal.syncCount() - syncsBefore;
    writer.status().setOnItems({});
    PrintLine(QStringLiteral("journal at 53 readings/s: %1 syncs per 53 readings (%2 over %3 "
                             "readings)")
                  .arg(syncs * 53.0 / 159.0, 0, 'f', 2)
                  .arg(syncs)
                  .arg(159));
    return 0;
}
