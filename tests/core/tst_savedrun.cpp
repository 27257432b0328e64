// Saved runs read back: the text report and the CSV export of a log give back the records the
// receive cycle made, times included (in the C and a comma locale, and in a locale other than
// the one they were written in), files that are none are refused with the reason, texts that
// would break a file or run in a spreadsheet come back whole, and a file longer than a log gives
// its last readings in bounded memory, telling its progress and stopping when told. The alarm
// events a text report or a spreadsheet file holds come back in their places, those of the
// readings a long file leaves out left out with them.
#include "alarmevents.h"
#include "core/csvexport.h"
#include "core/csvstyle.h"
#include "core/receivecycle.h"
#include "core/savedrun.h"
#include "core/sharedstate.h"
#include "core/spreadsheetcsv.h"
#include "core/textreport.h"
#include "core/texts.h"
#include "testdata.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

const QDateTime kNow(QDate(2026, 12, 13), QTime(17, 4, 15));

QString WriteFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
    return path;
}

// Frames of every kind a display shows: types, units and none, overloads, negatives, single
// input, values without a decimal, and a frame without a unit after one with.
void LogVariedReadings(SharedState &state, const QLocale &locale)
{
    QList<FrameFields> frames;
    frames << Reading(25.3, 24.8) << Reading(-123.4, 0.5, 2, 2) << Reading(0, 0, 0, 0);
    FrameFields overload = Reading(100, -7.5, 7, 3);
    overload.main.overload = true;
    overload.main.raw = 4321; // the number an overloaded display still sends
    frames << overload;
    FrameFields single = Reading(18.2, 0, 3, 1);
    single.singleInput = true;
    frames << single;
    FrameFields whole = Reading(0, 0, 5, 0);
    whole.main = {6000, false, true, false}; // -6000 without a decimal: "-6000.0"
    whole.second.overload = true;
    frames << whole;
    for (int i = 0; i < frames.size(); ++i)
        QVERIFY(ReceiveFrame(state, Frame(frames[i]), kNow.addSecs(i), locale));
}

void CompareRecords(const QList<DataRecord> &read, const SharedState &state, bool overloadValue)
{
    QCOMPARE(read.size(), state.DataCount);
    for (int i = 0; i < read.size(); ++i) {
        const DataRecord &want = state.record(i + 1);
        const DataRecord &got = read.at(i);
        QCOMPARE(got.No, want.No);
        QCOMPARE(got.FuncText, want.FuncText);
        QCOMPARE(got.DataText, want.DataText);
        QCOMPARE(got.UnitText, want.UnitText);
        QCOMPARE(got.TimeText, want.TimeText);
        // The time back from its text, to the second the text holds.
        QCOMPARE(got.Arrival, QDateTime(want.Arrival.date(), want.Arrival.time()));
        // An overloaded main display kept its number only in memory.
        if (want.DataText.startsWith(QLatin1String("OL/")) && !overloadValue)
            QCOMPARE(got.Value, 0.0);
        else
            QCOMPARE(got.Value, want.Value);
    }
}

} // namespace

class SavedRunTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void valueFromDataText_data();
    void valueFromDataText();
    void refused_data();
    void refused();
    void refusesWhatIsNoFile();
    void longFileGivesItsLastReadings();
    void spreadsheetFiles();
    void timesInAnotherLocale_data();
    void timesInAnotherLocale();
    void oddTextsComeBackWhole();
    void progressAndCancel();
};

void SavedRunTest::roundTrip_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("csv");
    QTest::newRow("report, C") << QLocale::c() << false;
    QTest::newRow("csv, C") << QLocale::c() << true;
    QTest::newRow("report, German") << QLocale(QLocale::German, QLocale::Germany) << false;
    QTest::newRow("csv, German") << QLocale(QLocale::German, QLocale::Germany) << true;
}

