// The journal of readings: lines that survive any text, damaged files that still give their
// whole readings, start afresh and removal, one journal per running instance, bounded syncs, a
// private folder, leftovers read in bounded memory, and a slow or hanging disk that holds up
// nothing but the writer.
#include "core/journal.h"
#include "core/textreport.h"
#include "recordnumbers.h"
#include "smalldisk.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

DataRecord Record(int no, const QString &data = QStringLiteral("25.3/24.8"))
{
    DataRecord r;
    r.No = no;
    r.Value = 25.3;
    r.FuncText = QStringLiteral("TYPE K");
    r.DataText = data;
    r.UnitText = QStringLiteral("℃");
    r.TimeText = QStringLiteral("07/03/2026\\14:05:09");
    return r;
}

bool SameTexts(const DataRecord &a, const DataRecord &b)
{
    return a.No == b.No && a.Value == b.Value && a.FuncText == b.FuncText &&
           a.DataText == b.DataText && a.UnitText == b.UnitText && a.TimeText == b.TimeText;
}

QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Resident memory now and at its peak since the peak was last reset, in kB.
qint64 StatusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').at(0).toLongLong();
    return -1;
}
bool ResetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

class JournalTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lineRoundTrip_data();
    void lineRoundTrip();
    void damagedBytesGiveWholeLines_data();
    void damagedBytesGiveWholeLines();
    void readingsOutliveTheInstance();
    void startAfreshAndRemove();
    void twoInstancesNeverShareAFile();
    void syncsAtMostOnceASecond();
    void folderThatCannotBeMade();
    void privateFolder();
    void bigLeftOverInBoundedMemory();
    void leftOverOddities_data();
    void leftOverOddities();
    void slowDiskLosesNothing();
    void hangingDiskHoldsUpNothing();
    void lastTryAtTheEnd();
};

void JournalTest::lineRoundTrip_data()
{
    QTest::addColumn<QString>("func");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("value");

    QTest::newRow("usual") << "TYPE K"
                           << "25.3/24.8"
                           << "℃" << 25.3;
    QTest::newRow("no type, overload") << ""
                                       << "OL/24.8"
                                       << "UNIT" << 6553.5;
    QTest::newRow("fahrenheit negative") << "TYPE N"
                                         << "-12.5/0"
                                         << "℉" << -12.5;
    QTest::newRow("separators inside texts") << "a\tb"
                                             << "x\ny\r\nz"
                                             << "50%" << 0.1;
    QTest::newRow("escape look-alikes") << "%09"
                                        << "%%0A%"
                                        << "%zz" << 1e300;
}

void JournalTest::lineRoundTrip()
{
    QFETCH(QString, func);
    QFETCH(QString, data);
    QFETCH(QString, unit);
    QFETCH(double, value);
    DataRecord r = Record(49999, data);
    r.FuncText = func;
    r.UnitText = unit;
    r.Value = value;

    const QByteArray line = Journal::LineFor(r);
    QCOMPARE(line.count('\n'), 1);
    QVERIFY(line.endsWith('\n'));
    const auto back = Journal::RecordFromLine(QByteArrayView(line).chopped(1));
    QVERIFY(back);
    QVERIFY(SameTexts(*back, r));
}

void JournalTest::damagedBytesGiveWholeLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<int>>("numbers");

    const QByteArray one = Journal::LineFor(Record(1));
    const QByteArray two = Journal::LineFor(Record(2));
    const QByteArray three = Journal::LineFor(Record(3));

    QTest::newRow("empty") << QByteArray() << QList<int>{};
    QTest::newRow("whole") << one + two + three << QList<int>{1, 2, 3};
    QTest::newRow("cut mid-line") << one + two + three.left(20) << QList<int>{1, 2};
    QTest::newRow("cut before the line end") << one + three.chopped(1) << QList<int>{1};
    QTest::newRow("zeros after a power cut")
        << one + two + QByteArray(4096, '\0') << QList<int>{1, 2};
    QTest::newRow("zeros inside a line")
        << one + QByteArray(two).replace("TYPE", QByteArray("TY\0E", 4)) + three
        << QList<int>{1, 3};
    QTest::newRow("foreign text") << QByteArray("hello\nV1\tx\n") + two << QList<int>{2};
    QTest::newRow("random bytes between")
        << one + QByteArray::fromHex("ff00fe13a1\n0d0a") + "\n" + three << QList<int>{1, 3};
    QTest::newRow("bad utf-8") << QByteArray(one).replace("TYPE K", "TYPE \xff") + two
                               << QList<int>{2};
    QTest::newRow("number out of range")
        << QByteArray(one).replace("V1\t1\t", "V1\t0\t") +
               QByteArray(two).replace("V1\t2\t", "V1\t50001\t") + three
        << QList<int>{3};
    QTest::newRow("one field short")
        << QByteArray(one).replace("\tTYPE K", "") + two << QList<int>{2};
    QTest::newRow("broken escape")
        << QByteArray(one).replace("TYPE K", "TYPE %4") + two << QList<int>{2};
    QTest::newRow("line ends CR LF")
        << QByteArray(one).replace("\n", "\r\n") + two << QList<int>{2};
}

void JournalTest::damagedBytesGiveWholeLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<int>, numbers);

    const QList<DataRecord> records = Journal::RecordsFrom(bytes);
    QList<int> got;
    for (const DataRecord &r : records)
        got.append(r.No);
    QCOMPARE(got, numbers);
    for (const DataRecord &r : records)
        QVERIFY(SameTexts(r, Record(r.No)));

    // Opening such a file never fails and yields the same lines.
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("journal.txt")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    Journal journal(dir.path());
    QVERIFY(journal.open());
    QCOMPARE(journal.leftOver().size(), numbers.size());
}

void JournalTest::readingsOutliveTheInstance()
{
    QTemporaryDir dir;
    {
        Journal journal(dir.path());
        QVERIFY(journal.open());
        QVERIFY(journal.leftOver().isEmpty());
        for (int n = 1; n <= 3; ++n)
            QVERIFY(journal.append(Record(n)));
        // Written at once, off this thread: another reader sees them while the journal is open.
        QTRY_COMPARE(Journal::RecordsFrom(FileBytes(journal.filePath())).size(), 3);
    }
    Journal next(dir.path());
    QVERIFY(next.open());
    QCOMPARE(next.leftOver().size(), 3);
    for (int n = 1; n <= 3; ++n)
        QVERIFY(SameTexts(next.leftOver().at(n - 1), Record(n)));

    // A report of what was left matches the report of the same readings in a log.
    SharedState state;
    for (int n = 1; n <= 3; ++n)
        *state.appendRecord() = Record(n);
    const QDateTime now(QDate(2026, 3, 7), QTime(14, 5, 9));
    QCOMPARE(TextReportBytes(next.leftOver(), kReportTitle, now, QLocale::c()),
             TextReportBytes(state, kReportTitle, now, QLocale::c()));
}

void JournalTest::startAfreshAndRemove()
{
    QTemporaryDir dir;
    QString path;
    {
        Journal journal(dir.path());
        QVERIFY(journal.open());
        path = journal.filePath();
        journal.startAfresh(); // a new, empty file: nothing to make durable
        journal.append(Record(1));
        journal.append(Record(2));
        QTRY_COMPARE(journal.syncCount(), 1);
        journal.startAfresh(); // waits until the emptying itself reached the disk
        QVERIFY(FileBytes(path).isEmpty());
        QTRY_COMPARE(journal.syncCount(), 2);
        journal.append(Record(1, QStringLiteral("1/1")));
    }
    {
        Journal journal(dir.path());
        QVERIFY(journal.open());
        QCOMPARE(journal.leftOver().size(), 1);
        QCOMPARE(journal.leftOver().at(0).DataText, QStringLiteral("1/1"));
        QCOMPARE(journal.leftOverJournals().at(0).path, path);
        // The leftover is held, so this run journals beside it.
        QVERIFY(journal.filePath() != path);
        journal.discardLeftOver();
        QVERIFY(!QFile::exists(path));
        const QString own = journal.filePath();
        journal.append(Record(1));
        journal.remove();
        QVERIFY(!QFile::exists(own));
        QVERIFY(!journal.append(Record(2))); // closed: nothing comes back
    }
    Journal fresh(dir.path());
    QVERIFY(fresh.open());
    QVERIFY(fresh.leftOver().isEmpty());
    QCOMPARE(fresh.filePath(), path);
}

