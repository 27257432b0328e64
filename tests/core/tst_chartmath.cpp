// Chart math: point y, the grid, the page both charts draw and the cursor readouts read, and
// where a readout stands (the x positions and box clamps of both readouts' edge-case lists).
#include "core/chartmath.h"
#include "core/sharedstate.h"

#include "testdata.h"

#include <QTest>

namespace {

// Builds a state from startup defaults and appends records whose Value runs 1..dataCount. It then
// sets the page fields directly rather than through FollowNewestPage, so a row can give a page
// that does not fit the log. The cleared-log row does this with a 50-point page from 201 over an
// empty log.
SharedState StateWith(int dataCount, int start, int points)
{
    SharedState s;
    ResetToStartupDefaults(s);
    for (int i = 1; i <= dataCount; ++i)
        s.appendRecord()->Value = i;
    s.PageStart = start;
    s.PagePoints = points;
    return s;
}

} // namespace

class ChartMathTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void chartPointY_data();
    void chartPointY();
    void gridLines();
    void pagePoints();
    void stripReadout_data();
    void stripReadout();
    void graphReadout_data();
    void graphReadout();
    void plotReadsTheStateAndWritesNothing();
};

// Columns are the log size, the page start and page points, and the pointer. Then come whether the
// pointer lands on the chart, where the first readout box goes, and which reading number it names,
// with 0 meaning none.
void ChartMathTest::stripReadout_data()
{
    QTest::addColumn<int>("dataCount");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("points");
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<QPoint>("box");
    QTest::addColumn<int>("reading");

    // A full page 101..200 of a 250-reading log.
    auto full = [](const char *name, QPoint p, bool inside, QPoint box, int reading) {
        QTest::newRow(name) << 250 << 101 << 100 << p << inside << box << reading;
    };
    // These rows pin the strip's cursor rule: the page position is x/4 rounded half to even, and
    // the reading is start + position − 1. So x 2 gives 0.5 → 0 (no reading), x 3..5 give position
    // 1 → reading 101, x 6 and x 10 give 1.5 and 2.5 → 2, and x 14 gives 3.5 → 4.
    full("x 2: half to even 0", {2, 50}, true, {5, 53}, 0);
    full("x 3", {3, 50}, true, {6, 53}, 101);
    full("x 4", {4, 50}, true, {7, 53}, 101);
    full("x 5", {5, 50}, true, {8, 53}, 101);
    full("x 6: position 2", {6, 50}, true, {9, 53}, 102);
    full("x 10: position 2", {10, 50}, true, {13, 53}, 102);
    full("x 14: position 4", {14, 50}, true, {17, 53}, 104);
    // The box sits 3 px right of and below the pointer, but its x stops at 252, so 303 becomes
    // 252. Here x 300 is position 75, reading 175.
    full("x 300: box pushed left", {300, 50}, true, {252, 53}, 175);
    full("x 400", {400, 50}, true, {252, 53}, 200);
    // 402/4 = 100.5 rounds to 100 and still reads 200. 403/4 = 100.75 rounds to 101, past the
    // 100-point page, so the reading is 0 while the pointer is still inside.
    full("x 402", {402, 50}, true, {252, 53}, 200);
    full("x 403: position 101", {403, 50}, true, {252, 53}, 0);
    // Box y stops at 221, so the pointer's 230 + 3 = 233 becomes 221; x 40 is position 10, reading
    // 110.
    full("y 230: box pushed up", {40, 230}, true, {43, 221}, 110);
    // The corners bound the strip's inside area at x 0..407 and y 0..247; one step past any side
    // gives inside false.
    full("corner 0 0 inside", {0, 0}, true, {3, 3}, 0);
    full("corner 407 247 inside", {407, 247}, true, {252, 221}, 0);
    full("left of chart", {-1, 50}, false, {}, 0);
    full("right of chart", {408, 50}, false, {}, 0);
    full("above chart", {40, -1}, false, {}, 0);
    full("below chart", {40, 248}, false, {}, 0);

    // On a 50-point page from 201, x 202 → 50.5 → 50 → reading 250, the last one. x 203 → 50.75 →
    // 51 is past the page.
    QTest::newRow("partial 50: x 202")
        << 250 << 201 << 50 << QPoint(202, 9) << true << QPoint(205, 12) << 250;
    QTest::newRow("partial 50: x 203")
        << 250 << 201 << 50 << QPoint(203, 9) << true << QPoint(206, 12) << 0;
    // With one reading, x 3 to 5 round to position 1 and name it, and x 6 rounds to 2 and names
    // nothing.
    QTest::newRow("single: x 3") << 1 << 1 << 1 << QPoint(3, 9) << true << QPoint(6, 12) << 1;
    QTest::newRow("single: x 5") << 1 << 1 << 1 << QPoint(5, 9) << true << QPoint(8, 12) << 1;
    QTest::newRow("single: x 6") << 1 << 1 << 1 << QPoint(6, 9) << true << QPoint(9, 12) << 0;
    // With no readings the pointer is still inside and the box is still placed, but the reading is
    // 0. This holds both for an empty page and for a 50-point page left over a cleared log.
    QTest::newRow("empty log") << 0 << 1 << 0 << QPoint(4, 9) << true << QPoint(7, 12) << 0;
    QTest::newRow("cleared log") << 0 << 201 << 50 << QPoint(4, 9) << true << QPoint(7, 12) << 0;
}