void SavedRunTest::roundTrip()
{
    QFETCH(QLocale, locale);
    QFETCH(bool, csv);
    SharedState state;
    ResetToStartupDefaults(state);
    LogVariedReadings(state, locale);
    // The report keeps the run's alarms after its readings; the quoted CSV has no place for
    // them.
    const QList<RunEvent> events = {
        RunEventOf({.value = 61.5}, 1, kNow.addMSecs(200)),
        RunEventOf({.rises = false, .value = 57.5}, 4, kNow.addSecs(3)),
        RunEventOf({.kind = AlarmKind::Open}, 6, kNow.addSecs(5)),
    };
    QTemporaryDir dir;
    const QByteArray plain = TextReportBytes(state, kLoggerReportTitle, kNow, locale);
    const QByteArray bytes =
        csv ? CsvBytes(state) : TextReportBytes(state, kLoggerReportTitle, kNow, locale, events);
    if (!csv) {
        // The report's readings as they always were; an empty line, then a line an event.
        QVERIFY(bytes.startsWith(plain));
        const QList<QByteArray> after = bytes.mid(plain.size()).split('\n');
        QCOMPARE(after.size(), events.size() + 2);
        QCOMPARE(after.first(), "\r");
        QCOMPARE(after[1], "1\t" + RecordTimeText(kNow, locale).toUtf8() + "\t" +
                               events[0].text.toUtf8() + '\r');
    }
    const SavedRun run = ReadSavedRun(WriteFile(dir, QStringLiteral("run"), bytes));
    QVERIFY2(run.refusal.isEmpty(), qPrintable(run.refusal));
    QCOMPARE(run.kind, csv ? SavedRun::Kind::ExportCsv : SavedRun::Kind::TextReport);
    QCOMPARE(run.found, qint64(state.DataCount));
    CompareRecords(run.records, state, false);
    QCOMPARE(run.events.size(), csv ? 0 : events.size());
    for (qsizetype i = 0; i < run.events.size(); ++i) {
        QCOMPARE(run.events[i].after, events[i].after);
        QCOMPARE(run.events[i].text, events[i].text);
        // The time to the second its text holds.
        QCOMPARE(run.events[i].time, QDateTime(kNow.date(), events[i].time.time().addMSecs(
                                                                -events[i].time.time().msec())));
        QVERIFY(!run.events[i].offsetKnown);
    }

    // Saved again, the file is the same byte for byte.
    SharedState again;
    ResetToStartupDefaults(again);
    for (const DataRecord &r : run.records)
        *again.appendRecord() = r;
    QCOMPARE(csv ? CsvBytes(again)
                 : TextReportBytes(again, kLoggerReportTitle, kNow, locale, run.events),
             bytes);
}

void SavedRunTest::valueFromDataText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << "25.3/24.8" << true << 25.3;
    QTest::newRow("no leading zero") << ".5/.0" << true << 0.5;
    QTest::newRow("negative") << "-123.4/OL" << true << -123.4;
    QTest::newRow("comma") << "-12,5/3,0" << true << -12.5;
    QTest::newRow("overload") << "OL/24.8" << true << 0.0;
    QTest::newRow("whole") << "65535.0/.0" << true << 65535.0;
    QTest::newRow("two decimals") << "25.35/24.8" << false << 0.0;
    QTest::newRow("no decimal") << "25/24.8" << false << 0.0;
    QTest::newRow("minus zero") << "-.0/.0" << false << 0.0;
    QTest::newRow("hidden second") << "25.3/" << true << 25.3;
    QTest::newRow("one part") << "25.3" << false << 0.0;
    QTest::newRow("three parts") << "25.3/24.8/1.0" << false << 0.0;
    QTest::newRow("letters") << "ab.c/24.8" << false << 0.0;
    QTest::newRow("blank") << " 25.3/24.8" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
}

void SavedRunTest::valueFromDataText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);
    const std::optional<double> got = ValueFromDataText(text);
    QCOMPARE(got.has_value(), valid);
    if (valid) QCOMPARE(*got, value);
}

