// A recording on disk: the interval's first readings (and a new interval from the next reading),
// alarm events in their places, everything written at the stop, a disk that fills up, targets
// that are no file, the file being recorded to chosen again, a recording continued after a crash
// or after events, and a file taken away under it.
#include "alarmevents.h"
#include "core/recording.h"
#include "core/spreadsheetcsv.h"
#include "core/usertexts.h"
#include "smalldisk.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The offset of 3600 seconds makes every written line carry +01:00 and a local time of 22:00.
const QDateTime kStart(QDate(2026, 12, 13), QTime(22, 0), Qt::OffsetFromUTC, 3600);

// Builds a record that arrived msAfterStart after kStart, with its second value one below the main
// value.
DataRecord Reading(qint64 msAfterStart, double value = 21.5)
{
    DataRecord r;
    r.Marks.known = true;
    r.Value = value;
    r.SecondValue = value - 1;
    r.FuncText = QStringLiteral("TYPE K");
    r.UnitText = QStringLiteral("K");
    r.Arrival = kStart.addMSecs(msAfterStart);
    return r;
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    // Gives empty bytes when the file cannot be opened, so the later comparisons fail instead of
    // the test stopping.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The reading numbers of a recording's lines.
QList<qint64> ReadingNumbers(const QByteArray &bytes)
{
    QList<qint64> numbers;
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (!lines[i].isEmpty()) numbers << lines[i].split(',').value(2).toLongLong();
    return numbers;
}

// A recording as the run's owner keeps one: its disk writer, and the writer's news applied on
// this thread.
struct Recorder
{
    // writer is declared before recording, so it is built first and can be handed to the Recording
    // constructor.
    Recorder() : writer({}), recording(writer, [this] { news(); })
    {
        // The status callback may run on the writer's side. The queued invocation moves the status
        // handling onto the recording's thread, where news() takes and applies it.
        writer.status().setOnItems([this] {
            QMetaObject::invokeMethod(
                &recording, [this] { news(); }, Qt::QueuedConnection);
        });
    }
    // Clears the callback in the destructor body, before the members are destroyed, so a late
    // status cannot post work for a Recorder that is going away.
    ~Recorder() { writer.status().setOnItems({}); }
    void news()
    {
        // take() hands over every status gathered since the last call, and each is applied in
        // turn.
        for (const DiskWriter::Status &status : writer.status().take())
            recording.apply(status);
    }

    DiskWriter writer;
    Recording recording;
};

} // namespace

class RecordingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void keepsTheFirstReadingOfEachInterval_data();
    void keepsTheFirstReadingOfEachInterval();
    void eventsInTheirPlaces();
    void stopWritesEverything();
    void fullDiskStopsWithTheReasonAndKeepsWholeLines();
    void refusesWhatIsNoFile_data();
    void refusesWhatIsNoFile();
    void continuesARecordingAfterItsLastWholeLine();
    void theFileRecordedToIsNeverReplaced();
    void intervalChangesFromTheNextReading();
    void fileTakenAwayStopsTheRecording_data();
    void fileTakenAwayStopsTheRecording();
};

void RecordingTest::keepsTheFirstReadingOfEachInterval_data()
{
    QTest::addColumn<double>("interval");
    QTest::addColumn<QList<qint64>>("arrivals"); // ms after the start
    QTest::addColumn<QList<qint64>>("kept");     // reading numbers
    // The 8th arrival, 2000 ms, comes after 3300 ms, as if the clock had been set back.
    const QList<qint64> arrivals{0, 400, 999, 1000, 1500, 3200, 3300, 2000, 2999, 3000};
    QTest::newRow("every reading")
        << 0.0 << arrivals << QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // The clock set back at the 8th starts the intervals afresh from it.
    QTest::newRow("1 s") << 1.0 << arrivals << QList<qint64>{1, 4, 6, 8, 10};
    // With 10 s nothing reaches the first mark. The set-back 2000 still lies in the first
    // interval, so only reading 1 is kept.
    QTest::newRow("10 s") << 10.0 << arrivals << QList<qint64>{1};
    // With 0.5 s the intervals are [0, 500), [500, 1000) and so on, so 499 is dropped. 1700 opens
    // [1500, 2000), 1999 shares it, and 2000 opens the next one.
    QTest::newRow("typed 0.5 s") << 0.5 << QList<qint64>{0, 499, 500, 1700, 1999, 2000}
                                 << QList<qint64>{1, 3, 4, 6};
}

