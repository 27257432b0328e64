// The run view's pure parts: the stretch shown as readings arrive and the user zooms and pans,
// ticks on both axes at any zoom, each column reduced to its minimum and maximum with gaps
// left open, the names of the traces, and what the view model redraws for.
#include "core/runfigure.h"
#include "core/runrange.h"
#include "core/runseries.h"
#include "core/runticks.h"
#include "core/runviewmodel.h"
#include "core/runviewtexts.h"
#include "core/sharedstate.h"

#include <cmath>
#include <QTest>
#include <random>

namespace {

constexpr qint64 kStart = 1'800'000'000'000; // 2027-01-15 08:00:00 UTC
constexpr int kCet = 3600;

RunReading At(qint64 ms, double main, double second = 0, bool secondShown = false)
{
    RunReading r;
    r.timed = true;
    r.x = ms;
    r.utcOffsetSeconds = kCet;
    r.value = {main, second};
    r.shown = {true, secondShown};
    return r;
}

// `count` readings `step` ms apart from kStart, the main value given by `value`.
template <typename Value> RunSeries Evenly(qint64 count, qint64 step, Value value)
{
    RunSeries s;
    s.reserve(count);
    for (qint64 i = 0; i < count; ++i)
        s.append(At(kStart + i * step, value(i)));
    return s;
}

QStringList Labels(const QList<RunTick> &ticks)
{
    QStringList out;
    for (const RunTick &t : ticks)
        out.append(t.label);
    return out;
}

// The column stroke at x, if any.
std::optional<QLine> StrokeAt(const QList<QLine> &lines, int x)
{
    for (const QLine &l : lines)
        if (l.x1() == x && l.x2() == x) return l;
    return std::nullopt;
}

// Whether the trace runs from (fromX, fromY) to (toX, toY): from the column before, the stroke
// at toX reaches fromY; from further away, a line of its own.
bool Joined(const QList<QLine> &lines, int fromX, int fromY, int toX, int toY)
{
    if (toX == fromX + 1) {
        const std::optional<QLine> stroke = StrokeAt(lines, toX);
        return stroke && stroke->y1() <= std::min(fromY, toY) &&
               stroke->y2() >= std::max(fromY, toY);
    }
    for (const QLine &l : lines)
        if (l.p1() == QPoint(fromX, fromY) && l.p2() == QPoint(toX, toY)) return true;
    return false;
}

} // namespace

class RunPlotTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void followsAsReadingsArrive();
    void zoomAndPanStayInsideTheRun();
    void valuesFitWhatIsShown();
    void valueTicks_data();
    void valueTicks();
    void timeTicks_data();
    void timeTicks();
    void columnsHoldTheirMinimumAndMaximum_data();
    void columnsHoldTheirMinimumAndMaximum();
    void gapsAreLeftOpen();
    void linesAreClippedToThePlot();
    void tracesAreNamedByTheirFunction();
    void modelRedrawsOnlyForWhatIsShown();
};

void RunPlotTest::followsAsReadingsArrive()
{
    RunSeries s = Evenly(100, 1000, [](qint64 i) { return double(i); });
    RunRange whole = Settled(RunRange{}, s);
    QCOMPARE(whole.x0, double(kStart));
    QCOMPARE(whole.x1, double(kStart + 99000));

    // Following the newest keeps the width; a run shorter than it starts at the left edge.
    RunRange newest = FollowingNewest(whole, 10000, s);
    QCOMPARE(newest.x1, double(kStart + 99000));
    QCOMPARE(newest.width(), 10000.0);
    RunRange hour = FollowingNewest(whole, 3600000, s);
    QCOMPARE(hour.x0, double(kStart));

    // A stretch the user chose stays where it is as the run grows.
    const RunRange fixed = ZoomedTo(whole, kStart + 10000, kStart + 20000, 0, 50, s);
    QCOMPARE(fixed.follow, RunRange::Follow::None);
    s.append(At(kStart + 100000, 100));
    QCOMPARE(Settled(fixed, s).x0, fixed.x0);
    QCOMPARE(Settled(newest, s).x1, double(kStart + 100000));
    QCOMPARE(Settled(whole, s).x1, double(kStart + 100000));

    // Nothing yet: a stretch of the narrowest width, values 0..100.
    const RunRange empty = Settled(RunRange{}, RunSeries());
    QCOMPARE(empty.width(), MinimumWidth(RunAxis::Time));
    QCOMPARE(empty.y1, 100.0);
}