void JournalTest::twoInstancesNeverShareAFile()
{
    QTemporaryDir dir;
    auto first = std::make_unique<Journal>(dir.path());
    auto second = std::make_unique<Journal>(dir.path());
    QVERIFY(first->open());
    QVERIFY(second->open());
    QVERIFY(first->filePath() != second->filePath());
    first->append(Record(1, QStringLiteral("first")));
    second->append(Record(1, QStringLiteral("second")));
    second->append(Record(2, QStringLiteral("second")));

    // The first ends without saving; the next start finds its reading, while the running
    // second keeps its own.
    first.reset();
    auto third = std::make_unique<Journal>(dir.path());
    QVERIFY(third->open());
    QCOMPARE(third->leftOver().size(), 1);
    QCOMPARE(third->leftOver().at(0).DataText, QStringLiteral("first"));
    QTRY_COMPARE(Journal::RecordsFrom(FileBytes(second->filePath())).size(), 2);
    third->discardLeftOver();

    // Both end, the second without saving: a lone start later finds the second's readings.
    const QString secondPath = second->filePath();
    second.reset();
    third.reset();
    Journal fourth(dir.path());
    QVERIFY(fourth.open());
    QCOMPARE(fourth.leftOverJournals().size(), 1);
    QCOMPARE(fourth.leftOverJournals().at(0).path, secondPath);
    QCOMPARE(fourth.leftOver().size(), 2);
}

void JournalTest::syncsAtMostOnceASecond()
{
    QTemporaryDir dir;
    Journal journal(dir.path());
    QVERIFY(journal.open());
    QElapsedTimer elapsed;
    elapsed.start();
    for (int n = 1; n <= 2000; ++n) {
        journal.append(Record(n));
        if (n % 100 == 0) QTest::qWait(20);
    }
    QTRY_COMPARE_WITH_TIMEOUT(Journal::RecordsFrom(FileBytes(journal.filePath())).size(), 2000,
                              20000);
    QTRY_VERIFY(journal.syncCount() >= 1); // the first reading after a quiet second at once
    const int syncs = journal.syncCount();
    QVERIFY2(syncs <= elapsed.elapsed() / Journal::kSyncIntervalMs + 2,
             qPrintable(QStringLiteral("%1 syncs for 2000 readings").arg(syncs)));
    // A reading soon after a sync reaches the disk a little later, with no reading to prompt it.
    const int afterBurst = journal.syncCount();
    journal.append(Record(2001));
    QTRY_VERIFY_WITH_TIMEOUT(journal.syncCount() > afterBurst, 10000);
}

void JournalTest::folderThatCannotBeMade()
{
    // A device under the journal's name is passed over, not read for ever, and said so.
    QTemporaryDir odd;
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), odd.filePath(QStringLiteral("journal.txt"))));
    Journal besideDevice(odd.path());
    QVERIFY(besideDevice.open());
    QVERIFY(besideDevice.filePath().endsWith(QStringLiteral("journal-2.txt")));
    QVERIFY(besideDevice.leftOver().isEmpty());
    QVERIFY2(besideDevice.problem().contains(QStringLiteral("symbolic link")),
             qPrintable(besideDevice.problem()));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plain"));
    QVERIFY(WriteFile(file, QByteArray()));
    Journal journal(file + QStringLiteral("/sub"));
    QVERIFY(!journal.open());
    QVERIFY(!journal.problem().isEmpty());
    QVERIFY(journal.filePath().isEmpty());
    journal.append(Record(1)); // kept for when it can be written
    journal.startAfresh();
    journal.remove();
    QVERIFY(!journal.append(Record(2)));
}