void ChartMathTest::stripReadout()
{
    QFETCH(int, dataCount);
    QFETCH(int, start);
    QFETCH(int, points);
    QFETCH(QPoint, pointer);
    QFETCH(bool, inside);
    QFETCH(QPoint, box);
    QFETCH(int, reading);

    const SharedState s = StateWith(dataCount, start, points);
    // PlaceReadout takes the pointer, the chart's geometry, its readout box list and the page from
    // CurrentChartPage; graphReadout makes the same call with the graph constants.
    const ReadoutPlacement placed =
        PlaceReadout(pointer, kStripChartGeometry, kStripReadoutBoxes, CurrentChartPage(s));
    QCOMPARE(placed.inside, inside);
    QCOMPARE(placed.reading, reading);
    // Outside the chart only inside and reading are compared; the line and boxes are not checked.
    if (!inside) return;
    // The readout line follows the pointer's x exactly; only the boxes are clamped.
    QCOMPARE(placed.lineX, pointer.x());
    QCOMPARE(placed.boxes[0], box);
}

void ChartMathTest::graphReadout_data()
{
    QTest::addColumn<int>("dataCount");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("points");
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<QList<QPoint>>("boxes"); // Label1, Label2, Label3
    QTest::addColumn<int>("reading");

    // Full-page rows use page 1..100 of a 250-reading log, so the reading equals the position.
    auto full = [](const char *name, QPoint p, bool inside, QList<QPoint> boxes, int reading) {
        QTest::newRow(name) << 250 << 1 << 100 << p << inside << boxes << reading;
    };
    // The graph rows fit x/7 rounded half to even: x 3 → 0.43 → 0, x 4 → 0.57 → 1, x 600 → 85.7 →
    // 86 and x 700 → 100.
    full("x 3: position 0", {3, 100}, true, {{3, 0}, {3, 103}, {3, 468}}, 0);
    full("x 4: position 1", {4, 100}, true, {{4, 0}, {4, 103}, {4, 468}}, 1);
    // Label1 and Label3 keep the pointer's x up to 494, and Label2 up to 502. Label1 stays at y 0
    // and Label3 at 468, while Label2 goes 3 px below the pointer, at most to 468.
    full("x 700", {700, 100}, true, {{494, 0}, {502, 103}, {494, 468}}, 100);
    full("x 600: boxes pushed left", {600, 100}, true, {{494, 0}, {502, 103}, {494, 468}}, 86);
    // y 480 would put Label2 at 483, so it is clamped to 468; x 40 gives 5.7 → position 6.
    full("y 480: data box pushed up", {40, 480}, true, {{40, 0}, {40, 468}, {40, 468}}, 6);
    // The plot's inside area is x 0..705 and y 0..494; the four rows after this step one pixel
    // outside it.
    full("bounds inside", {705, 494}, true, {{494, 0}, {502, 468}, {494, 468}}, 0);
    full("left of plot", {-1, 100}, false, {}, 0);
    full("above plot", {40, -1}, false, {}, 0);
    full("right of plot", {706, 100}, false, {}, 0);
    full("below plot", {40, 495}, false, {}, 0);

    const QList<QPoint> at350{{350, 0}, {350, 13}, {350, 468}};
    // On the page from 201, 350/7 = 50 gives reading 250; 354/7 ≈ 50.6 rounds to 51, past the
    // page.
    QTest::newRow("partial 50: x 350")
        << 250 << 201 << 50 << QPoint(350, 10) << true << at350 << 250;
    const QList<QPoint> at354{{354, 0}, {354, 13}, {354, 468}};
    QTest::newRow("partial 50: x 354") << 250 << 201 << 50 << QPoint(354, 10) << true << at354 << 0;
    // For a single reading, x 4..10 round to position 1 and name it; x 3 rounds to 0, and x 11
    // (1.57) rounds to 2.
    for (int x : {3, 4, 10, 11}) {
        const QList<QPoint> at{{x, 0}, {x, 13}, {x, 468}};
        QTest::addRow("single: x %d", x)
            << 1 << 1 << 1 << QPoint(x, 10) << true << at << (x >= 4 && x <= 10 ? 1 : 0);
    }
    QTest::newRow("empty log") << 0 << 1 << 0 << QPoint(7, 10) << true
                               << QList<QPoint>{{7, 0}, {7, 13}, {7, 468}} << 0;
    QTest::newRow("cleared log") << 0 << 1 << 100 << QPoint(7, 10) << true
                                 << QList<QPoint>{{7, 0}, {7, 13}, {7, 468}} << 0;
}