void RunPlotTest::zoomAndPanStayInsideTheRun()
{
    const RunSeries s = Evenly(1000, 100, [](qint64) { return 1.0; }); // 99.9 s
    const RunRange whole = Settled(RunRange{}, s);
    // Zooming in about a point keeps that point under the pointer.
    const double anchor = kStart + 25000;
    const RunRange in = ZoomedX(whole, anchor, 0.5, s);
    QCOMPARE((anchor - in.x0) / in.width(), (anchor - whole.x0) / whole.width());
    QCOMPARE(in.width(), whole.width() / 2);
    // Never narrower than 2 s, never wider than the run.
    QCOMPARE(ZoomedX(whole, anchor, 1e-6, s).width(), 2000.0);
    QCOMPARE(ZoomedX(in, anchor, 100, s).width(), whole.width());
    // Panning stops at the run's ends.
    const RunRange left = PannedX(in, -10, s);
    QCOMPARE(left.x0, double(kStart));
    const RunRange right = PannedX(in, 10, s);
    QCOMPARE(right.x1, double(kStart + 99900));
    QCOMPARE(right.follow, RunRange::Follow::None);
    // A rectangle narrower than the least width is widened about its middle.
    const RunRange tiny = ZoomedTo(whole, kStart + 50000, kStart + 50100, 3, 1, s);
    QCOMPARE(tiny.width(), 2000.0);
    QCOMPARE((tiny.x0 + tiny.x1) / 2, double(kStart + 50050));
    QCOMPARE(tiny.y0, 1.0);
    QCOMPARE(tiny.y1, 3.0);
    QVERIFY(!tiny.valuesAuto);
    // Zooming the values keeps the stretch followed.
    const RunRange tall = ZoomedY(whole, 1, 0.5, s);
    QCOMPARE(tall.follow, RunRange::Follow::Whole);
    QVERIFY(!tall.valuesAuto);
    QCOMPARE(WholeRun(tiny, s), whole);
}

void RunPlotTest::valuesFitWhatIsShown()
{
    RunSeries s;
    for (int i = 0; i < 100; ++i) {
        RunReading r = At(kStart + i * 1000, i < 50 ? 10 : 1000, -5, i == 10);
        s.append(r);
    }
    // The second's one shown reading counts; an automatic range has 5 % room either side.
    const RunRange first = ZoomedTo(Settled(RunRange{}, s), kStart, kStart + 40000, 0, 1, s);
    RunRange autoFirst = first;
    autoFirst.valuesAuto = true;
    autoFirst = Settled(autoFirst, s);
    QCOMPARE(autoFirst.y0, -5 - 0.75);
    QCOMPARE(autoFirst.y1, 10 + 0.75);
    // One value alone gets the least span about it.
    RunRange flat;
    FitValues(flat, true, 7, 7);
    QCOMPARE(flat.y0, 7 - kMinimumValueSpan / 2);
    QCOMPARE(flat.y1, 7 + kMinimumValueSpan / 2);
}

void RunPlotTest::valueTicks_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("tens") << 0.0 << 100.0 << "C" << QStringList{"0",  "10", "20", "30", "40", "50",
                                                                "60", "70", "80", "90", "100"};
    QTest::newRow("tenths about zero, no -0")
        << -0.3 << 0.31 << "C" << QStringList{"-0.3", "-0.2", "-0.1", "0.0", "0.1", "0.2", "0.3"};
    QTest::newRow("a comma locale")
        << 0.95 << 1.32 << "de_DE"
        << QStringList{"0,95", "1,00", "1,05", "1,10", "1,15", "1,20", "1,25", "1,30"};
    QTest::newRow("fives") << -1210.0 << -910.0 << "C"
                           << QStringList{"-1200", "-1150", "-1100", "-1050", "-1000", "-950"};
}

void RunPlotTest::valueTicks()
{
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(QString, locale);
    // 300 pixels, labels 25 apart.
    const QList<RunTick> ticks = ValueTicks(from, to, 300, 25, QLocale(locale));
    QTEST(Labels(ticks), "labels");
    for (const RunTick &t : ticks)
        QVERIFY(t.at >= from - 1e-9 * (to - from) && t.at <= to + 1e-9 * (to - from));
}

void RunPlotTest::timeTicks_data()
{
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<QStringList>("labels");
    // 800 pixels, labels 100 apart: at most 8 ticks; on the clock of UTC+1.
    QTest::newRow("a minute in tens of seconds")
        << kStart + 3000 << kStart + 63000
        << QStringList{"09:00:10", "09:00:20", "09:00:30", "09:00:40", "09:00:50", "09:01:00"};
    QTest::newRow("three hours in half hours")
        << kStart - 600000 << kStart + 3 * 3600000
        << QStringList{"09:00", "09:30", "10:00", "10:30", "11:00", "11:30", "12:00"};
    QTest::newRow("midnight shows the date")
        << kStart + 13 * 3600000 << kStart + 19 * 3600000
        << QStringList{"22:00", "23:00", "16.01.27", "01:00", "02:00", "03:00", "04:00"};
    QTest::newRow("two weeks in twos of days")
        << kStart << kStart + 14LL * 86400000
        << QStringList{"16.01.27", "18.01.27", "20.01.27", "22.01.27",
                       "24.01.27", "26.01.27", "28.01.27"};
}

