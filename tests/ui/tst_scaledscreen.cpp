// The windows on a scaled screen (QT_SCALE_FACTOR, 2 unless set): the charts are drawn at the
// screen's own resolution, every chart and table line is a whole number of device pixels
// thick, and a chart painted reading by reading equals the page painted at once.
#include "core/chartmath.h"
#include "core/sharedstate.h"
#include "ui/common/chartpainter.h"
#include "ui/common/chartview.h"
#include "ui/table/readingtableview.h"

#include "paintcounter.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScreen>
#include <QStandardItemModel>
#include <QTest>

#include <cmath>

namespace {

// Lengths of the runs of colour along a device row (or column) of an image, between from and
// to (inclusive).
QList<int> Runs(const QImage &image, bool alongRow, int at, int from, int to, QRgb colour)
{
    QList<int> runs;
    int run = 0;
    for (int i = from; i <= to + 1; ++i) {
        const bool hit = i <= to && (alongRow ? image.pixel(i, at) : image.pixel(at, i)) ==
                                        (colour | 0xff000000);
        if (hit) {
            ++run;
        } else if (run > 0) {
            runs.append(run);
            run = 0;
        }
    }
    return runs;
}

bool AllEqual(const QList<int> &runs, int value)
{
    return !runs.isEmpty() &&
           std::all_of(runs.begin(), runs.end(), [value](int r) { return r == value; });
}

// The widget as it paints itself at the screen's scale, in device pixels. (The offscreen
// platform's window grab gives pixels, not device pixels, on a scaled screen.)
QImage Rendered(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestScaledScreen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void chartLinesAreWholeDevicePixels_data();
    void chartLinesAreWholeDevicePixels();
    void chartAtTheScreensResolution();
    void chartPaintedReadingByReadingEqualsAtOnce();
    void tableGridLinesAreEven();

private:
    qreal scale() const { return qApp->devicePixelRatio(); }
};

void TestScaledScreen::chartLinesAreWholeDevicePixels_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<bool>("graph");
    for (const qreal scale : {1.0, 1.25, 1.5, 1.75, 2.0})
        for (const bool graph : {false, true})
            QTest::addRow("%s at %g", graph ? "graph" : "strip chart", scale) << scale << graph;
}

void TestScaledScreen::chartLinesAreWholeDevicePixels()
{
    QFETCH(qreal, scale);
    QFETCH(bool, graph);
    const ChartGeometry &g = graph ? kGraphGeometry : kStripChartGeometry;
    const QImage frame = ChartFrameImage(g, 1, scale);
    QCOMPARE(frame.devicePixelRatio(), scale);
    const int thick = std::max(1, int(std::lround(scale)));
    // Drawing-area pixel v (inside the one-pixel border) starts on this device pixel.
    const auto device = [scale](int v) { return int(std::lround((v + 1) * scale)); };
    const int top = device(0), bottom = device(g.height) - 1;
    const int left = device(0), right = device(g.width) - 1;

    // Ticks along the bottom, the dots of the first grid line (but the last, which the right edge
    // may cut), a column through the dots at x 0, the zero axis in the device column between
    // the first two dots: every line alike.
    QVERIFY(AllEqual(Runs(frame, true, device(g.tickTop + 1), left, right, kChartGrid), thick));
    QList<int> dots = Runs(frame, true, device(g.firstGridY), left, right, kChartGrid);
    dots.removeLast();
    QVERIFY(AllEqual(dots, thick));
    const QList<int> gridRows = Runs(frame, false, device(0), top, bottom, kChartGrid);
    QCOMPARE(gridRows.size(), int(GridLineYs(g).size()));
    QVERIFY(AllEqual(gridRows, thick));
    QCOMPARE(Runs(frame, false, device(2) - 1, top, bottom, 0xff000000), QList<int>{thick});
}