void RecordingTest::keepsTheFirstReadingOfEachInterval()
{
    QFETCH(double, interval);
    QFETCH(QList<qint64>, arrivals);
    QFETCH(QList<qint64>, kept);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.csv"));
    Recorder rig;
    Recording &recorder = rig.recording;
    // On a failed start the check prints the recording's error text.
    QVERIFY2(recorder.start(path, interval), qPrintable(recorder.error()));
    for (const qint64 ms : arrivals)
        recorder.take(Reading(ms));
    QCOMPARE(recorder.received(), arrivals.size());
    QVERIFY(recorder.stop());
    QCOMPARE(recorder.kept(), kept.size());
    QCOMPARE(ReadingNumbers(ReadAll(path)), kept);
}

void RecordingTest::eventsInTheirPlaces()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.csv"));
    const RunEvent rises = RunEventOf({.value = 61.5}, 2, kStart.addMSecs(300));
    QList<RunEvent> falls;
    // More words after the last reading than one look at the file's end takes in.
    for (int i = 0; i < 40; ++i)
        falls << RunEventOf({.rises = false, .value = 50}, 3, kStart.addMSecs(1100 + i));
    {
        Recorder rig;
        Recording &recorder = rig.recording;
        QVERIFY(recorder.start(path, 1.0));
        recorder.take(Reading(0));
        // The reading that raised it is one the interval leaves out: the event is written.
        recorder.take(Reading(300, 61.5));
        recorder.takeEvent(rises);
        recorder.take(Reading(1000));
        for (const RunEvent &event : falls)
            recorder.takeEvent(event);
        QVERIFY(recorder.stop());
        QCOMPARE(recorder.received(), 3);
        QCOMPARE(recorder.kept(), 2); // the readings' lines
    }
    const QByteArray bytes = ReadAll(path);
    const QList<QByteArray> lines = bytes.split('\n');
    // The split gives the heading, two reading lines, the rising event, the 40 falling events and
    // the empty piece after the last newline.
    QCOMPARE(lines.size(), 1 + 3 + falls.size() + 1);
    QVERIFY(lines[1].startsWith("2026-12-13T22:00:00.000,+01:00,1,"));
    // The split drops only the \n, so adding it back rebuilds the line as eventLine writes it, \r
    // included. The event follows reading 1 because reading 2 was not written.
    QCOMPARE(lines[2] + '\n', SpreadsheetCsv::eventLine(rises));
    // The line written next carries number 3: numbers count the readings received, not the lines
    // written.
    QVERIFY(lines[3].startsWith("2026-12-13T22:00:01.000,+01:00,3,"));
    QCOMPARE(lines[4] + '\n', SpreadsheetCsv::eventLine(falls.first()));
    QVERIFY(bytes.size() - bytes.indexOf(lines[4]) > 4096);
    const SpreadsheetCsv::ReadResult back = SpreadsheetCsv::read(bytes);
    QVERIFY2(back.ok(), qPrintable(back.error));
    QCOMPARE(back.total, qint64(2));
    QCOMPARE(back.events.size(), falls.size() + 1);
    // after is the number of readings written before the event: 1 for the rise and 2 for the
    // falls.
    QCOMPARE(back.events.first().after, qint64(1));
    QCOMPARE(back.events.last().after, qint64(2));

    // Continued after a crash: numbered on from the last reading, not from the events after it.
    Recorder next;
    // Continue opens the existing file instead of replacing it, and numbering goes on from reading
    // 3 on the last reading line.
    QVERIFY2(next.recording.start(path, 0, Recording::Existing::Continue),
             qPrintable(next.recording.error()));
    next.recording.take(Reading(2000));
    QVERIFY(next.recording.stop());
    QVERIFY(ReadAll(path).endsWith("\r\n"));
    // trimmed() drops the final \r\n, so there is no empty piece at the end. The count then equals
    // the earlier one, which had that empty piece, plus the one new line.
    const QList<QByteArray> last = ReadAll(path).trimmed().split('\n');
    QCOMPARE(last.size(), lines.size());
    QVERIFY(last.last().startsWith("2026-12-13T22:00:02.000,+01:00,4,"));
}

