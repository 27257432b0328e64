// The journal of readings: lines that survive any text, damaged files that still give their
// whole readings, start afresh and removal, one journal per running instance, bounded syncs.
#include "core/journal.h"
#include "core/textreport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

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
        // Handed to the system at once: another reader sees them while the journal is open.
        QCOMPARE(Journal::RecordsFrom(FileBytes(journal.filePath())).size(), 3);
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
        QCOMPARE(journal.syncCount(), 0);
        journal.append(Record(1));
        journal.append(Record(2));
        const int synced = journal.syncCount();
        journal.startAfresh(); // the emptying itself reaches the disk
        QCOMPARE(journal.syncCount(), synced + 1);
        QVERIFY(FileBytes(path).isEmpty());
        journal.append(Record(1, QStringLiteral("1/1")));
    }
    {
        Journal journal(dir.path());
        QVERIFY(journal.open());
        QCOMPARE(journal.leftOver().size(), 1);
        QCOMPARE(journal.leftOver().at(0).DataText, QStringLiteral("1/1"));
        journal.remove();
        QVERIFY(!QFile::exists(path));
        QVERIFY(!journal.append(Record(2))); // closed: nothing comes back
    }
    QVERIFY(!QFile::exists(path));
    Journal fresh(dir.path());
    QVERIFY(fresh.open());
    QVERIFY(fresh.leftOver().isEmpty());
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

    // The first ends without saving; the next start takes its place and finds its reading,
    // while the running second keeps its own.
    first.reset();
    auto third = std::make_unique<Journal>(dir.path());
    QVERIFY(third->open());
    QCOMPARE(third->leftOver().size(), 1);
    QCOMPARE(third->leftOver().at(0).DataText, QStringLiteral("first"));
    QCOMPARE(Journal::RecordsFrom(FileBytes(second->filePath())).size(), 2);
    third->startAfresh();

    // Both end, the second without saving: a lone start later finds the second's readings,
    // though the first file is free.
    const QString secondPath = second->filePath();
    second.reset();
    third.reset();
    Journal fourth(dir.path());
    QVERIFY(fourth.open());
    QCOMPARE(fourth.filePath(), secondPath);
    QCOMPARE(fourth.leftOver().size(), 2);
}

void JournalTest::syncsAtMostOnceASecond()
{
    QTemporaryDir dir;
    Journal journal(dir.path());
    QVERIFY(journal.open());
    const int before = journal.syncCount();
    QElapsedTimer elapsed;
    elapsed.start();
    for (int n = 1; n <= 2000; ++n)
        journal.append(Record(n));
    const int syncs = journal.syncCount() - before;
    QVERIFY(syncs >= 1); // the first reading after a quiet second goes to disk at once
    QVERIFY2(syncs <= elapsed.elapsed() / Journal::kSyncIntervalMs + 1,
             qPrintable(QStringLiteral("%1 syncs for 2000 readings").arg(syncs)));
    // A reading soon after a sync reaches the disk a little later, with no reading to prompt it.
    const int afterBurst = journal.syncCount();
    journal.append(Record(2001));
    QTRY_VERIFY_WITH_TIMEOUT(journal.syncCount() > afterBurst, 10000);
}

void JournalTest::folderThatCannotBeMade()
{
    // A device under the journal's name is passed over, not read for ever.
    QTemporaryDir odd;
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), odd.filePath(QStringLiteral("journal.txt"))));
    Journal besideDevice(odd.path());
    QVERIFY(besideDevice.open());
    QVERIFY(besideDevice.filePath().endsWith(QStringLiteral("journal-2.txt")));
    QVERIFY(besideDevice.leftOver().isEmpty());

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plain"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    Journal journal(file + QStringLiteral("/sub"));
    QVERIFY(!journal.open());
    QVERIFY(!journal.errorString().isEmpty());
    QVERIFY(!journal.append(Record(1)));
    journal.startAfresh(); // harmless while closed
    journal.remove();
}

QTEST_GUILESS_MAIN(JournalTest)
#include "tst_journal.moc"
