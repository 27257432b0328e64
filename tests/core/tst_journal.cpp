// The journal of readings: lines that survive any text, damaged files that still give their
// whole readings, frames numbered and shown as the log took them, start afresh, a full log's
// refused frames and removal, one journal per running instance, bounded syncs, a private folder,
// leftovers read in bounded memory, and a slow or hanging disk that holds up nothing but the
// writer.
#include "core/journal.h"
#include "core/receivecycle.h"
#include "core/textreport.h"
#include "recordnumbers.h"
#include "smalldisk.h"
#include "testdata.h"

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

const QDateTime kArrival(QDate(2026, 3, 7), QTime(14, 5, 9));
constexpr int kSyncMs = 1000; // as the program syncs

// The frame the meter sends for reading n of a test: its main reading shows n.
ArrivedFrame FrameNumbered(quint64 seq, int n, int unitCode = 1)
{
    ArrivedFrame f;
    f.frame = Frame(Reading(n, 24.8, 1, unitCode));
    f.seq = seq;
    f.wall = kArrival.addMSecs(n);
    return f;
}

// The record the log makes of that frame, numbered `no`.
DataRecord Logged(int no, int n, const QString &shownUnit = QStringLiteral("℃"))
{
    DataRecord r;
    FillRecord(r, DecodeFrame(FrameNumbered(0, n).frame), shownUnit, kArrival.addMSecs(n),
               QLocale());
    r.No = no;
    return r;
}

// A journal as the run's owner keeps one: its disk writer, fed each frame as the link's reader
// feeds it, and the writer's news applied on this thread.
struct Rig
{
    explicit Rig(const QString &folder, std::function<void()> beforeSync = {},
                 int retryIntervalMs = 3000)
        : writer({folder, kSyncMs, retryIntervalMs, std::move(beforeSync)}),
          journal(folder, writer, {}, retryIntervalMs)
    {
        writer.status().setOnItems([this] {
            QMetaObject::invokeMethod(
                &journal, [this] { news(); }, Qt::QueuedConnection);
        });
    }
    ~Rig() { writer.status().setOnItems({}); }

    bool open() { return journal.open(); }
    // Reading n arrives: its frame goes to the writer as the reader hands it on. Its place in
    // the line's order.
    quint64 append(int n, int unitCode = 1)
    {
        const ArrivedFrame frame = FrameNumbered(++seq, n, unitCode);
        while (!writer.offer(frame))
            QTest::qWait(5);
        return seq;
    }
    void news()
    {
        for (const DiskWriter::Status &status : writer.status().take())
            journal.apply(status);
    }

    DiskWriter writer;
    Journal journal;
    quint64 seq = 0;
};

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
    void damagedFrameLinesGiveNothing();
    void readingsOutliveTheInstance();
    void framesFollowTheLogsBeginnings();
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

    const QByteArray line = JournalFiles::LineFor(r);
    QCOMPARE(line.count('\n'), 1);
    QVERIFY(line.endsWith('\n'));
    const auto back = JournalFiles::RecordFromLine(QByteArrayView(line).chopped(1));
    QVERIFY(back);
    QVERIFY(SameTexts(*back, r));
}

void JournalTest::damagedBytesGiveWholeLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<int>>("numbers");

    const QByteArray one = JournalFiles::LineFor(Record(1));
    const QByteArray two = JournalFiles::LineFor(Record(2));
    const QByteArray three = JournalFiles::LineFor(Record(3));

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

    const QList<DataRecord> records = JournalFiles::RecordsFrom(bytes);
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
    Rig rig(dir.path());
    QVERIFY(rig.open());
    QCOMPARE(rig.journal.leftOver().size(), numbers.size());
}