void SavedRunTest::refused_data()
{
    const QByteArray report = "Vantrel Data Logger\t12/13/26\t5:04:15 PM\r\n\r\n";
    const QByteArray csv = "\"NO.\",\"FUNC\",\"DATA\",\"UNIT\",\"TIME\"\r\n";
    const QByteArray line = "1\tTYPE K\t25.3/24.8\t\u2103\t12/13/26\\5:04:15 PM\r\n";
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty") << QByteArray() << "It is empty.";
    QTest::newRow("foreign text") << QByteArray("hello\nworld\n") << "neither a text report";
    QTest::newRow("random bytes") << QByteArray("\x00\x01\xff\xfe\n\x13", 6)
                                  << "neither a text report";
    QTest::newRow("title only") << report << "It holds no readings.";
    QTest::newRow("heading only") << csv << "It holds no readings.";
    QTest::newRow("report: damaged line 4") << report + line + "2\tTYPE K\t25.3/24.8\r\n"
                                            << "Line 4 is not a reading";
    QTest::newRow("report: no event after the readings")
        << report + line + "\r\n" + line << "Line 5 is not a reading";
    QTest::newRow("report: an event without words")
        << report + line + "\r\n1\t12/13/26\\5:04:15 PM\t\r\n"
        << "Line 5 is not a reading";
    QTest::newRow("report: no empty line")
        << QByteArray("Vantrel DATA REPORT\t1\t2\r\n") + line << "Line 2 is not a reading";
    QTest::newRow("report: unknown unit")
        << report + "1\tTYPE K\t25.3/24.8\tmV\t12/13/26\\5:04:15 PM\r\n"
        << "Line 3 is not a reading";
    QTest::newRow("report: unknown type")
        << report + "1\tTYPE X\t25.3/24.8\t\u2103\t12/13/26\\5:04:15 PM\r\n"
        << "Line 3 is not a reading";
    QTest::newRow("csv: report lines") << csv + line << "Line 2 is not a reading";
    QTest::newRow("csv: open quote")
        << csv + "1,\"TYPE K\",\"25.3/24.8,\"\u2103\",\"12/13/26\\5:04:15 PM\"\r\n"
        << "Line 2 is not a reading";
    QTest::newRow("csv: empty line")
        << csv + "\r\n1,\"TYPE K\",\"25.3/24.8\",\"\u2103\",\"t\\t\"\r\n"
        << "Line 2 is not a reading";
    QTest::newRow("overlong line") << report + QByteArray(10000, 'x') + "\n"
                                   << "Line 3 is not a reading";
    QTest::newRow("invalid UTF-8")
        << report + "1\tTYPE K\t25.3/24.8\t\xff\t12/13/26\\5:04:15 PM\r\n"
        << "Line 3 is not a reading";
    QTest::newRow("csv: a tab in a text")
        << csv + "1,\"TYPE K\",\"25.3/24.8\",\"K\",\"12/13/26\\5:04\t15\"\r\n"
        << "Line 2 is not a reading";
    QTest::newRow("csv: a formula as type")
        << csv + "1,\"'=TYPE K\",\"25.3/24.8\",\"K\",\"12/13/26\\5:04:15\"\r\n"
        << "Line 2 is not a reading";
    QTest::newRow("spreadsheet: semicolons under the comma heading")
        << SpreadsheetCsv::heading() + ";;1;TYPE K;T1;1,0;;K;\r\n"
        << "Line 2 is not a reading as this program writes it: 2 fields";
}

void SavedRunTest::refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const SavedRun run = ReadSavedRun(WriteFile(dir, QStringLiteral("file"), bytes));
    QCOMPARE(run.kind, SavedRun::Kind::None);
    QVERIFY(run.records.isEmpty());
    QVERIFY2(run.refusal.contains(reason), qPrintable(run.refusal));
}

