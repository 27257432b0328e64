// The run view's columns: statistics of the whole log and of any stretch against a plain
// computation (OL readings left out and counted), records of every kind read into readings,
// gaps found in the times, the log followed as it grows, and saved runs read for viewing.
#include "core/receivecycle.h"
#include "core/runfile.h"
#include "core/runseries.h"
#include "core/sharedstate.h"
#include "core/spreadsheetcsv.h"
#include "core/textreport.h"
#include "testdata.h"

#include <cmath>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Start of every log built by LogOf: a time with milliseconds at a fixed offset of one hour from
// UTC.
const QDateTime kAt(QDate(2026, 12, 13), QTime(17, 4, 15, 123), Qt::OffsetFromUTC, 3600);

// Built by aggregate initialisation in the data rows, so the field order matters: Recipe{500, 0,
// 5} sets count, mainOverloadEvery and secondOverloadEvery.
struct Recipe
{
    int count = 0;
    int mainOverloadEvery = 0; // 0: never
    // Same convention as the main one, but it fires where i % n == 1, so the two patterns fall on
    // different readings.
    int secondOverloadEvery = 0;
    // Fires where i % n == 2, clear of both overload patterns.
    int singleInputEvery = 0;
    // Copied into each frame; PlainOf counts a single-input second value only when this is
    // nonzero.
    int statMode = 0;
    // Main values follow base + swing·sin(0.37 i), second values base − swing·cos(0.11 i).
    double base = 20;
    double swing = 30;
};

// A log received live: a wave of values, overloads and single-input frames as the recipe
// says, 19 ms apart.
SharedState LogOf(const Recipe &r, const QDateTime &start = kAt)
{
    SharedState s;
    ResetToStartupDefaults(s);
    for (int i = 0; i < r.count; ++i) {
        FrameFields f =
            Reading(r.base + r.swing * std::sin(i * 0.37), r.base - r.swing * std::cos(i * 0.11));
        // The function code cycles 0, 1, 2, 3.
        f.functionCode = i % 4;
        f.statMode = r.statMode;
        // The test is i % n == 0, so reading 0 is always an overload when this is set, and with 1
        // every main reading is one.
        if (r.mainOverloadEvery && i % r.mainOverloadEvery == 0) f.main.overload = true;
        if (r.secondOverloadEvery && i % r.secondOverloadEvery == 1) f.second.overload = true;
        if (r.singleInputEvery && i % r.singleInputEvery == 2) f.singleInput = true;
        // Each frame arrives 19 ms after the one before it.
        ReceiveFrame(s, Frame(f), start.addMSecs(19 * i), QLocale::c());
    }
    return s;
}

RunSeries SeriesOf(const SharedState &s)
{
    RunSeries series;
    // A fresh series built by following the log once.
    FollowLog(series, s);
    return series;
}

// What each display showed, straight from the records' marks.
struct Plain
{
    QList<double> values;
    qint64 overloads = 0;
};
// Record numbers start at 1, so n = from+1 … to covers series indices from … to−1, the half-open
// stretch summary takes. Example: 37, 170 reads records 38 to 170.
Plain PlainOf(const SharedState &s, RunTrace trace, int from, int to)
{
    Plain p;
    for (int n = from + 1; n <= to; ++n) {
        const DataRecord &r = s.record(n);
        const DisplayMarks &m = r.Marks;
        if (trace == RunTrace::Main) {
            if (m.mainOverload)
                ++p.overloads;
            else
                p.values.append(r.Value);
            continue;
        }
        // A hidden second value adds neither a value nor an overload.
        const bool visible = m.statMode != 0 || !m.singleInput;
        if (visible && m.secondOverload) ++p.overloads;
        if (visible && !m.secondOverload) p.values.append(r.SecondValue);
    }
    return p;
}

// Counts must match exactly. For a non-empty stretch, min and max must match exactly, the mean
// within a relative 1e-9, and the sample standard deviation within a relative 1e-7 with a floor of
// 1e-3.
void CompareWithPlain(const RunSummary &got, const Plain &p)
{
    QCOMPARE(got.count, p.values.size());
    QCOMPARE(got.overloads, p.overloads);
    if (p.values.isEmpty()) return;
    double sum = 0;
    for (const double v : p.values)
        sum += v;
    const double mean = sum / p.values.size();
    double squares = 0;
    for (const double v : p.values)
        squares += (v - mean) * (v - mean);
    // Divides by n − 1; a single value gives 0.
    const double sd = p.values.size() > 1 ? std::sqrt(squares / (p.values.size() - 1)) : 0;
    QCOMPARE(got.min, *std::min_element(p.values.begin(), p.values.end()));
    QCOMPARE(got.max, *std::max_element(p.values.begin(), p.values.end()));
    QVERIFY2(std::abs(got.mean - mean) <= 1e-9 * std::max(1.0, std::abs(mean)),
             qPrintable(QStringLiteral("mean %1, plain %2").arg(got.mean, 0, 'g', 17).arg(mean)));
    QVERIFY2(std::abs(got.standardDeviation() - sd) <= 1e-7 * std::max(1e-3, sd),
             qPrintable(QStringLiteral("s.d. %1, plain %2")
                            .arg(got.standardDeviation(), 0, 'g', 17)
                            .arg(sd, 0, 'g', 17)));
}

