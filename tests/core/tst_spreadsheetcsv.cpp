// The spreadsheet-ready CSV: the lines readings make in any locale, its reader's way back to
// the records, what it refuses, and a third-party reader (Python's csv module) on its bytes.
#include "core/receivecycle.h"
#include "core/spreadsheetcsv.h"
#include "core/texts.h"
#include "testdata.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QLocale kGerman(QLocale::German, QLocale::Germany);
const QDateTime kAt(QDate(2026, 12, 13), QTime(17, 4, 15, 123), Qt::OffsetFromUTC, 3600);

FrameFields Stat(FrameFields f, int mode)
{
    f.statMode = mode;
    return f;
}

// A log made live from these frames, one a second from kAt.
SharedState LogOf(const QList<FrameFields> &frames, const QLocale &locale)
{
    SharedState s;
    ResetToStartupDefaults(s);
    for (qsizetype i = 0; i < frames.size(); ++i)
        ReceiveFrame(s, Frame(frames[i]), kAt.addSecs(i), locale);
    return s;
}

QList<FrameFields> MixedFrames()
{
    FrameFields overMain = Reading(25.3, 24.8);
    overMain.main.overload = true;
    FrameFields overSecond = Reading(25.3, 24.8);
    overSecond.second.overload = true;
    FrameFields single = Reading(0.5, 0);
    single.singleInput = true;
    FrameFields held = Stat(Reading(-12.3, 130, 2, 2), 1);
    held.hold = true;
    held.mem = true;
    FrameFields noUnit = Reading(1, 2, 0, 0);
    return {Reading(25.3, 24.8),        overMain,        overSecond, single, held,
            Stat(Reading(-0.04, 5), 2), Stat(single, 3), noUnit};
}

const QByteArray kMixedLines =
    "time,reading,function,main,second,unit,flags\r\n"
    "2026-12-13T17:04:15.123+01:00,1,TYPE K,25.3,24.8,\xe2\x84\x83,\r\n"
    "2026-12-13T17:04:16.123+01:00,2,TYPE K,,24.8,\xe2\x84\x83,\r\n"
    "2026-12-13T17:04:17.123+01:00,3,TYPE K,25.3,,\xe2\x84\x83,\r\n"
    "2026-12-13T17:04:18.123+01:00,4,TYPE K,0.5,,\xe2\x84\x83,T1\r\n"
    "2026-12-13T17:04:19.123+01:00,5,TYPE J,-12.3,130.0,\xe2\x84\x89,"
    "HOLD MEM MAX\r\n"
    "2026-12-13T17:04:20.123+01:00,6,TYPE K,0.0,5.0,\xe2\x84\x83,MIN\r\n"
    "2026-12-13T17:04:21.123+01:00,7,TYPE K,0.5,0.0,\xe2\x84\x83,T1 AVG\r\n"
    "2026-12-13T17:04:22.123+01:00,8,,1.0,2.0,\xe2\x84\x83,\r\n";

} // namespace

class SpreadsheetCsvTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void linesOfLiveReadings_data();
    void linesOfLiveReadings();
    void quotingAndOffsets();
    void recordsFromOlderTexts();
    void readsBackAsMadeLive_data();
    void readsBackAsMadeLive();
    void keepsTheLastReadings();
    void refuses_data();
    void refuses();
    void pythonCsvReadsIt();
};

void SpreadsheetCsvTest::linesOfLiveReadings_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("C") << QLocale::c();
    QTest::newRow("German: a dot all the same") << kGerman;
}

void SpreadsheetCsvTest::linesOfLiveReadings()
{
    QFETCH(QLocale, locale);
    const SharedState s = LogOf(MixedFrames(), locale);
    QCOMPARE(SpreadsheetCsv::exportBytes(s, locale), kMixedLines);
    // A recording numbers by its own count.
    QCOMPARE(SpreadsheetCsv::line(s.record(1), 4711, locale),
             QByteArray("2026-12-13T17:04:15.123+01:00,4711,TYPE K,25.3,24.8,\xe2\x84\x83,\r\n"));
}

void SpreadsheetCsvTest::quotingAndOffsets()
{
    DataRecord r;
    r.Marks.known = true;
    r.Value = 1;
    r.FuncText = "a,b";
    r.UnitText = "say \"K\"";
    r.Arrival =
        QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6), Qt::OffsetFromUTC, -(5 * 3600 + 1800));
    QCOMPARE(SpreadsheetCsv::line(r, 1),
             QByteArray("2026-01-02T03:04:05.006-05:30,1,\"a,b\",1.0,0.0,\"say \"\"K\"\"\",\r\n"));
    r.Arrival = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    r.FuncText = "line\nbreak";
    const QByteArray utc = SpreadsheetCsv::line(r, 2);
    QVERIFY2(utc.startsWith("2026-01-02T03:04:05.000+00:00,2,\"line\nbreak\","), utc);
    // Read back, quotes and the line break inside a field included.
    const SpreadsheetCsv::ReadResult back = SpreadsheetCsv::read(SpreadsheetCsv::heading() + utc);
    QVERIFY2(back.ok(), qPrintable(back.error));
    QCOMPARE(back.records.size(), qsizetype(1));
    QCOMPARE(back.records[0].FuncText, QStringLiteral("line\nbreak"));
    QCOMPARE(back.records[0].UnitText, QStringLiteral("say \"K\""));
}