void JournalTest::damagedFrameLinesGiveNothing()
{
    const QByteArray good = JournalFiles::FrameLineFor(FrameNumbered(1, 7));
    QByteArray badHex = good;
    badHex[good.size() - 3] = 'g';
    QByteArray shortHex = good;
    shortHex.remove(good.size() - 3, 2);
    const QByteArray bytes = JournalFiles::LineFor(Record(1)) + good + badHex + shortHex +
                             good.left(20) + "\n" + "F1\tx\t1\t0\t" + good.right(37) +
                             JournalFiles::UnitLineFor(QStringLiteral("K")) +
                             JournalFiles::FrameLineFor(FrameNumbered(2, 8, 0));
    const QList<DataRecord> records = JournalFiles::RecordsFrom(bytes);
    QCOMPARE(Numbers(records), (QList<int>{1, 2, 3}));
    QCOMPARE(records.at(1).DataText, Logged(2, 7).DataText);
    QCOMPARE(records.at(1).UnitText, QStringLiteral("℃")); // the frame's own
    QCOMPARE(records.at(2).UnitText, QStringLiteral("K")); // none of its own: the kept one
}

void JournalTest::readingsOutliveTheInstance()
{
    QTemporaryDir dir;
    {
        Rig rig(dir.path());
        QVERIFY(rig.open());
        QVERIFY(rig.journal.leftOver().isEmpty());
        for (int n = 1; n <= 3; ++n)
            rig.append(n);
        // Written at once, off this thread: another reader sees them while the journal is open.
        QTRY_COMPARE(JournalFiles::RecordsFrom(FileBytes(rig.journal.filePath())).size(), 3);
    }
    Rig next(dir.path());
    QVERIFY(next.open());
    QCOMPARE(next.journal.leftOver().size(), 3);
    SharedState state;
    for (int n = 1; n <= 3; ++n) {
        QVERIFY(SameTexts(next.journal.leftOver().at(n - 1), Logged(n, n)));
        // What was left is what the log made of the same frames, arrival time included.
        QVERIFY(ReceiveFrame(state, FrameNumbered(0, n).frame, kArrival.addMSecs(n)));
        QCOMPARE(next.journal.leftOver().at(n - 1).Arrival, state.record(n).Arrival);
    }
    // A report of what was left matches the report of the same readings in a log.
    QCOMPARE(TextReportBytes(next.journal.leftOver(), kReportTitle, kArrival, QLocale::c()),
             TextReportBytes(state, kReportTitle, kArrival, QLocale::c()));
}

void JournalTest::framesFollowTheLogsBeginnings()
{
    QTemporaryDir dir;
    QString path;
    const auto inFile = [&path] { return JournalFiles::RecordsFrom(FileBytes(path)); };
    {
        Rig rig(dir.path());
        QVERIFY(rig.open());
        path = rig.journal.filePath();
        quint64 third = 0;
        for (int n = 1; n <= 4; ++n) {
            const quint64 seq = rig.append(n);
            if (n == 3) third = seq;
        }
        // "new" while the third and fourth frames are still on their way to the log: they
        // belong to the log that begins.
        rig.journal.startAfresh(third, QStringLiteral("℉"));
        QCOMPARE(Numbers(inFile()), (QList<int>{1, 2}));
        QCOMPARE(inFile().at(0).DataText, Logged(1, 3).DataText);
        // A frame without a unit of its own shows the one the display kept, which a new
        // beginning carries over.
        rig.journal.startAfresh(rig.seq + 1, QStringLiteral("℉"));
        rig.append(5, 0);
        rig.journal.sync();
        QCOMPARE(Numbers(inFile()), (QList<int>{1}));
        QCOMPARE(inFile().at(0).UnitText, QStringLiteral("℉"));

        // A full log refused a frame: it goes from the journal, and the one after it stays.
        const quint64 refused = rig.append(6);
        rig.append(7);
        rig.journal.pass(refused);
        rig.journal.sync();
        QCOMPARE(Numbers(inFile()), (QList<int>{1, 2}));
        QCOMPARE(inFile().at(1).DataText, Logged(2, 7).DataText);

        // An opened run: its readings, then the frames that came after it was taken in; a frame
        // that came before goes with the log it belonged to.
        rig.append(8);
        const QList<DataRecord> opened{Record(1, QStringLiteral("1/1")),
                                       Record(2, QStringLiteral("2/2"))};
        rig.journal.replace(opened, rig.seq + 1);
        rig.append(9);
        rig.journal.sync();
        QCOMPARE(Numbers(inFile()), (QList<int>{1, 2, 3}));
        QCOMPARE(inFile().at(1).DataText, QStringLiteral("2/2"));
        QCOMPARE(inFile().at(2).DataText, Logged(3, 9).DataText);
    }
    // The next start offers the same.
    Rig next(dir.path());
    QVERIFY(next.open());
    QCOMPARE(Numbers(next.journal.leftOver()), (QList<int>{1, 2, 3}));
    QCOMPARE(next.journal.leftOver().at(2).DataText, Logged(3, 9).DataText);
}