void SavedRunTest::refusesWhatIsNoFile()
{
    QTemporaryDir dir;
    QVERIFY(ReadSavedRun(dir.path()).refusal.contains(QLatin1String("folder")));
    QVERIFY(!ReadSavedRun(dir.filePath(QStringLiteral("missing"))).refusal.isEmpty());
    // A named pipe nobody writes to is refused at once, not waited on.
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QCOMPARE(ReadSavedRun(fifo).refusal, QStringLiteral("It is not a regular file."));
}

void SavedRunTest::longFileGivesItsLastReadings()
{
    // A CSV export of more readings than a log holds (two logs run together by hand, say),
    // with a final line that has no line end.
    constexpr int kReadings = MaxLogSize + 7;
    QByteArray bytes = "\"NO.\",\"FUNC\",\"DATA\",\"UNIT\",\"TIME\"\r\n";
    for (int i = 1; i <= kReadings; ++i) {
        bytes += QByteArray::number(i) + ",\"TYPE J\",\"" + QByteArray::number(i % 1000) +
                 ".5/.0\",\"K\",\"13.12.26\\17:04:15\"";
        if (i < kReadings) bytes += "\r\n";
    }
    QTemporaryDir dir;
    const SavedRun run = ReadSavedRun(WriteFile(dir, QStringLiteral("long.csv"), bytes));
    QVERIFY2(run.refusal.isEmpty(), qPrintable(run.refusal));
    QCOMPARE(run.found, qint64(kReadings));
    QCOMPARE(run.records.size(), MaxLogSize);
    // Renumbered from 1; the first kept is the file's eighth reading, the last its last.
    QCOMPARE(run.records.first().No, 1);
    QCOMPARE(run.records.first().DataText, QStringLiteral("8.5/.0"));
    QCOMPARE(run.records.first().Value, 8.5);
    QCOMPARE(run.records.last().No, MaxLogSize);
    QCOMPARE(run.records.last().DataText, QStringLiteral("7.5/.0")); // 50007 % 1000
}