// Returns an empty path if writing fails, so the read that follows gets no file.
QString WriteFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
    return path;
}

} // namespace

class RunSeriesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void statisticsMatchPlainComputation_data();
    void statisticsMatchPlainComputation();
    void olderRecordsGiveTheirTexts_data();
    void olderRecordsGiveTheirTexts();
    void pausesAreGaps();
    void aReadingWithoutTimeTurnsTheAxisToNumbers();
    void followsTheLog();
    void readsARecordingForViewing();
    void refusesWhatIsNoRun();
};

void RunSeriesTest::statisticsMatchPlainComputation_data()
{
    QTest::addColumn<Recipe>("recipe");
    QTest::newRow("one reading") << Recipe{1};
    // 200 readings, so the stretches below start and end inside the log as well as at its ends.
    QTest::newRow("three blocks and a bit") << Recipe{200};
    QTest::newRow("main OL every 7th") << Recipe{500, 7};
    QTest::newRow("second OL every 5th") << Recipe{500, 0, 5};
    QTest::newRow("single input every 3rd hides the second") << Recipe{500, 0, 0, 3};
    QTest::newRow("a statistics mode shows it again") << Recipe{300, 0, 0, 3, 2};
    QTest::newRow("every main OL") << Recipe{150, 1};
    QTest::newRow("high values, small spread") << Recipe{5000, 11, 0, 0, 0, 6000, 0.2};
    // MaxLogSize readings with all three patterns at once.
    QTest::newRow("a full log") << Recipe{MaxLogSize, 13, 17, 29};
}

void RunSeriesTest::statisticsMatchPlainComputation()
{
    QFETCH(Recipe, recipe);
    const SharedState log = LogOf(recipe);
    const RunSeries series = SeriesOf(log);
    QCOMPARE(series.size(), log.DataCount);
    for (const RunTrace trace : {RunTrace::Main, RunTrace::Second}) {
        // The whole log, then stretches that start and end inside blocks and on their edges.
        CompareWithPlain(series.summary(trace, 0, series.size()),
                         PlainOf(log, trace, 0, log.DataCount));
        // The last pair runs backwards; the others cut the log at different points.
        for (const auto &[from, to] : {std::pair{37, 170}, std::pair{64, 128}, std::pair{5, 6},
                                       std::pair{0, 63}, std::pair{130, 129}}) {
            // The end is clamped to the log. With one reading, 37–170 becomes 37–1 and takes the
            // empty branch.
            const int end = std::min(to, log.DataCount);
            // An empty or backwards stretch gives a count of zero, asked with the unclamped end.
            if (from >= end) {
                QCOMPARE(series.summary(trace, from, to).count, 0);
                continue;
            }
            CompareWithPlain(series.summary(trace, from, end), PlainOf(log, trace, from, end));
            double min = 0, max = 0;
            const Plain p = PlainOf(log, trace, from, end);
            // extremes reports true exactly when the stretch holds a value to compare.
            QCOMPARE(series.extremes(trace, from, end, min, max), !p.values.isEmpty());
        }
    }
}

void RunSeriesTest::olderRecordsGiveTheirTexts_data()
{
    QTest::addColumn<QString>("dataText");
    QTest::addColumn<bool>("mainShown");
    QTest::addColumn<bool>("mainOverload");
    QTest::addColumn<bool>("secondShown");
    QTest::addColumn<bool>("secondOverload");
    QTest::addColumn<double>("second");
    QTest::newRow("both") << "25.3/24.8" << true << false << true << false << 24.8;
    QTest::newRow("a comma's decimal mark") << "25,3/-.5" << true << false << true << false << -0.5;
    QTest::newRow("main OL") << "OL/24.8" << false << true << true << false << 24.8;
    QTest::newRow("second OL") << "25.3/OL" << true << false << false << true << 0.0;
    QTest::newRow("no second") << "25.3/" << true << false << false << false << 0.0;
    // Without a slash only the main value is shown; the number comes from Value, not the text.
    QTest::newRow("no data text") << "7" << true << false << false << false << 0.0;
}