void JournalTest::startAfreshAndRemove()
{
    QTemporaryDir dir;
    QString path;
    {
        Rig rig(dir.path());
        QVERIFY(rig.open());
        path = rig.journal.filePath();
        rig.journal.startAfresh(1, kInitialUnitText); // nothing in the file to make durable
        rig.append(1);
        rig.append(2);
        QTRY_COMPARE(rig.journal.syncCount(), 1);
        rig.journal.startAfresh(3, kInitialUnitText); // waits for the emptying on the disk
        QVERIFY(JournalFiles::RecordsFrom(FileBytes(path)).isEmpty());
        QTRY_COMPARE(rig.journal.syncCount(), 2);
        rig.append(101);
    }
    {
        Rig rig(dir.path());
        QVERIFY(rig.open());
        QCOMPARE(rig.journal.leftOver().size(), 1);
        QCOMPARE(rig.journal.leftOver().at(0).DataText, Logged(1, 101).DataText);
        QCOMPARE(rig.journal.leftOverJournals().at(0).path, path);
        // The leftover is held, so this run journals beside it.
        QVERIFY(rig.journal.filePath() != path);
        rig.journal.discardLeftOver();
        QVERIFY(!QFile::exists(path));
        const QString own = rig.journal.filePath();
        rig.append(1);
        rig.journal.remove();
        QVERIFY(!QFile::exists(own));
        QVERIFY(!rig.journal.isOpen()); // closed: nothing comes back
        rig.append(2);
        QTest::qWait(50);
        QVERIFY(!QFile::exists(own));
    }
    Rig fresh(dir.path());
    QVERIFY(fresh.open());
    QVERIFY(fresh.journal.leftOver().isEmpty());
    QCOMPARE(fresh.journal.filePath(), path);
}

void JournalTest::twoInstancesNeverShareAFile()
{
    QTemporaryDir dir;
    auto first = std::make_unique<Rig>(dir.path());
    auto second = std::make_unique<Rig>(dir.path());
    QVERIFY(first->open());
    QVERIFY(second->open());
    QVERIFY(first->journal.filePath() != second->journal.filePath());
    first->append(1);
    second->append(21);
    second->append(22);

    // The first ends without saving; the next start finds its reading, while the running
    // second keeps its own.
    first.reset();
    auto third = std::make_unique<Rig>(dir.path());
    QVERIFY(third->open());
    QCOMPARE(third->journal.leftOver().size(), 1);
    QCOMPARE(third->journal.leftOver().at(0).DataText, Logged(1, 1).DataText);
    QTRY_COMPARE(JournalFiles::RecordsFrom(FileBytes(second->journal.filePath())).size(), 2);
    third->journal.discardLeftOver();

    // Both end, the second without saving: a lone start later finds the second's readings.
    const QString secondPath = second->journal.filePath();
    second.reset();
    third.reset();
    Rig fourth(dir.path());
    QVERIFY(fourth.open());
    QCOMPARE(fourth.journal.leftOverJournals().size(), 1);
    QCOMPARE(fourth.journal.leftOverJournals().at(0).path, secondPath);
    QCOMPARE(fourth.journal.leftOver().size(), 2);
}

