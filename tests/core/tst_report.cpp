// The text report's bytes and the safe writer: failures, and a full disk.
#include "core/sharedstate.h"
#include "core/textreport.h"
#include "core/texts.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace {

const QLocale kGerman(QLocale::German, QLocale::Germany);

} // namespace

class ReportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void reportBytes();
    void saveBytesFailures();
    void saveBytesOnFullDisk_data();
    void saveBytesOnFullDisk();
};

void ReportTest::reportBytes()
{
    SharedState s;
    const QString celsius(QChar(0x2103));
    DataRecord *r = s.appendRecord();
    r->FuncText = "TYPE K";
    r->DataText = "25.3/24.8";
    r->UnitText = celsius;
    r->TimeText = "07.03.26\\14:05:09";
    const QDateTime now(QDate(2026, 3, 7), QTime(14, 6, 0));
    QByteArray one = TextReportBytes(s, kReportTitle, now, kGerman);
    QCOMPARE(one, QByteArray("Vantrel DATA REPORT\t07.03.26\t14:06:00\r\n\r\n"
                             "1\tTYPE K\t25.3/24.8\t\xe2\x84\x83\t07.03.26\\14:05:09\r\n"));

    r = s.appendRecord(); // no type: an empty second item
    r->DataText = "OL/1.0";
    r->UnitText = "UNIT";
    r->TimeText = "t2";
    r = s.appendRecord();
    r->FuncText = "TYPE N";
    r->DataText = "-5.0/.0";
    r->UnitText = QString(QChar(0x2109));
    r->TimeText = "t3";
    const QList<QByteArray> lines =
        TextReportBytes(s, kLoggerReportTitle, now, kGerman).split('\n');
    QCOMPARE(lines.size(), 6); // 5 lines and the empty rest after the last LF
    QVERIFY(lines[0].startsWith("Vantrel Data Logger\t"));
    QCOMPARE(lines[1], QByteArray("\r"));
    QCOMPARE(lines[3], QByteArray("2\t\tOL/1.0\tUNIT\tt2\r"));
    QCOMPARE(lines[4], QByteArray("3\tTYPE N\t-5.0/.0\t\xe2\x84\x89\tt3\r"));
    QCOMPARE(lines[5], QByteArray());
}
void ReportTest::saveBytesFailures()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("report.txt");
    QVERIFY(SaveBytes(path, "old contents").ok);
    QVERIFY(SaveBytes(path, "new").ok);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("new"));
    f.close();

    const SaveOutcome folder = SaveBytes(dir.path(), "x");
    QVERIFY(!folder.ok);
    QVERIFY(!folder.error.isEmpty());
    QVERIFY(!SaveBytes(dir.filePath("missing/sub/report.txt"), "x").ok);
    if (QFileInfo::exists("/dev/full")) {
        const SaveOutcome full = SaveBytes("/dev/full", QByteArray(100000, 'x'));
        QVERIFY(!full.ok);
        QCOMPARE(full.error, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    }
}
namespace {

// A small tmpfs of its own, so a full disk is real and nothing else fills up.
struct SmallDisk
{
    QTemporaryDir dir;
    bool mounted = false;
    SmallDisk()
    {
        mounted = dir.isValid() && ::mount("tmpfs", QFile::encodeName(dir.path()).constData(),
                                           "tmpfs", 0, "size=64k") == 0;
    }
    ~SmallDisk()
    {
        if (mounted) ::umount2(QFile::encodeName(dir.path()).constData(), MNT_DETACH);
    }
    // Fills the disk, then frees `room` bytes of it again.
    bool fill(qint64 room)
    {
        QFile filler(dir.filePath("filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
        const QByteArray chunk(4096, 'f');
        while (filler.write(chunk) == chunk.size()) {
        }
        return filler.resize(qMax<qint64>(0, filler.size() - room));
    }
};

} // namespace

void ReportTest::saveBytesOnFullDisk_data()
{
    QTest::addColumn<qint64>("room");
    QTest::addColumn<int>("size");
    // Through a buffered save file the first lost everything and said it was saved; the
    // second stopped short and said "Unknown error".
    QTest::newRow("no room at all, small report") << qint64(0) << 1000;
    QTest::newRow("room for a part of it") << qint64(8192) << 30000;
}
void ReportTest::saveBytesOnFullDisk()
{
    QFETCH(qint64, room);
    QFETCH(int, size);
    SmallDisk disk;
    if (!disk.mounted) QSKIP("mounting a small tmpfs needs root here");
    const QString path = disk.dir.filePath("report.txt");
    QVERIFY(SaveBytes(path, "old contents").ok);
    QVERIFY(disk.fill(room));

    const SaveOutcome outcome = SaveBytes(path, QByteArray(size, 'x'));
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.error, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("old contents"));
    QCOMPARE(QDir(disk.dir.path()).entryList(QDir::Files), (QStringList{"filler", "report.txt"}));
}

QTEST_GUILESS_MAIN(ReportTest)
#include "tst_report.moc"