void SpreadsheetCsvTest::recordsFromOlderTexts()
{
    // Records made from a text report know only their texts: the numbers come from those.
    DataRecord r;
    r.FuncText = "TYPE K";
    r.DataText = "25,3/OL";
    r.UnitText = "K";
    QCOMPARE(SpreadsheetCsv::line(r, 3, kGerman), QByteArray(",3,TYPE K,25.3,,K,\r\n"));
    r.DataText = "OL/,5";
    QCOMPARE(SpreadsheetCsv::line(r, 3, kGerman), QByteArray(",3,TYPE K,,0.5,K,\r\n"));
}

void SpreadsheetCsvTest::readsBackAsMadeLive_data()
{
    linesOfLiveReadings_data();
}

void SpreadsheetCsvTest::readsBackAsMadeLive()
{
    QFETCH(QLocale, locale);
    const SharedState live = LogOf(MixedFrames(), locale);
    const SpreadsheetCsv::ReadResult back =
        SpreadsheetCsv::read(SpreadsheetCsv::exportBytes(live, locale), locale);
    QVERIFY2(back.ok(), qPrintable(back.error));
    QCOMPARE(back.total, qint64(live.DataCount));
    QCOMPARE(back.records.size(), qsizetype(live.DataCount));
    for (int k = 1; k <= live.DataCount; ++k) {
        const DataRecord &a = live.record(k);
        const DataRecord &b = back.records[k - 1];
        QCOMPARE(b.No, k);
        QCOMPARE(b.FuncText, a.FuncText);
        QCOMPARE(b.UnitText, a.UnitText);
        QCOMPARE(b.TimeText, a.TimeText);
        QCOMPARE(b.Arrival, a.Arrival);
        QCOMPARE(b.Marks.hold, a.Marks.hold);
        QCOMPARE(b.Marks.statMode, a.Marks.statMode);
        // What the file cannot hold: an overloaded main's raw value, a hidden second's text.
        if (!a.Marks.mainOverload) QCOMPARE(b.Value, a.Value);
        if (k == 4) {
            QCOMPARE(b.DataText, FormatTenths(0.5, locale) + "/");
            continue;
        }
        QCOMPARE(b.DataText, a.DataText);
    }
    // Written again, the bytes are the same.
    SharedState again;
    for (const DataRecord &r : back.records)
        *again.appendRecord() = r;
    for (int k = 1; k <= again.DataCount; ++k)
        again.record(k).No = k;
    QCOMPARE(SpreadsheetCsv::exportBytes(again, locale), kMixedLines);
}

void SpreadsheetCsvTest::keepsTheLastReadings()
{
    QByteArray bytes = SpreadsheetCsv::heading();
    for (int i = 1; i <= 7; ++i)
        bytes += QByteArray::number(i) == "4"
                     ? QByteArray("\r\n") // a blank line is no reading
                     : QByteArray(",") + QByteArray::number(i * 10) + ",,1.0,2.0,K,\r\n";
    const SpreadsheetCsv::ReadResult r = SpreadsheetCsv::read(bytes, QLocale::c(), 4);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.total, qint64(6));
    QCOMPARE(r.records.size(), qsizetype(4));
    QCOMPARE(r.records.front().No, 1);
    QCOMPARE(r.records.back().No, 4);
    QCOMPARE(r.records.front().TimeText, QString()); // no time: none shown
    // LF line ends and a byte-order mark from another program are read too.
    const SpreadsheetCsv::ReadResult lf = SpreadsheetCsv::read(
        "\xEF\xBB\xBFtime,reading,function,main,second,unit,flags\n,1,,2.5,,K,T1\n");
    QVERIFY2(lf.ok(), qPrintable(lf.error));
    QCOMPARE(lf.records.size(), qsizetype(1));
    QCOMPARE(lf.records[0].DataText, QStringLiteral("2.5/"));
    QVERIFY(SpreadsheetCsv::looksLikeOne("time,reading,function,main,second,unit,flags\n"));
    QVERIFY(!SpreadsheetCsv::looksLikeOne("\"NO.\",\"FUNC\",\"DATA\",\"UNIT\",\"TIME\"\r\n"));
}