void ChartMathTest::graphReadout()
{
    QFETCH(int, dataCount);
    QFETCH(int, start);
    QFETCH(int, points);
    QFETCH(QPoint, pointer);
    QFETCH(bool, inside);
    QFETCH(QList<QPoint>, boxes);
    QFETCH(int, reading);

    const SharedState s = StateWith(dataCount, start, points);
    const ReadoutPlacement placed =
        PlaceReadout(pointer, kGraphGeometry, kGraphReadoutBoxes, CurrentChartPage(s));
    QCOMPARE(placed.inside, inside);
    QCOMPARE(placed.reading, reading);
    if (!inside) return;
    QCOMPARE(placed.lineX, pointer.x());
    // All three boxes are compared in order: Label1, Label2, Label3.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(placed.boxes[i], boxes.at(i));
}

void ChartMathTest::plotReadsTheStateAndWritesNothing()
{
    // The marker in PlotPoints[1] lets the test see that PlotPage leaves the state's own points
    // alone.
    SharedState s = StateWith(250, 201, 50);
    s.PlotPoints[1] = {77, 1, 2};
    // PlotPage builds and returns its own points, indexed from 1; at 4 px per point on the strip,
    // the 50th sits at x 200.
    const ChartPlot plot = PlotPage(s, kStripChartGeometry);
    QCOMPARE(plot.count, 50);
    QCOMPARE(plot.points[1].No, 201);
    QCOMPARE(plot.points[50].x, 200);
    QCOMPARE(plot.points[50].y, ChartPointY(250, 400, kStripChartGeometry));
    QCOMPARE(s.PlotPoints[1].No, 77);

    // The page moves and the plot follows at once, with no paint in between.
    s.PageStart = 101;
    s.PagePoints = 100;
    QCOMPARE(PlotPage(s, kGraphGeometry).points[1].No, 101);
    // readingAt(100) on the page from 101 is 101 + 100 − 1 = 200. PageNumbers(201) gives start,
    // start + 49 and start + 99.
    QCOMPARE(CurrentChartPage(s).readingAt(100), 200);
    QCOMPARE(PageNumbers(201), (std::array<int, 3>{201, 250, 300}));

    s.clearLog();
    // clearLog keeps PagePoints at 100, yet the plot is empty because the log has no readings.
    QCOMPARE(PlotPage(s, kGraphGeometry).count, 0);
}