void RunSeriesTest::olderRecordsGiveTheirTexts()
{
    QFETCH(QString, dataText);
    DataRecord record;
    record.No = 4;
    record.Value = 25.3;
    record.DataText = dataText;
    record.FuncText = QStringLiteral("TYPE J");
    record.UnitText = kDegreeFahrenheit;
    // A record without an arrival time gives an untimed reading.
    const RunReading r = RunReadingOf(record);
    QVERIFY(!r.timed);
    QTEST(r.shown[0], "mainShown");
    QTEST(r.overload[0], "mainOverload");
    QTEST(r.shown[1], "secondShown");
    QTEST(r.overload[1], "secondOverload");
    if (r.shown[1]) QTEST(r.value[1], "second");
    // The codes the type text "TYPE J" and the Fahrenheit unit text are expected to give.
    QCOMPARE(r.type, 2);
    QCOMPARE(r.unit, 2);
    // No function is taken from these texts.
    QVERIFY(!r.function);
}

void RunSeriesTest::pausesAreGaps()
{
    // 19 ms apart, then pauses: 0.5 s (a slow frame, joined), 3 s (a re-attach), 0.5 s.
    // A recording kept a reading a minute: its minutes are no gaps, a ten-minute pause is.
    RunSeries series;
    qint64 t = kAt.toMSecsSinceEpoch();
    // Each call appends a timed reading `step` ms after the last one.
    const auto add = [&](qint64 step) {
        t += step;
        RunReading r;
        r.timed = true;
        r.x = t;
        series.append(r);
    };
    for (int i = 0; i < 20; ++i)
        add(19);
    add(500);
    add(19);
    add(3000);
    add(19);
    for (int i = 0; i < 10; ++i)
        add(60000);
    add(600000);
    add(60000);
    // Trace: the 3000 ms step lands at index 22, the first minute at 24, the ten minutes at 34;
    // the 500 ms step at 20 and minutes 25 to 33 and 35 are no gaps.
    QList<qint64> gaps;
    for (qint64 i = 0; i < series.size(); ++i)
        if (series.gapBefore(i)) gaps.append(i);
    // The first minute after the 19 ms readings is a gap too: so the trace reads.
    QCOMPARE(gaps, (QList<qint64>{22, 24, 34}));

    // A clock set back never runs the axis backwards.
    const qint64 newest = series.x(series.size() - 1);
    RunReading back;
    back.timed = true;
    // An hour before the newest reading; the check shows the stored x stays at the newest.
    back.x = newest - 3600000;
    series.append(back);
    QCOMPARE(series.x(series.size() - 1), newest);
}

void RunSeriesTest::aReadingWithoutTimeTurnsTheAxisToNumbers()
{
    SharedState log = LogOf(Recipe{5});
    // Only this record has no arrival, yet the whole axis becomes reading numbers 1…n with no
    // gaps.
    log.appendRecord()->DataText = QStringLiteral("1.0/2.0"); // an older file's reading
    const RunSeries series = SeriesOf(log);
    QCOMPARE(series.axis(), RunAxis::ReadingNumber);
    for (qint64 i = 0; i < series.size(); ++i) {
        QCOMPARE(series.x(i), i + 1);
        QVERIFY(!series.gapBefore(i));
    }
}

void RunSeriesTest::followsTheLog()
{
    SharedState log = LogOf(Recipe{100, 9});
    RunSeries series;
    FollowLog(series, log);
    const SharedState more = LogOf(Recipe{150, 9});
    // Records 101 to 150 are copied from `more`, so the grown log equals it and the summary is
    // compared with PlainOf(more).
    for (int n = 101; n <= 150; ++n)
        *log.appendRecord() = more.record(n);
    FollowLog(series, log);
    QCOMPARE(series.size(), 150);
    CompareWithPlain(series.summary(RunTrace::Main, 0, 150), PlainOf(more, RunTrace::Main, 0, 150));
    QCOMPARE(series.x(149), more.record(150).Arrival.toMSecsSinceEpoch());

    // A log cleared and filled again with fewer readings is taken afresh.
    log.clearLog();
    // Ten records, 141 to 150 of `more`, so the first x must be record 141's arrival.
    for (int n = 1; n <= 10; ++n)
        *log.appendRecord() = more.record(140 + n);
    FollowLog(series, log);
    QCOMPARE(series.size(), 10);
    QCOMPARE(series.x(0), more.record(141).Arrival.toMSecsSinceEpoch());
}