void SpreadsheetCsvTest::refuses_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const QByteArray h = SpreadsheetCsv::heading();
    const QByteArray ok = "2026-12-13T17:04:15.123+01:00,1,TYPE K,25.3,24.8,K,\r\n";
    QTest::newRow("empty") << QByteArray() << "heading";
    QTest::newRow("the older CSV")
        << QByteArray("\"NO.\",\"FUNC\",\"DATA\",\"UNIT\",\"TIME\"\r\n") << "heading";
    QTest::newRow("a text report")
        << QByteArray("Vantrel DATA REPORT\t1.1.26\t10:00:00\r\n") << "heading";
    QTest::newRow("fields") << h + ok + "x,1,2\r\n"
                            << "line 3: 3 fields";
    QTest::newRow("comma decimal") << h + "2026-12-13T17:04:15+01:00,1,TYPE K,25,3,24,8,K,\r\n"
                                   << "line 2: 9 fields";
    QTest::newRow("time") << h + "13.12.26\\17:04:15,1,TYPE K,25.3,24.8,K,\r\n"
                          << "line 2: the time";
    QTest::newRow("no offset") << h + "2026-12-13T17:04:15,1,TYPE K,25.3,24.8,K,\r\n"
                               << "line 2: the time";
    QTest::newRow("no such day") << h + "2026-02-30T17:04:15Z,1,TYPE K,25.3,24.8,K,\r\n"
                                 << "line 2: the time";
    const QByteArray leadingDot = QByteArray(ok).replace("25.3", ".5");
    QTest::newRow("number") << h + ok + leadingDot << "line 3: a value";
    QTest::newRow("OL as text") << h + ",1,TYPE K,OL,24.8,K,\r\n"
                                << "line 2: a value";
    QTest::newRow("reading") << h + ",x,TYPE K,1.0,24.8,K,\r\n"
                             << "line 2: the reading";
    QTest::newRow("flag") << h + ",1,TYPE K,1.0,24.8,K,LOCK\r\n"
                          << "line 2: unknown flag LOCK";
    QTest::newRow("open quote") << h + ",1,\"TYPE K,1.0,24.8,K,\r\n"
                                << "line 2: a quoted";
    QTest::newRow("stray quote") << h + ",1,TY\"PE,1.0,24.8,K,\r\n"
                                 << "line 2: a quote";
    QTest::newRow("not UTF-8") << h + ",1,TYPE K,1.0,24.8,\xb0"
                                      "C,\r\n"
                               << "line 2: the text is not UTF-8";
}

void SpreadsheetCsvTest::refuses()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const SpreadsheetCsv::ReadResult r = SpreadsheetCsv::read(bytes);
    QVERIFY(!r.ok());
    QVERIFY2(r.error.startsWith(reason) || (reason == "heading" && r.error.contains(reason)),
             qPrintable(r.error));
    QVERIFY(r.records.isEmpty());
}

void SpreadsheetCsvTest::pythonCsvReadsIt()
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) QSKIP("python3 is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("run.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const SharedState s = LogOf(MixedFrames(), kGerman);
    file.write(SpreadsheetCsv::exportBytes(s, kGerman));
    file.close();
    // What a spreadsheet-style reader makes of it: the heading, numbers as floats, empty cells,
    // times with their offset.
    const QString script = QStringLiteral(R"(
import csv, sys, datetime
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    rows = list(csv.DictReader(f, strict=True))
for r in rows:
    t = datetime.datetime.fromisoformat(r['time'])
    num = lambda s: repr(float(s)) if s else '-'
    print(t.utcoffset().seconds, int(r['reading']), r['function'] or '-', num(r['main']),
          num(r['second']), r['unit'], r['flags'] or '-')
)");
    QProcess p;
    p.start(python, {QStringLiteral("-c"), script, path});
    QVERIFY(p.waitForFinished(60000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()),
             QStringLiteral("3600 1 TYPE K 25.3 24.8 \u2103 -\n"
                            "3600 2 TYPE K - 24.8 \u2103 -\n"
                            "3600 3 TYPE K 25.3 - \u2103 -\n"
                            "3600 4 TYPE K 0.5 - \u2103 T1\n"
                            "3600 5 TYPE J -12.3 130.0 \u2109 HOLD MEM MAX\n"
                            "3600 6 TYPE K 0.0 5.0 \u2103 MIN\n"
                            "3600 7 TYPE K 0.5 0.0 \u2103 T1 AVG\n"
                            "3600 8 - 1.0 2.0 \u2103 -\n"));
}

QTEST_GUILESS_MAIN(SpreadsheetCsvTest)
#include "tst_spreadsheetcsv.moc"