void JournalTest::syncsAtMostOnceASecond()
{
    QTemporaryDir dir;
    Rig rig(dir.path());
    Journal &journal = rig.journal;
    QVERIFY(rig.open());
    QElapsedTimer elapsed;
    elapsed.start();
    for (int n = 1; n <= 2000; ++n) {
        rig.append(n);
        if (n % 100 == 0) QTest::qWait(20);
    }
    QTRY_COMPARE_WITH_TIMEOUT(JournalFiles::RecordsFrom(FileBytes(journal.filePath())).size(), 2000,
                              20000);
    QTRY_VERIFY(journal.syncCount() >= 1); // the first reading after a quiet second at once
    const int syncs = journal.syncCount();
    QVERIFY2(syncs <= elapsed.elapsed() / kSyncMs + 2,
             qPrintable(QStringLiteral("%1 syncs for 2000 readings").arg(syncs)));
    // A reading soon after a sync reaches the disk a little later, with no reading to prompt it.
    const int afterBurst = journal.syncCount();
    rig.append(2001);
    QTRY_VERIFY_WITH_TIMEOUT(journal.syncCount() > afterBurst, 10000);
}

void JournalTest::folderThatCannotBeMade()
{
    // A device under the journal's name is passed over, not read for ever, and said so.
    QTemporaryDir odd;
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), odd.filePath(QStringLiteral("journal.txt"))));
    Rig besideDevice(odd.path());
    QVERIFY(besideDevice.open());
    QVERIFY(besideDevice.journal.filePath().endsWith(QStringLiteral("journal-2.txt")));
    QVERIFY(besideDevice.journal.leftOver().isEmpty());
    QVERIFY2(besideDevice.journal.problem().contains(QStringLiteral("symbolic link")),
             qPrintable(besideDevice.journal.problem()));

    // A plain file where a folder should be: said as such, never with an empty kind.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plain"));
    QVERIFY(WriteFile(file, QByteArray()));
    Rig inFile(file + QStringLiteral("/sub"));
    QVERIFY(!inFile.open());
    QVERIFY(!inFile.journal.problem().isEmpty());
    QVERIFY(inFile.journal.filePath().isEmpty());
    inFile.append(1); // kept for when it can be written
    inFile.journal.startAfresh(2, kInitialUnitText);
    inFile.journal.remove();
    QVERIFY(!inFile.journal.isOpen());
    Rig onFile(file);
    onFile.open();
    QVERIFY2(onFile.journal.problem().contains(QStringLiteral("is a file,")),
             qPrintable(onFile.journal.problem()));
}

void JournalTest::privateFolder()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("a/b/vantrel"));
    {
        Rig rig(folder);
        QVERIFY(rig.open());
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
        Rig rig(folder);
        QVERIFY(rig.open());
    }
    QCOMPARE(::stat(QFile::encodeName(folder).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0700u);

    // A link in the folder's place is left alone: a fresh folder beside it, with a warning.
    QTemporaryDir elsewhere;
    const QString linked = dir.filePath(QStringLiteral("linked"));
    QVERIFY(QFile::link(elsewhere.path(), linked));
    Rig rig(linked);
    QVERIFY(rig.open());
    rig.append(1);
    rig.journal.sync();
    QCOMPARE(QFileInfo(rig.journal.filePath()).absolutePath(), linked + QStringLiteral("-2"));
    QVERIFY2(rig.journal.problem().contains(QStringLiteral("symbolic link")),
             qPrintable(rig.journal.problem()));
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
            block += JournalFiles::LineFor(Record(n, QStringLiteral("%1/24.8").arg(n)));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        for (int i = 0; i < kLines / MaxLogSize; ++i)
            QCOMPARE(f.write(block), block.size());
        f.write("V1\t7\tcut"); // the crash's last line
    }
    const bool measured = ResetPeakMemory();
    const qint64 before = StatusKb("VmRSS:");
    Rig rig(dir.path());
    rig.open();
    const Journal &journal = rig.journal;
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
        gap += JournalFiles::LineFor(Record(n));
    QTest::newRow("disk full mid-run") << gap << Range(1, 76) + Range(302, 400) << 76 << 302;
    QTest::newRow("start lost") << JournalFiles::LineFor(Record(5)) +
                                       JournalFiles::LineFor(Record(6))
                                << QList<int>{5, 6} << 0 << 5;
    QByteArray random(8 << 20, '\0');
    QRandomGenerator generator(21);
    generator.fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
    QTest::newRow("random bytes") << random << QList<int>{} << 0 << 0;
    QTest::newRow("one endless line, then a reading")
        << QByteArray(3 << 20, 'x') + "\n" + JournalFiles::LineFor(Record(1)) << QList<int>{1} << 0
        << 0;
    QTest::newRow("a reading glued to an endless line")
        << QByteArray(5000, 'x') + JournalFiles::LineFor(Record(1)) +
               JournalFiles::LineFor(Record(2))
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
    Rig rig(dir.path());
    QVERIFY(rig.open());
    const Journal &journal = rig.journal;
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
        Rig rig(dir.path(), [] { std::this_thread::sleep_for(std::chrono::milliseconds(400)); });
        QVERIFY(rig.open());
        path = rig.journal.filePath();
        for (int n = 1; n <= 150; ++n) {
            rig.append(n);
            QTest::qWait(20);
        }
        syncs = rig.journal.syncCount();
    } // the end of the run waits for the last of them
    const QList<DataRecord> written = JournalFiles::RecordsFrom(FileBytes(path));
    QCOMPARE(Numbers(written), Range(1, 150));
    for (const DataRecord &r : written)
        QCOMPARE(r.DataText, Logged(r.No, r.No).DataText);
    QVERIFY(syncs >= 1);
}