void RunPlotTest::timeTicks()
{
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    const QList<RunTick> ticks = TimeTicks(from, to, 800, 100, kCet, QLocale(QLocale::German));
    QTEST(Labels(ticks), "labels");
}

void RunPlotTest::columnsHoldTheirMinimumAndMaximum_data()
{
    QTest::addColumn<qint64>("count");
    QTest::newRow("fewer readings than columns") << qint64(150);
    QTest::newRow("a full log") << qint64(50000);
    QTest::newRow("a million") << qint64(1000000);
}

void RunPlotTest::columnsHoldTheirMinimumAndMaximum()
{
    // Random values 20 ms apart over 400 columns: each column's stroke runs from the least to
    // the greatest value of its readings, found by looking at every one, and on to the last
    // reading of the column before, which it is joined to; columns further apart are joined
    // by a line.
    QFETCH(qint64, count);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> tenths(-5000, 5000);
    const RunSeries s = Evenly(count, 20, [&](qint64) { return tenths(random) / 10.0; });
    const RunRange range = Settled(RunRange{}, s);
    const QRect plot(50, 10, 400, 301);
    const QList<QLine> lines = TraceLines(s, RunTrace::Main, range, plot, 1);
    struct Column
    {
        bool any = false;
        double min = 1e9, max = -1e9, first = 0, last = 0;
    };
    std::vector<Column> columns(400);
    for (qint64 i = 0; i < s.size(); ++i) {
        Column &c = columns[std::min(399, int((s.x(i) - range.x0) / range.width() * 400))];
        const double v = s.value(RunTrace::Main, i);
        if (!c.any) c.first = v;
        c.any = true;
        c.min = std::min(c.min, v);
        c.max = std::max(c.max, v);
        c.last = v;
    }
    const auto y = [&](double v) { return int(std::lround(PlotY(range, plot, v))); };
    int strokes = 0;
    int previous = -10; // no column yet
    for (int c = 0; c < 400; ++c) {
        if (!columns[c].any) continue;
        ++strokes;
        const std::optional<QLine> stroke = StrokeAt(lines, plot.left() + c);
        QVERIFY(stroke);
        double top = columns[c].max, bottom = columns[c].min;
        if (previous == c - 1) {
            top = std::max(top, columns[previous].last);
            bottom = std::min(bottom, columns[previous].last);
        } else if (previous >= 0) {
            QVERIFY(Joined(lines, plot.left() + previous, y(columns[previous].last),
                           plot.left() + c, y(columns[c].first)));
        }
        QCOMPARE(stroke->y1(), y(top));
        QCOMPARE(stroke->y2(), y(bottom));
        previous = c;
    }
    QCOMPARE(lines.size(), strokes + (count < 400 ? strokes - 1 : 0));
}

void RunPlotTest::gapsAreLeftOpen()
{
    // 100 readings a second apart, high and low in turn, the 40th OL and a 30 s pause before
    // the 70th, on 200 columns (0.64 s each): the trace is joined across neither, and joined
    // everywhere else.
    RunSeries s;
    qint64 t = kStart;
    for (int i = 0; i < 100; ++i) {
        t += i == 70 ? 30000 : 1000;
        RunReading r = At(t, i % 2 ? 90 : 10);
        if (i == 40) {
            r.shown[0] = false;
            r.overload[0] = true;
        }
        s.append(r);
    }
    QVERIFY(s.gapBefore(70));
    const RunRange range = Settled(RunRange{}, s);
    const QRect plot(0, 0, 200, 100);
    const QList<QLine> lines = TraceLines(s, RunTrace::Main, range, plot, 1);
    const auto joined = [&](int i, int j) {
        const auto at = [&](int k) {
            // The reading at the right edge belongs to the last column.
            return QPoint(std::min(plot.right(), int(PlotX(range, plot, double(s.x(k))))),
                          int(std::lround(PlotY(range, plot, s.value(RunTrace::Main, k)))));
        };
        return Joined(lines, at(i).x(), at(i).y(), at(j).x(), at(j).y());
    };
    for (const auto &[i, j] : {std::pair{38, 39}, std::pair{41, 42}, std::pair{68, 69},
                               std::pair{70, 71}, std::pair{98, 99}})
        QVERIFY2(joined(i, j), qPrintable(QStringLiteral("%1 to %2").arg(i).arg(j)));
    QVERIFY(!joined(39, 41));
    QVERIFY(!joined(69, 70));
    QCOMPARE(s.summary(RunTrace::Main, 0, 100).overloads, 1);
}