void JournalTest::privateFolder()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("a/b/vantrel"));
    {
        Journal journal(folder);
        QVERIFY(journal.open());
    }
    struct stat st
    {
    };
    QCOMPARE(::stat(QFile::encodeName(folder).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0700u);
    QCOMPARE(::stat(QFile::encodeName(dir.filePath(QStringLiteral("a"))).constData(), &st), 0);
    QCOMPARE(st.st_mode & 077, 0u); // made private too, as the XDG rules ask

    // One an earlier version made open to others is made private.
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
    {
        Journal journal(folder);
        QVERIFY(journal.open());
    }
    QCOMPARE(::stat(QFile::encodeName(folder).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0700u);

    // A link in the folder's place is left alone: a fresh folder beside it, with a warning.
    QTemporaryDir elsewhere;
    const QString linked = dir.filePath(QStringLiteral("linked"));
    QVERIFY(QFile::link(elsewhere.path(), linked));
    Journal journal(linked);
    QVERIFY(journal.open());
    journal.append(Record(1));
    journal.sync();
    QCOMPARE(QFileInfo(journal.filePath()).absolutePath(), linked + QStringLiteral("-2"));
    QVERIFY2(journal.problem().contains(QStringLiteral("symbolic link")),
             qPrintable(journal.problem()));
    QVERIFY(QDir(elsewhere.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

void JournalTest::bigLeftOverInBoundedMemory()
{
    // 2.4 million readings (about 190 MB): read whole it took several times its size.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("journal.txt"));
    constexpr int kLines = 48 * MaxLogSize;
    {
        QByteArray block;
        for (int n = 1; n <= MaxLogSize; ++n)
            block += Journal::LineFor(Record(n, QStringLiteral("%1/24.8").arg(n)));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        for (int i = 0; i < kLines / MaxLogSize; ++i)
            QCOMPARE(f.write(block), block.size());
        f.write("V1\t7\tcut"); // the crash's last line
    }
    const bool measured = ResetPeakMemory();
    const qint64 before = StatusKb("VmRSS:");
    Journal journal(dir.path());
    journal.open();
    const qint64 peakGrowthKb = StatusKb("VmHWM:") - before;
    QCOMPARE(journal.leftOverJournals().size(), 1);
    QCOMPARE(journal.leftOverJournals().at(0).found, qint64(kLines));
    QCOMPARE(journal.leftOverJournals().at(0).offered, qsizetype(MaxLogSize));
    QCOMPARE(journal.leftOverJournals().at(0).gapBefore, 0);
    QCOMPARE(journal.leftOver().size(), MaxLogSize);
    QCOMPARE(Numbers(journal.leftOver()), Range(1, MaxLogSize));
    QVERIFY(SameTexts(journal.leftOver().last(),
                      Record(MaxLogSize, QStringLiteral("%1/24.8").arg(MaxLogSize))));
    // A log's worth of records is about 15 MB; the file is never held.
    if (!measured) QSKIP("the peak memory cannot be reset here");
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    QSKIP("a sanitizer's shadow memory makes the figure meaningless");
#endif
    QVERIFY2(peakGrowthKb < 64 * 1024,
             qPrintable(QStringLiteral("peak grew by %1 kB").arg(peakGrowthKb)));
}

void JournalTest::leftOverOddities_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<int>("gapAfter");
    QTest::addColumn<int>("gapBefore");

    QByteArray gap;
    for (int n : Range(1, 76) + Range(302, 400))
        gap += Journal::LineFor(Record(n));
    QTest::newRow("disk full mid-run") << gap << Range(1, 76) + Range(302, 400) << 76 << 302;
    QTest::newRow("start lost") << Journal::LineFor(Record(5)) + Journal::LineFor(Record(6))
                                << QList<int>{5, 6} << 0 << 5;
    QByteArray random(8 << 20, '\0');
    QRandomGenerator generator(21);
    generator.fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
    QTest::newRow("random bytes") << random << QList<int>{} << 0 << 0;
    QTest::newRow("one endless line, then a reading")
        << QByteArray(3 << 20, 'x') + "\n" + Journal::LineFor(Record(1)) << QList<int>{1} << 0 << 0;
    QTest::newRow("a reading glued to an endless line")
        << QByteArray(5000, 'x') + Journal::LineFor(Record(1)) + Journal::LineFor(Record(2))
        << QList<int>{2} << 0 << 2;
}

void JournalTest::leftOverOddities()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<int>, numbers);
    QFETCH(int, gapAfter);
    QFETCH(int, gapBefore);
    QTemporaryDir dir;
    QVERIFY(WriteFile(dir.filePath(QStringLiteral("journal.txt")), bytes));
    Journal journal(dir.path());
    QVERIFY(journal.open());
    QCOMPARE(Numbers(journal.leftOver()), numbers);
    if (numbers.isEmpty()) {
        // Nothing to offer: the file is this run's journal again.
        QVERIFY(journal.leftOverJournals().isEmpty());
        QCOMPARE(journal.filePath(), dir.filePath(QStringLiteral("journal.txt")));
        QVERIFY(FileBytes(journal.filePath()).isEmpty());
        return;
    }
    QCOMPARE(journal.leftOverJournals().at(0).gapAfter, gapAfter);
    QCOMPARE(journal.leftOverJournals().at(0).gapBefore, gapBefore);
}

void JournalTest::slowDiskLosesNothing()
{
    // Every sync takes 400 ms; readings come at about 50 a second meanwhile.
    QTemporaryDir dir;
    QString path;
    int syncs = 0;
    {
        Journal::Options options;
        options.beforeSync = [] { std::this_thread::sleep_for(std::chrono::milliseconds(400)); };
        Journal journal(dir.path(), options);
        QVERIFY(journal.open());
        path = journal.filePath();
        for (int n = 1; n <= 150; ++n) {
            journal.append(Record(n, QStringLiteral("%1/0").arg(n)));
            QTest::qWait(20);
        }
        syncs = journal.syncCount();
    } // the end of the run waits for the last of them
    const QList<DataRecord> written = Journal::RecordsFrom(FileBytes(path));
    QCOMPARE(Numbers(written), Range(1, 150));
    for (const DataRecord &r : written)
        QCOMPARE(r.DataText, QStringLiteral("%1/0").arg(r.No));
    QVERIFY(syncs >= 1);
}

void JournalTest::hangingDiskHoldsUpNothing()
{
    // The disk hangs in a sync until the test lets it go.
    QTemporaryDir dir;
    auto release = std::make_shared<QSemaphore>();
    auto entered = std::make_shared<QSemaphore>();
    Journal::Options options;
    options.beforeSync = [release, entered] {
        entered->release();
        release->acquire();
    };
    auto journal = std::make_unique<Journal>(dir.path(), options);
    QVERIFY(journal->open());
    const QString path = journal->filePath();
    QSignalSpy told(journal.get(), &Journal::problemChanged);
    journal->append(Record(1));
    QVERIFY(entered->tryAcquire(1, 20000)); // the writer is stuck in its first sync
    // Many more readings than the journal may fall behind: every append returns at once (if
    // one waited for the disk, this would never end and the test would time out).
    const int count = Journal::kFarBehind + 500;
    for (int n = 2; n <= count; ++n)
        QVERIFY(journal->append(Record(n)));
    QVERIFY(journal->problem().contains(QStringLiteral("behind")));
    QCOMPARE(told.size(), 1); // said once
    release->release(1000000);
    QTRY_VERIFY_WITH_TIMEOUT(journal->problem().isEmpty(), 20000);
    journal.reset();
    QCOMPARE(Numbers(Journal::RecordsFrom(FileBytes(path))), Range(1, count));
}

void JournalTest::lastTryAtTheEnd()
{
    SmallDisk disk;
    if (!disk.mounted) QSKIP("mounting a small tmpfs needs root here");
    Journal::Options options;
    options.retryIntervalMs = 600000;
    QString path;
    {
        Journal journal(disk.filePath(QStringLiteral("vantrel")), options);
        QVERIFY(journal.open());
        path = journal.filePath();
        QVERIFY(disk.fill(0));
        for (int n = 1; n <= 300; ++n)
            journal.append(Record(n));
        QTRY_VERIFY2(journal.problem().contains(QStringLiteral("No space left")),
                     qPrintable(journal.problem()));
        QVERIFY(disk.unfill());
    } // no try is due for ten minutes, but the end of the run makes one
    QCOMPARE(Numbers(Journal::RecordsFrom(FileBytes(path))), Range(1, 300));
}

QTEST_GUILESS_MAIN(JournalTest)
#include "tst_journal.moc"