void SavedRunTest::spreadsheetFiles()
{
    QLocale::setDefault(QLocale::c());
    QTemporaryDir dir;
    // An export: the spreadsheet reader's records, read through in batches.
    SharedState state;
    ResetToStartupDefaults(state);
    LogVariedReadings(state, QLocale::c());
    SavedRun run = ReadSavedRun(
        WriteFile(dir, QStringLiteral("export.csv"), SpreadsheetCsv::exportBytes(state)));
    QVERIFY2(run.refusal.isEmpty(), qPrintable(run.refusal));
    QCOMPARE(run.kind, SavedRun::Kind::SpreadsheetCsv);
    QCOMPARE(run.records.size(), state.DataCount);
    for (int n = 1; n <= state.DataCount; ++n) {
        QCOMPARE(run.records.at(n - 1).TimeText, state.record(n).TimeText);
        QCOMPARE(run.records.at(n - 1).FuncText, state.record(n).FuncText);
    }

    // A night's recording: more lines than a log holds, over several batches, with gaps in
    // its reading numbers (an interval); the last readings, renumbered.
    const DataRecord &sample = state.record(1);
    // An alarm after every 10000th reading: those of the readings kept come back, counted
    // among them.
    constexpr int kLines = MaxLogSize + 25003;
    QByteArray bytes = SpreadsheetCsv::heading();
    for (int i = 1; i <= kLines; ++i) {
        bytes += SpreadsheetCsv::line(sample, qint64(i) * 10);
        if (i % 10000 == 0)
            bytes +=
                SpreadsheetCsv::eventLine(RunEventOf({.value = double(i)}, i, kNow.addSecs(i)));
    }
    run = ReadSavedRun(WriteFile(dir, QStringLiteral("night.csv"), bytes));
    QVERIFY2(run.refusal.isEmpty(), qPrintable(run.refusal));
    QCOMPARE(run.found, qint64(kLines));
    QCOMPARE(run.records.size(), MaxLogSize);
    QCOMPARE(run.records.first().No, 1);
    QCOMPARE(run.records.last().No, MaxLogSize);
    QCOMPARE(run.records.last().DataText, sample.DataText);
    QCOMPARE(run.events.size(), qsizetype(5));
    for (qsizetype k = 0; k < run.events.size(); ++k) {
        const qint64 i = (k + 3) * 10000;
        QCOMPARE(run.events[k].after, i - (kLines - MaxLogSize));
        QCOMPARE(run.events[k].time, kNow.addSecs(i));
        QVERIFY(run.events[k].text.contains(QStringLiteral("main reading %1 ").arg(i)));
    }

    // A damaged line in a later batch is named by its place in the file.
    const qsizetype at = bytes.indexOf('\n', 0);
    qsizetype lineStart = at;
    for (int line = 2; line < 30005; ++line)
        lineStart = bytes.indexOf('\n', lineStart + 1);
    bytes.insert(lineStart + 1, "not,a,reading\r\n");
    run = ReadSavedRun(WriteFile(dir, QStringLiteral("damaged.csv"), bytes));
    QVERIFY(run.events.isEmpty());
    QCOMPARE(run.kind, SavedRun::Kind::None);
    QVERIFY2(run.refusal.startsWith(QLatin1String("Line 30005 is not a reading")),
             qPrintable(run.refusal));

    // The semicolon style over several batches: a unit shown once is carried on into the next
    // batch, as the display carried it.
    DataRecord noUnit = sample;
    noUnit.Marks.unitShown = false;
    const CsvStyle semicolon(CsvStyle::Kind::SemicolonComma);
    bytes = SpreadsheetCsv::heading(semicolon) + SpreadsheetCsv::line(sample, 1, semicolon);
    for (int i = 2; i <= 45000; ++i)
        bytes += SpreadsheetCsv::line(noUnit, i, semicolon);
    run = ReadSavedRun(WriteFile(dir, QStringLiteral("semicolon.csv"), bytes));
    QVERIFY2(run.refusal.isEmpty(), qPrintable(run.refusal));
    QCOMPARE(run.found, qint64(45000));
    QCOMPARE(run.records.last().UnitText, sample.UnitText);
    QVERIFY(!run.records.last().Marks.unitShown);
    QCOMPARE(run.records.last().DataText, sample.DataText);
}

void SavedRunTest::timesInAnotherLocale_data()
{
    QTest::addColumn<QLocale>("written");
    QTest::addColumn<bool>("csv");
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    QTest::newRow("report, en_US") << us << false;
    QTest::newRow("csv, en_US") << us << true;
    QTest::newRow("report, German") << german << false;
    QTest::newRow("csv, German") << german << true;
    QTest::newRow("report, Japanese") << QLocale(QLocale::Japanese, QLocale::Japan) << false;
}

void SavedRunTest::timesInAnotherLocale()
{
    // Written in one locale, opened in another: the times are found in the writer's forms (a
    // two-digit year in the century nearest the report's date, or today's).
    QFETCH(QLocale, written);
    QFETCH(bool, csv);
    SharedState state;
    ResetToStartupDefaults(state);
    const QDateTime pm(QDate(2026, 7, 3), QTime(21, 5, 9));
    for (int i = 0; i < 3; ++i)
        QVERIFY(ReceiveFrame(state, Frame(Reading(i)), pm.addSecs(i * 3600), written));
    QTemporaryDir dir;
    const QByteArray bytes =
        csv ? CsvBytes(state) : TextReportBytes(state, kReportTitle, pm.addDays(1), written);
    QLocale::setDefault(QLocale::c());
    const SavedRun run = ReadSavedRun(WriteFile(dir, QStringLiteral("run"), bytes));
    QVERIFY2(run.refusal.isEmpty(), qPrintable(run.refusal));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(run.records[i].Arrival, pm.addSecs(i * 3600));
        QCOMPARE(run.records[i].TimeText, state.record(i + 1).TimeText);
    }
    SharedState opened;
    TakeIntoLog(opened, run.records);
    QCOMPARE(SpreadsheetCsv::readingsWithoutTime(opened), 0);
    QVERIFY(SpreadsheetCsv::exportBytes(opened).contains("\r\n2026-07-03T22:05:09.000,,2,"));
}