void RecordingTest::stopWritesEverything()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.csv"));
    Recorder rig;
    Recording &recorder = rig.recording;
    // The spy should see two changes: one for the start and one for the stop.
    QSignalSpy changed(&recorder, &Recording::recordingChanged);
    QVERIFY(recorder.start(path, 0));
    // Interval 0 keeps all 5000 readings. The file is read straight after stop() with no wait, so
    // stop() has to have written every line.
    for (int i = 0; i < 5000; ++i)
        recorder.take(Reading(i * 19, i / 10.0));
    recorder.stop();
    QVERIFY(!recorder.isRecording());
    QCOMPARE(changed.count(), 2);
    const SpreadsheetCsv::ReadResult back = SpreadsheetCsv::read(ReadAll(path));
    QVERIFY2(back.ok(), qPrintable(back.error));
    QCOMPARE(back.total, qint64(5000));
    // The last reading, i = 4999, has the value 4999 / 10 = 499.9.
    QCOMPARE(back.records.back().Value, 499.9);
    // A new recording over the same name starts it afresh (the dialog asked first).
    QVERIFY(recorder.start(path, 0));
    recorder.take(Reading(0));
    recorder.stop();
    // Starting over the same name replaces it, so only the new reading 1 is in the file.
    QCOMPARE(ReadingNumbers(ReadAll(path)), QList<qint64>{1});
}

void RecordingTest::fullDiskStopsWithTheReasonAndKeepsWholeLines()
{
    SmallDisk disk;
    if (!disk.mounted) QSKIP("mounting a small tmpfs needs root here");
    const QString path = disk.filePath(QStringLiteral("run.csv"));
    Recorder rig;
    Recording &recorder = rig.recording;
    QSignalSpy failed(&recorder, &Recording::failed);
    QVERIFY2(recorder.start(path, 0), qPrintable(recorder.error()));
    QVERIFY(disk.fill(0));
    // Readings keep coming until the writer finds the disk full.
    for (int i = 0; i < 2000 && failed.isEmpty(); ++i) {
        recorder.take(Reading(i * 19));
        // Short waits let the event loop deliver the writer's queued statuses, so failed can fill
        // in and end the loop.
        if (i % 50 == 0) QTest::qWait(20);
    }
    // The writer reports the full disk exactly once, within 20 s.
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 20000);
    QVERIFY(!recorder.isRecording());
    // The first argument of the first failed signal is the reason text.
    const QString reason = failed.first().first().toString();
    QVERIFY2(reason.contains(QDir::toNativeSeparators(path)) &&
                 reason.contains(QStringLiteral("No space left on device")),
             qPrintable(reason));
    QCOMPARE(recorder.error(), reason);
    // The file is read right after this take(), so a reading accepted after the failure would show
    // in it.
    recorder.take(Reading(99999)); // after the failure: nothing more
    // What was written stays, in whole lines that any reader takes.
    const QByteArray bytes = ReadAll(path);
    QVERIFY(bytes.endsWith("\r\n"));
    const SpreadsheetCsv::ReadResult back = SpreadsheetCsv::read(bytes);
    QVERIFY2(back.ok(), qPrintable(back.error));
    const QList<qint64> numbers = ReadingNumbers(bytes);
    // The written readings are numbered 1, 2, 3 and on without a gap.
    for (qsizetype i = 0; i < numbers.size(); ++i)
        QCOMPARE(numbers[i], i + 1);
    // The count told is the count in the file: the line the full disk cut was taken back.
    QCOMPARE(recorder.kept(), numbers.size());
    // Room again: a new recording (the user's say) works.
    QVERIFY(disk.unfill());
    QVERIFY(recorder.start(disk.filePath(QStringLiteral("again.csv")), 0));
    recorder.take(Reading(0));
    recorder.stop();
    QCOMPARE(ReadingNumbers(ReadAll(disk.filePath(QStringLiteral("again.csv")))), QList<qint64>{1});
}