void TestScaledScreen::chartAtTheScreensResolution()
{
    const qreal s = scale();
    if (s < 2 || s != std::floor(s)) QSKIP("needs a whole scale of 2 or more");
    SharedState state;
    for (int i = 1; i <= 100; ++i)
        state.appendRecord()->Value = (i * 37 % 90) - 45.0;
    FollowNewestPage(state);
    ChartView view(state, kStripChartGeometry);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QImage shown = Rendered(&view);
    QCOMPARE(shown.size(), view.size() * s);

    // The same page painted at 1x and magnified, as a chart cached at 1x would be shown.
    QImage one = ChartFrameImage(kStripChartGeometry, ChartView::kBorder, 1.0);
    {
        QPainter painter(&one);
        painter.setClipRect(ChartAreaRect(kStripChartGeometry, ChartView::kBorder));
        painter.translate(ChartView::kBorder, ChartView::kBorder);
        PaintChartPage(painter, PlotPage(state, kStripChartGeometry));
    }
    const QImage magnified = one.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                 .convertToFormat(QImage::Format_RGB32);
    QVERIFY(shown != magnified);
    // Finer than a pixel: somewhere a block of device pixels that make one pixel differs within.
    const int n = int(s);
    bool finer = false;
    for (int y = 0; y + n <= shown.height() && !finer; y += n)
        for (int x = 0; x + n <= shown.width() && !finer; x += n)
            for (int dy = 0; dy < n && !finer; ++dy)
                for (int dx = 0; dx < n && !finer; ++dx)
                    finer = shown.pixel(x + dx, y + dy) != shown.pixel(x, y);
    QVERIFY(finer);
}

void TestScaledScreen::chartPaintedReadingByReadingEqualsAtOnce()
{
    // The chart after every new reading was added to it equals a fresh chart of the same page:
    // after a page, a page turn with readings beyond the scale, a full-scale change and a clear.
    SharedState state;
    ChartView view(state, kStripChartGeometry);
    view.move(0, 0);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    PaintCounter paints(&view);
    const auto comparedWithFresh = [&](const char *when) {
        const QImage incremental = Rendered(&view);
        ChartView fresh(state, kStripChartGeometry);
        fresh.move(0, 0);
        fresh.show();
        if (!QTest::qWaitForWindowExposed(&fresh)) return false;
        if (incremental == Rendered(&fresh)) return true;
        qWarning("chart differs from the page painted at once %s", when);
        return false;
    };
    const auto logOne = [&](double value) {
        const int before = paints.count();
        state.appendRecord()->Value = value;
        FollowNewestPage(state);
        view.redraw();
        return QTest::qWaitFor([&] { return paints.count() > before; }, 10000);
    };
    for (int i = 1; i <= 100; ++i)
        QVERIFY(logOne((i * 37 % 90) - 45.0));
    QVERIFY(comparedWithFresh("after a page"));
    for (int i = 101; i <= 160; ++i)
        QVERIFY(logOne(i % 2 ? (i * 53 % 600) - 300.0 : (i % 4 ? 1.0 : -1.0) * (450 + i)));
    QVERIFY(comparedWithFresh("after a page turn"));
    state.YRange = 40;
    view.redraw();
    for (int i = 161; i <= 230; ++i)
        QVERIFY(logOne((i * 29 % 100) - 50.0));
    QVERIFY(comparedWithFresh("after a full-scale change"));
    state.clearLog();
    view.redraw();
    for (int i = 1; i <= 3; ++i)
        QVERIFY(logOne(10.0 * i));
    QVERIFY(comparedWithFresh("after a clear"));
}

void TestScaledScreen::tableGridLinesAreEven()
{
    // Empty cells, so that only grid lines can have the grid's colour.
    QStandardItemModel model(60, 5);
    ReadingTableView view;
    view.setModel(&model);
    view.verticalHeader()->hide();
    view.verticalHeader()->setDefaultSectionSize(17);
    view.horizontalHeader()->setDefaultSectionSize(71);
    view.setFocusPolicy(Qt::NoFocus);
    view.resize(401, 505);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QStyleOptionViewItem option;
    option.initFrom(&view);
    const QRgb grid = QRgb(view.style()->styleHint(QStyle::SH_Table_GridLineColor, &option, &view));

    const QImage shown = Rendered(&view);
    const QRect viewport(view.viewport()->mapTo(&view, QPoint(0, 0)), view.viewport()->size());
    const qreal s = scale();
    const int thick = std::max(1, int(s));
    const int columnX = int((viewport.left() + 30) * s);
    const int rowY = int((viewport.top() + 8) * s);
    const QList<int> rows = Runs(shown, false, columnX, int(viewport.top() * s),
                                 int((viewport.bottom() - 2) * s), grid);
    QVERIFY2(rows.size() >= 25, qPrintable(QString::number(rows.size())));
    QVERIFY2(AllEqual(rows, thick),
             qPrintable(QStringLiteral("grid line thicknesses %1").arg(QDebug::toString(rows))));
    const QList<int> columns = Runs(shown, true, rowY, int(viewport.left() * s),
                                    int((viewport.left() + 5 * 71 + 1) * s), grid);
    QCOMPARE(columns.size(), 5);
    QVERIFY2(AllEqual(columns, thick),
             qPrintable(QStringLiteral("grid line thicknesses %1").arg(QDebug::toString(columns))));
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestScaledScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scaledscreen.moc"