void RunPlotTest::linesAreClippedToThePlot()
{
    // Zoomed in between readings 10 s apart: the line from the one before the plot to the
    // one after it crosses the whole plot, cut at its edges.
    const RunSeries s = Evenly(10, 10000, [](qint64 i) { return i * 10.0; });
    RunRange range = ZoomedTo(Settled(RunRange{}, s), kStart + 42000, kStart + 46000, 0, 100, s);
    const QRect plot(10, 10, 200, 101);
    const QList<QLine> lines = TraceLines(s, RunTrace::Main, range, plot, 1);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0].x1(), 10);
    QCOMPARE(lines[0].x2(), 209);
    QCOMPARE(lines[0].y1(), int(std::lround(PlotY(range, plot, 42))));
    for (const QLine &l : lines)
        QVERIFY(plot.contains(l.p1()) && plot.contains(l.p2()));
    QVERIFY(!ClippedLine(QLineF(0, 0, 5, 200), QRectF(10, 10, 100, 100)));
}

void RunPlotTest::tracesAreNamedByTheirFunction()
{
    const auto marksOf = [](std::initializer_list<std::optional<InputFunction>> functions) {
        RunSeries s;
        qint64 t = kStart;
        for (const auto &f : functions) {
            RunReading r = At(t += 100, 1);
            r.function = f;
            r.type = 1;
            r.unit = 1;
            s.append(r);
        }
        return s.marks(0, s.size());
    };
    const RunMarks twoInputs = marksOf({InputFunction::T1_T2});
    QCOMPARE(TraceName(RunTrace::Main, twoInputs), QStringLiteral("T1"));
    QCOMPARE(TraceName(RunTrace::Second, twoInputs), QStringLiteral("T2"));
    const RunMarks changed = marksOf({InputFunction::T2_T1, InputFunction::T1minusT2_T1});
    QCOMPARE(TraceName(RunTrace::Main, changed), QStringLiteral("T2, T1-T2"));
    QCOMPARE(TraceName(RunTrace::Second, changed), QStringLiteral("T1"));
    const RunMarks unknown = marksOf({std::nullopt});
    QCOMPARE(TraceName(RunTrace::Main, unknown), QStringLiteral("main"));
    QCOMPARE(TraceName(RunTrace::Second, marksOf({InputFunction::T1})), QStringLiteral("second"));
    QCOMPARE(TypeCaption(twoInputs), QStringLiteral("TYPE K"));
    QCOMPARE(UnitCaption(twoInputs), kDegreeCelsius);
    RunSummary withOverloads;
    withOverloads.overloads = 3;
    QCOMPARE(LegendText(RunTrace::Main, twoInputs, withOverloads, QLocale::c()),
             QStringLiteral("T1 (3 OL left out)"));
}

void RunPlotTest::modelRedrawsOnlyForWhatIsShown()
{
    SharedState log;
    ResetToStartupDefaults(log);
    const auto receive = [&](int count) {
        for (int i = 0; i < count; ++i) {
            DataRecord *r = log.appendRecord();
            r->Value = r->No;
            r->DataText = QStringLiteral("%1.0/1.0").arg(r->No);
            r->Arrival = QDateTime::fromMSecsSinceEpoch(kStart + r->No * 1000LL, Qt::UTC);
        }
    };
    RunViewModel model;
    receive(100);
    QVERIFY(model.logAppended(log)); // following the whole run
    model.settle();
    QCOMPARE(model.statistics().traces[0].count, 100);

    // Zoomed into the first minute: readings after it change nothing shown.
    model.setRange(ZoomedTo(model.range(), kStart + 1000, kStart + 60000, 0, 200, model.series()));
    receive(5);
    QVERIFY(!model.logAppended(log));
    QCOMPARE(model.log().size(), 105);
    QCOMPARE(model.statistics().traces[0].count, 60);

    // A selection's statistics stand in for the stretch shown's.
    model.select(kStart + 20000, kStart + 10000);
    QVERIFY(model.statistics().selected);
    QCOMPARE(model.statistics().traces[0].count, 11);
    QCOMPARE(model.statistics().traces[0].min, 10.0);

    // A run opened for viewing hides the log, which goes on growing behind it.
    RunSeries opened = Evenly(10, 1000, [](qint64) { return 5.0; });
    model.showOpened(std::move(opened), QStringLiteral("night.csv"));
    QVERIFY(!model.selection());
    receive(1);
    QVERIFY(!model.logAppended(log));
    QCOMPARE(model.series().size(), 10);
    model.showLog();
    QCOMPARE(model.series().size(), 106);
    QCOMPARE(model.range().x1, double(kStart + 106000));

    log.clearLog();
    model.logReset(log);
    QCOMPARE(model.series().size(), 0);
}

QTEST_GUILESS_MAIN(RunPlotTest)
#include "tst_runplot.moc"