void RunSeriesTest::readsARecordingForViewing()
{
    // A recording longer than a log and than a batch, read whole; another read stops at the
    // readings it may keep and counts the rest. Its alarm events are no readings.
    QTemporaryDir dir;
    SharedState log = LogOf(Recipe{45000, 7, 5, 3});
    QList<RunEvent> events;
    // Two events share a reading; the counts below show that events add no readings.
    for (const qint64 after : {30000, 30000, 45000})
        events.append({after, log.record(std::int32_t(after)).Arrival, QStringLiteral("alarm")});
    QByteArray bytes = SpreadsheetCsv::exportBytes(log, CsvStyle(), events);
    const SharedState more = LogOf(Recipe{20000, 11}, kAt.addSecs(3600));
    for (int n = 1; n <= more.DataCount; ++n)
        bytes += SpreadsheetCsv::line(more.record(n), 45000 + n);
    const QString path = WriteFile(dir, QStringLiteral("night.csv"), bytes);

    const RunFileResult whole = ReadRunForViewing(path);
    QVERIFY2(whole.refusal.isEmpty(), qPrintable(whole.refusal));
    QCOMPARE(whole.found, 65000);
    QCOMPARE(whole.series.size(), 65000);
    const RunSeries fromLog = SeriesOf(log);
    for (const RunTrace trace : {RunTrace::Main, RunTrace::Second}) {
        const RunSummary a = whole.series.summary(trace, 0, 45000);
        const RunSummary b = fromLog.summary(trace, 0, 45000);
        QCOMPARE(a.count, b.count);
        QCOMPARE(a.overloads, b.overloads);
        QCOMPARE(a.min, b.min);
        QCOMPARE(a.max, b.max);
    }
    QCOMPARE(whole.series.x(44999), fromLog.x(44999));
    QCOMPARE(whole.series.x(64999), more.record(20000).Arrival.toMSecsSinceEpoch());

    // Limited to 30000 readings; found still counts every reading in the file.
    const RunFileResult cut = ReadRunForViewing(path, nullptr, 30000);
    QVERIFY(cut.refusal.isEmpty());
    QCOMPARE(cut.found, 65000);
    QCOMPARE(cut.series.size(), 30000);
    QCOMPARE(cut.series.x(29999), fromLog.x(29999));

    // A bad line past the first batch is named by its line in the file.
    QList<QByteArray> lines = bytes.split('\n');
    // Index 25002 is the file's 25003rd line, the number the refusal must name.
    lines[25002] = "2026-12-13T17:04:15.123,+01:00,1,TYPE K,T1/T2,abc,,℃,,";
    const RunFileResult bad =
        ReadRunForViewing(WriteFile(dir, QStringLiteral("bad.csv"), lines.join('\n')));
    QCOMPARE(bad.refusal,
             QStringLiteral("Line 25003 is not a reading as this program writes it: a value is not "
                            "a plain number."));
    // A refused file gives no readings at all.
    QCOMPARE(bad.series.size(), 0);

    // The other kinds go the way Open... reads them: a text report's times are read back.
    const RunFileResult report = ReadRunForViewing(
        WriteFile(dir, QStringLiteral("run.txt"),
                  TextReportBytes(LogOf(Recipe{300, 4}), kReportTitle, kAt.toLocalTime())));
    QVERIFY2(report.refusal.isEmpty(), qPrintable(report.refusal));
    QCOMPARE(report.series.size(), 300);
    QCOMPARE(report.series.axis(), RunAxis::Time);
    // Main overloads every 4th of 300 readings, at 0, 4, …, 296: 75 of them.
    QCOMPARE(report.series.summary(RunTrace::Main, 0, 300).overloads, 75);

    std::atomic<bool> stop{true};
    // Stop is already set, so the read reports cancelled.
    QVERIFY(ReadRunForViewing(path, &stop).cancelled);
}

void RunSeriesTest::refusesWhatIsNoRun()
{
    QTemporaryDir dir;
    QCOMPARE(ReadRunForViewing(dir.path()).refusal, QStringLiteral("It is a folder."));
    QVERIFY(!ReadRunForViewing(dir.filePath(QStringLiteral("missing.csv"))).refusal.isEmpty());
    QCOMPARE(
        ReadRunForViewing(WriteFile(dir, QStringLiteral("empty.csv"), SpreadsheetCsv::heading()))
            .refusal,
        QStringLiteral("It holds no readings."));
    // Text in neither recognised form is refused with a message naming what it is not.
    QVERIFY(ReadRunForViewing(WriteFile(dir, QStringLiteral("other.txt"), "hello\n"))
                .refusal.startsWith(QStringLiteral("It is neither")));
}

QTEST_GUILESS_MAIN(RunSeriesTest)
#include "tst_runseries.moc"