void ChartMathTest::chartPointY_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("yRange");
    QTest::addColumn<bool>("graph");
    QTest::addColumn<int>("y");
    // For range 400, strip rows put 0 at y 123 and ±400 at 23 and 223, so y moves by value/4. Both
    // 2 → 122.5 and 6 → 121.5 round half to even to 122. At range 10, 25 maps to 123 − 250 = −127,
    // with no clamp.
    QTest::newRow("strip +400") << 400.0 << 400 << false << 23;
    QTest::newRow("strip -400") << -400.0 << 400 << false << 223;
    QTest::newRow("strip 0") << 0.0 << 400 << false << 123;
    QTest::newRow("strip 2 half to even") << 2.0 << 400 << false << 122;
    QTest::newRow("strip 6 half to even") << 6.0 << 400 << false << 122;
    QTest::newRow("strip 25 at scale 10") << 25.0 << 10 << false << -127;
    // Graph rows put ±400 at 31 and 463 around 247, or 216 px per full scale. So 25 → 247 − 13.5 =
    // 233.5 → 234, and 75 → 206.5 → 206.
    QTest::newRow("graph +400") << 400.0 << 400 << true << 31;
    QTest::newRow("graph -400") << -400.0 << 400 << true << 463;
    QTest::newRow("graph 25 half to even") << 25.0 << 400 << true << 234;
    QTest::newRow("graph 75 half to even") << 75.0 << 400 << true << 206;
    // yRange 0 gives the same 31 as +400 at range 400, not a division by zero.
    QTest::newRow("range 0 never divides") << 400.0 << 0 << true << 31;
}

void ChartMathTest::chartPointY()
{
    QFETCH(double, value);
    QFETCH(int, yRange);
    QFETCH(bool, graph);
    QTEST(ChartPointY(value, yRange, graph ? kGraphGeometry : kStripChartGeometry), "y");
}

void ChartMathTest::gridLines()
{
    QCOMPARE(GridLineYs(kStripChartGeometry),
             (std::vector<int>{23, 48, 73, 98, 148, 173, 198, 223}));
    const std::vector<int> graph = GridLineYs(kGraphGeometry);
    QCOMPARE(graph.size(), size_t(17));
    QCOMPARE(graph.front(), 31);
    QCOMPARE(graph[8], 247);
    QCOMPARE(graph.back(), 463);
}

void ChartMathTest::pagePoints()
{
    SharedState s;
    s.PlotPoints[1] = {77, 1, 1};
    QCOMPARE(ComputePagePoints(s, kStripChartGeometry), 0); // empty log leaves the points
    QCOMPARE(s.PlotPoints[1].No, 77);

    FillLog(s, 250);
    FollowNewestPage(s);
    // Unlike PlotPage, ComputePagePoints writes into s.PlotPoints and returns the count. On 250
    // readings FollowNewestPage gives page 201..250, so 50 points, and the 50th sits at x 350 with
    // 7 px per point on the graph.
    QCOMPARE(ComputePagePoints(s, kGraphGeometry), 50);
    QCOMPARE(s.PlotPoints[1].No, 201);
    QCOMPARE(s.PlotPoints[50].x, 350);
    QCOMPARE(s.PlotPoints[50].y, ChartPointY(250, 400, kGraphGeometry));

    // Cursor positions: x/4 half to even, and only readings on the page and in the log.
    QCOMPARE(PagePositionAt(2, kStripChartGeometry), 0);
    QCOMPARE(PagePositionAt(6, kStripChartGeometry), 2);
    QCOMPARE(PagePositionAt(10, kStripChartGeometry), 2);
    QCOMPARE(PagePositionAt(14, kStripChartGeometry), 4);
    // Position 50 on the page from 201 is reading 250; position 51 lies past the page and gives 0,
    // as position 1 does once the log is cleared.
    QCOMPARE(ReadingAtPagePosition(s, 50), 250);
    QCOMPARE(ReadingAtPagePosition(s, 51), 0);
    s.clearLog();
    QCOMPARE(ReadingAtPagePosition(s, 1), 0);
}

QTEST_GUILESS_MAIN(ChartMathTest)
#include "tst_chartmath.moc"