void JournalTest::hangingDiskHoldsUpNothing()
{
    // The disk hangs in a sync until the test lets it go.
    QTemporaryDir dir;
    auto release = std::make_shared<QSemaphore>();
    auto entered = std::make_shared<QSemaphore>();
    auto rig = std::make_unique<Rig>(dir.path(), [release, entered] {
        entered->release();
        release->acquire();
    });
    QVERIFY(rig->open());
    const QString path = rig->journal.filePath();
    QSignalSpy told(&rig->journal, &Journal::problemChanged);
    rig->append(1);
    QVERIFY(entered->tryAcquire(1, 20000)); // the writer is stuck in its first sync
    // Many more readings than the journal may fall behind: every frame is taken at once (if
    // one waited for the disk, this would never end and the test would time out).
    const int count = Journal::kFarBehind + 500;
    for (int n = 2; n <= count; ++n)
        QVERIFY(rig->writer.offer(FrameNumbered(++rig->seq, n)));
    // The run's owner looks at the writer's backlog with each reading.
    rig->journal.noteBacklog(rig->writer.backlog());
    QVERIFY(rig->journal.problem().contains(QStringLiteral("behind")));
    rig->journal.noteBacklog(rig->writer.backlog());
    QCOMPARE(told.size(), 1); // said once
    release->release(1000000);
    QTRY_VERIFY_WITH_TIMEOUT(rig->journal.problem().isEmpty(), 20000);
    rig.reset();
    QCOMPARE(Numbers(JournalFiles::RecordsFrom(FileBytes(path))), Range(1, count));
}

void JournalTest::lastTryAtTheEnd()
{
    SmallDisk disk;
    if (!disk.mounted) QSKIP("mounting a small tmpfs needs root here");
    QString path;
    {
        Rig rig(disk.filePath(QStringLiteral("vantrel")), {}, 600000);
        QVERIFY(rig.open());
        path = rig.journal.filePath();
        QVERIFY(disk.fill(0));
        for (int n = 1; n <= 300; ++n)
            rig.append(n);
        QTRY_VERIFY2(rig.journal.problem().contains(QStringLiteral("No space left")),
                     qPrintable(rig.journal.problem()));
        QVERIFY(disk.unfill());
    } // no try is due for ten minutes, but the end of the run makes one
    QCOMPARE(Numbers(JournalFiles::RecordsFrom(FileBytes(path))), Range(1, 300));
}

QTEST_GUILESS_MAIN(JournalTest)
#include "tst_journal.moc"
