// The text report's bytes and the safe writer: failures, and a full disk.
#include "core/sharedstate.h"
#include "core/textreport.h"
#include "core/texts.h"
#include "smalldisk.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The report tests pass this locale to TextReportBytes; the expected heading shows the report time
// in its short, day-first date form with a two-digit year.
const QLocale kGerman(QLocale::German, QLocale::Germany);

} // namespace

class ReportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test, so anything formatted with the default locale does not depend on the
    // locale of the machine running the tests.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void reportBytes();
    void saveBytesFailures();
    void saveBytesOnFullDisk_data();
    void saveBytesOnFullDisk();
    void saveBytesRefusesWhatIsNoFile_data();
    void saveBytesRefusesWhatIsNoFile();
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
    // Expected layout: title, date and time separated by tabs, then an empty line, then one line
    // per record with its number, type, data, unit and time, tab-separated and each ended by CR
    // LF. The time text is copied as it stands, backslash included.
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
    // Split at LF, each line keeps its CR, which is why the checks below end in "\r".
    QCOMPARE(lines.size(), 6); // 5 lines and the empty rest after the last LF
    // Only the title differs from the first report; the date and time follow it as before.
    QVERIFY(lines[0].startsWith("Vantrel Data Logger\t"));
    QCOMPARE(lines[1], QByteArray("\r"));
    // A record without a type still gets its tab, so the type column is empty rather than missing.
    QCOMPARE(lines[3], QByteArray("2\t\tOL/1.0\tUNIT\tt2\r"));
    QCOMPARE(lines[4], QByteArray("3\tTYPE N\t-5.0/.0\t\xe2\x84\x89\tt3\r"));
    QCOMPARE(lines[5], QByteArray());
}
void ReportTest::saveBytesFailures()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("report.txt");
    QVERIFY(SaveBytes(path, "old contents").ok);
    // Saving over an existing file replaces its contents; reading back gives only the new bytes,
    // not an append.
    QVERIFY(SaveBytes(path, "new").ok);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("new"));
    f.close();

    // A path that names a folder fails, and the outcome carries a message.
    const SaveOutcome folder = SaveBytes(dir.path(), "x");
    QVERIFY(!folder.ok);
    QVERIFY(!folder.error.isEmpty());
    // Missing parent folders are not created, so the save fails.
    QVERIFY(!SaveBytes(dir.filePath("missing/sub/report.txt"), "x").ok);
}

void ReportTest::saveBytesRefusesWhatIsNoFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // The reason column is checked as a prefix of the save's error message.
    QTest::newRow("named pipe") << "fifo"
                                << "It is a named pipe (FIFO), not a file";
    QTest::newRow("socket") << "socket"
                            << "It is a socket, not a file";
    QTest::newRow("device") << "device"
                            << "It is a device, not a file";
    // A symbolic link is judged by what it points to, so the link gets the pipe's reason.
    QTest::newRow("link to a pipe") << "link to fifo"
                                    << "It is a named pipe (FIFO), not a file";
}

void ReportTest::saveBytesRefusesWhatIsNoFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe");
    // Every row makes the FIFO, even where the target is something else, because the closing check
    // stats it.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QString target = fifo;
    int socketFd = -1;
    if (kind == "socket") {
        target = dir.filePath("sock");
        socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address is zero-initialised and at most size − 1 bytes are copied, so sun_path stays
        // terminated.
        std::strncpy(address.sun_path, QFile::encodeName(target).constData(),
                     sizeof address.sun_path - 1);
        QCOMPARE(::bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    } else if (kind == "device") {
        // A character device that exists on every Unix system.
        target = QStringLiteral("/dev/null");
    } else if (kind == "link to fifo") {
        target = dir.filePath("link");
        QVERIFY(QFile::link(fifo, target));
    }

    // Off this thread, so a save that waits for the pipe's reader fails the test instead of
    // hanging it; a reader is then opened to let it go.
    auto saving = std::async(std::launch::async, [&] { return SaveBytes(target, "report"); });
    const bool returned = saving.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // Opening the FIFO for reading lets a writer blocked in opening it go on, so get() below
    // cannot hang; the reader is closed at once.
    if (!returned) ::close(::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK));
    const SaveOutcome outcome = saving.get();
    // The socket is closed only after the save has returned, so it existed for the whole save.
    if (socketFd >= 0) ::close(socketFd);
    QVERIFY2(returned, "the save waited on the pipe");
    QVERIFY(!outcome.ok);
    QVERIFY2(outcome.error.startsWith(reason), qPrintable(outcome.error));
    // Left as it was: still a pipe, nothing replaced it.
    struct stat st
    {
    };
    // For the link row this shows the save did not go through the link and replace the pipe with a
    // regular file.
    QCOMPARE(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    QVERIFY(S_ISFIFO(st.st_mode));
}

void ReportTest::saveBytesOnFullDisk_data()
{
    // Room is the free space the rows describe for the report, and size is the report's length in
    // bytes.
    QTest::addColumn<qint64>("room");
    QTest::addColumn<int>("size");
    // Through a buffered save file the first lost everything and said it was saved; the
    // second stopped short and said "Unknown error".
    QTest::newRow("no room at all, small report") << qint64(0) << 1000;
    // 30000 bytes against 8192 free, so part of the write goes through before the disk is full.
    QTest::newRow("room for a part of it") << qint64(8192) << 30000;
}
void ReportTest::saveBytesOnFullDisk()
{
    QFETCH(qint64, room);
    QFETCH(int, size);
    SmallDisk disk;
    // SmallDisk may fail to mount; the test is skipped then, not failed.
    if (!disk.mounted) QSKIP("mounting a small tmpfs needs root here");
    const QString path = disk.dir.filePath("report.txt");
    // An earlier report is saved first, so the checks below can show that a failed save leaves it
    // intact.
    QVERIFY(SaveBytes(path, "old contents").ok);
    QVERIFY(disk.fill(room));

    const SaveOutcome outcome = SaveBytes(path, QByteArray(size, 'x'));
    QVERIFY(!outcome.ok);
    // The message must be the system's own text for ENOSPC, not a generic one.
    QCOMPARE(outcome.error, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("old contents"));
    // Only the filler and the report remain, so a failed save leaves no extra file in the folder.
    QCOMPARE(QDir(disk.dir.path()).entryList(QDir::Files), (QStringList{"filler", "report.txt"}));
}

QTEST_GUILESS_MAIN(ReportTest)
#include "tst_report.moc"