void SavedRunTest::oddTextsComeBackWhole()
{
    // Texts an opened file can bring into the log (a time text is free text to the older
    // files): quotes and formula-looking texts go through both CSV files and the report and
    // come back as they were.
    SharedState state;
    ResetToStartupDefaults(state);
    const QStringList times = {QStringLiteral("=HYPERLINK(\"x\")\\1"),
                               QStringLiteral("say \"a\"\\2"), QStringLiteral("'+1\\3"),
                               QStringLiteral("-2+3\\4")};
    for (const QString &time : times) {
        DataRecord *r = state.appendRecord();
        r->No = state.DataCount;
        r->FuncText = QStringLiteral("TYPE K");
        r->DataText = QStringLiteral("-12.5/.0");
        r->Value = -12.5;
        r->UnitText = QStringLiteral("K");
        r->TimeText = time;
    }
    const QByteArray csv = CsvBytes(state);
    QVERIFY2(csv.contains(",\"'=HYPERLINK(\"\"x\"\")\\1\"\r\n"), csv.constData());
    QVERIFY2(csv.contains(",\"-12.5/.0\","), csv.constData()); // a reading stays as it is
    QVERIFY(csv.contains(",\"''+1\\3\"\r\n"));
    QVERIFY(csv.contains(",\"'-2+3\\4\"\r\n"));
    QTemporaryDir dir;
    for (const QByteArray &bytes : {csv, TextReportBytes(state, kReportTitle, kNow)}) {
        const SavedRun run = ReadSavedRun(WriteFile(dir, QStringLiteral("odd"), bytes));
        QVERIFY2(run.refusal.isEmpty(), qPrintable(run.refusal));
        QCOMPARE(run.records.size(), times.size());
        for (int i = 0; i < times.size(); ++i)
            QCOMPARE(run.records[i].TimeText, times[i]);
        QVERIFY(!run.records[0].Arrival.isValid()); // no time to read in them
    }
    QCOMPARE(SpreadsheetCsv::readingsWithoutTime(state), 4);
}

void SavedRunTest::progressAndCancel()
{
    const QByteArray bytes = QuotedCsv(30000, "1.5/.0", "K", "13.12.26\\17:04:15");
    QTemporaryDir dir;
    const QString path = WriteFile(dir, QStringLiteral("long.csv"), bytes);
    // Told more than once, further each time, never past the end.
    QList<qint64> told;
    SavedRun run = ReadSavedRun(path, [&](qint64 done, qint64 total) {
        told << done;
        return total == bytes.size();
    });
    QVERIFY2(run.refusal.isEmpty(), qPrintable(run.refusal));
    QCOMPARE(run.found, qint64(30000));
    QVERIFY(told.size() > 2);
    QVERIFY(std::is_sorted(told.begin(), told.end()));
    QVERIFY(told.last() <= bytes.size());
    // Stopped: nothing read, and said so.
    int calls = 0;
    run = ReadSavedRun(path, [&](qint64, qint64) { return ++calls < 2; });
    QCOMPARE(calls, 2);
    QVERIFY(run.cancelled);
    QCOMPARE(run.kind, SavedRun::Kind::None);
    QVERIFY(run.records.isEmpty());
    QCOMPARE(run.found, qint64(0));
    QVERIFY(!run.refusal.isEmpty());
}

QTEST_GUILESS_MAIN(SavedRunTest)
#include "tst_savedrun.moc"