void RecordingTest::refusesWhatIsNoFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // Each row names the target to build and the start of the error text that start() must give.
    QTest::newRow("folder") << "folder"
                            << "It is a folder.";
    QTest::newRow("fifo") << "fifo"
                          << "It is a named pipe (FIFO)";
    QTest::newRow("socket") << "socket"
                            << "It is a socket";
    QTest::newRow("device") << "device"
                            << "It is a device";
    QTest::newRow("link") << "link"
                          << "It is a symbolic link";
    // Another Recording, holder, already records to the same path.
    QTest::newRow("recorded by another") << "locked"
                                         << "Another recording";
    QTest::newRow("continue a foreign file") << "foreign"
                                             << "It holds something other";
    QTest::newRow("continue an older layout") << "older"
                                              << "It holds something other";
    QTest::newRow("continue the layout without events") << "unevented"
                                                        << "It holds something other";
    QTest::newRow("continue another style") << "semicolon"
                                            << "It holds something other";
    QTest::newRow("no folder") << "missing"
                               << "No such file or directory";
}

void RecordingTest::refusesWhatIsNoFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("target"));
    const QString other = dir.filePath(QStringLiteral("other.csv"));
    // Gives other.csv the bytes for its kind. For the four continue kinds it becomes the target
    // itself; otherwise it only stands next to the target and, for link, is what the link points
    // at.
    const QByteArray otherBytes =
        kind == "older" ? QByteArray("time,reading,function,main,second,unit,flags\r\n")
        : kind == "unevented"
            ? QByteArray("time,utc_offset,reading,type,input_function,main,second,unit,flags\r\n")
        : kind == "semicolon" ? SpreadsheetCsv::heading(CsvStyle(CsvStyle::Kind::SemicolonComma))
                              : QByteArray("keep me\n");
    QFile otherFile(other);
    QVERIFY(otherFile.open(QIODevice::WriteOnly));
    otherFile.write(otherBytes);
    otherFile.close();
    Recorder holderRig;
    Recording &holder = holderRig.recording;
    Recording::Existing existing = Recording::Existing::Replace;
    if (kind == "folder") {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "socket") {
        // Binding the socket creates a socket file at path, and that file stays after the
        // descriptor is closed.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        // The zero-initialised address keeps a terminating zero after the copied name as long as
        // the name is shorter than sun_path.
        QVERIFY(name.size() < qsizetype(sizeof address.sun_path));
        std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
    } else if (kind == "device") {
        // /dev/null is used as a device file that always exists.
        path = QStringLiteral("/dev/null");
    } else if (kind == "link") {
        // The link points at other.csv, and the last check shows the refused start wrote nothing
        // through it.
        QVERIFY(QFile::link(other, path));
    } else if (kind == "locked") {
        QVERIFY(holder.start(path, 0));
    } else if (kind == "foreign" || kind == "older" || kind == "unevented" || kind == "semicolon") {
        path = other;
        existing = Recording::Existing::Continue;
    } else if (kind == "missing") {
        path = dir.filePath(QStringLiteral("no/such/folder.csv"));
    }
    Recorder rig;
    Recording &recorder = rig.recording;
    QVERIFY(!recorder.start(path, 0, existing));
    QVERIFY2(recorder.error().startsWith(reason), qPrintable(recorder.error()));
    QVERIFY(!recorder.isRecording());
    // Whatever the kind, a refused start leaves other.csv byte for byte as it was.
    QCOMPARE(ReadAll(other), otherBytes);
}

void RecordingTest::continuesARecordingAfterItsLastWholeLine()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.csv"));
    {
        Recorder first;
        QVERIFY(first.recording.start(path, 0));
        first.recording.take(Reading(0));
        first.recording.take(Reading(10));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    file.write("2026-12-13T22:00:00.020,+01:00,3,TYPE"); // cut off by a crash
    file.close();
    Recorder secondRig;
    Recording &second = secondRig.recording;
    QVERIFY2(second.start(path, 0, Recording::Existing::Continue), qPrintable(second.error()));
    second.take(Reading(1000));
    second.stop();
    const QByteArray bytes = ReadAll(path);
    // Continuing writes no second heading.
    QCOMPARE(bytes.count("time,utc_offset"), 1);
    // Numbered on from the last whole line: a reading lost or doubled would still show.
    QCOMPARE(ReadingNumbers(bytes), (QList<qint64>{1, 2, 3}));
    QVERIFY(SpreadsheetCsv::read(bytes).ok());
}

void RecordingTest::theFileRecordedToIsNeverReplaced()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.csv"));
    Recorder rig;
    Recording &recorder = rig.recording;
    QVERIFY(recorder.start(path, 0));
    recorder.take(Reading(0));
    recorder.take(Reading(10));
    // Chosen again (the dialog asked "Replace it?"): refused, and the recording goes on in it.
    QVERIFY(!recorder.start(path, 0, Recording::Existing::Replace));
    QCOMPARE(recorder.error(), UserText::kRecordingOntoItself);
    // The refused start leaves the running recording as it was.
    QVERIFY(recorder.isRecording());
    recorder.take(Reading(20));
    QVERIFY(recorder.stop());
    QCOMPARE(ReadingNumbers(ReadAll(path)), (QList<qint64>{1, 2, 3}));
}

void RecordingTest::intervalChangesFromTheNextReading()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.csv"));
    Recorder rig;
    Recording &recorder = rig.recording;
    QVERIFY(recorder.start(path, 0));
    recorder.take(Reading(0));
    recorder.take(Reading(100));
    recorder.setInterval(1);
    // 200 is the first reading after the change and opens [200, 1200), which 700 and 1100 share.
    // 1300 opens [1200, 2200) and 2250 the next interval, then interval 0 keeps 2300 again.
    for (const qint64 ms : {200, 700, 1100, 1300, 2250})
        recorder.take(Reading(ms));
    recorder.setInterval(0);
    recorder.take(Reading(2300));
    QVERIFY(recorder.stop());
    // Every reading, then the first of each second from the change on, then every one again.
    QCOMPARE(ReadingNumbers(ReadAll(path)), (QList<qint64>{1, 2, 3, 6, 7, 8}));
}

void RecordingTest::fileTakenAwayStopsTheRecording_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("said");
    QTest::newRow("deleted") << "delete"
                             << "was deleted or moved away";
    QTest::newRow("moved away") << "move"
                                << "was deleted or moved away";
    QTest::newRow("replaced") << "replace"
                              << "was replaced by another file";
    // The held file then has no name left at all, yet it was replaced, not deleted.
    QTest::newRow("renamed over") << "rename over"
                                  << "was replaced by another file";
    QTest::newRow("cut short") << "truncate"
                               << "was cut short";
}

void RecordingTest::fileTakenAwayStopsTheRecording()
{
    QFETCH(QString, how);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.csv"));
    Recorder rig;
    Recording &recorder = rig.recording;
    QSignalSpy failed(&recorder, &Recording::failed);
    QVERIFY(recorder.start(path, 0));
    for (int i = 0; i < 5; ++i)
        recorder.take(Reading(i * 19));
    // Waits until the writer has put all five lines on disk, so the change below hits a file that
    // has already been written to.
    QTRY_COMPARE(ReadingNumbers(ReadAll(path)).size(), 5);
    if (how == "delete") {
        QVERIFY(QFile::remove(path));
    } else if (how == "move") {
        QVERIFY(QFile::rename(path, dir.filePath(QStringLiteral("elsewhere.csv"))));
    } else if (how == "replace") {
        QVERIFY(QFile::rename(path, dir.filePath(QStringLiteral("old.csv"))));
        QFile fresh(path);
        QVERIFY(fresh.open(QIODevice::WriteOnly));
    } else if (how == "rename over") {
        const QString other = dir.filePath(QStringLiteral("other.csv"));
        QFile fresh(other);
        QVERIFY(fresh.open(QIODevice::WriteOnly));
        fresh.close();
        // Calls ::rename directly because QFile::rename refuses to overwrite an existing file, and
        // here other.csv has to take the place of path.
        QVERIFY(::rename(QFile::encodeName(other).constData(),
                         QFile::encodeName(path).constData()) == 0);
    } else {
        // Cuts the file to 10 bytes, shorter than what has been written.
        QVERIFY(QFile::resize(path, 10));
    }
    // One more reading after the change gives the writer something to write.
    recorder.take(Reading(200));
    // Noticed within about a second, by the writer alone: the recording stops and says why.
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 10000);
    QVERIFY2(failed.first().first().toString().contains(said),
             qPrintable(failed.first().first().toString()));
    QVERIFY(!recorder.isRecording());
    // A stop now has nothing to end; what the run does with its journal is its owner's.
    QVERIFY(recorder.stop());
}

QTEST_GUILESS_MAIN(RecordingTest)
#include "tst_recordingfile.moc"
