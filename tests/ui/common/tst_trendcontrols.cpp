// The trend controls as both chart windows use them, one table over the live panel's strip
// chart and the graph window's plot: a chart painted reading by reading equals it painted at
// once, the full-scale step buttons, a press that moves off before the release, the page keys
// and the readout leaving the chart.
#include "core/chartmath.h"
#include "core/sharedstate.h"
#include "ui/common/buttonartwork.h"
#include "ui/common/pressbutton.h"
#include "ui/common/trendcontrols.h"
#include "ui/common/uifonts.h"
#include "ui/graph/graphform.h"
#include "ui/panel/showform.h"

#include "paintcounter.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The offscreen platform cannot grab the pointer at the window-system level and says so on
// every grab; the widget-level grab the buttons rely on works all the same.
QtMessageHandler g_nextHandler = nullptr;
void DropGrabWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("does not support grabbing the mouse"))) return;
    if (g_nextHandler) g_nextHandler(type, context, message);
}

// One chart window on a shared state, with what differs between the two.
struct Chart
{
    std::unique_ptr<QWidget> window;
    TrendControls *trend = nullptr;
    QWidget *chart = nullptr; // the chart widget; its drawing area starts one pixel in
    ChartGeometry geometry{};
    std::function<void()> redraw;
    QString pageButton;       // one of its page buttons
    QStringList readout;      // the labels showing function, data and time
    QStringList boxesInChart; // readout boxes that stand in the chart and leave with the pointer

    Chart(const QString &kind, SharedState &state)
    {
        if (kind == QLatin1String("panel")) {
            auto *panel = new ShowForm(state);
            window.reset(panel);
            trend = &panel->trend();
            chart = panel->Picture1();
            geometry = kStripChartGeometry;
            redraw = [panel] { panel->RedrawStripChart(); };
            pageButton = QStringLiteral("Picture5");
            readout = {"Label14", "Label12", "Label15"};
            boxesInChart = {"Label12"};
        } else {
            auto *graph = new GraphForm(state);
            window.reset(graph);
            trend = &graph->trend();
            chart = graph->Picture1();
            geometry = kGraphGeometry;
            redraw = [graph] { graph->RedrawGraph(); };
            pageButton = QStringLiteral("imgbtnright");
            readout = {"Label1", "Label2", "Label3"};
            boxesInChart = readout;
        }
    }

    template <typename T = QWidget> T *find(const QString &name) const
    {
        return window->findChild<T *>(name);
    }
    QString text(const QString &label) const { return find<QLabel>(label)->text(); }
    QComboBox *box() const { return trend->fullScaleBox(); }

    bool show()
    {
        window->move(0, 0);
        window->show();
        return QTest::qWaitForWindowExposed(window.get());
    }

    // What the window shows of the chart, not a fresh rendering of it.
    QImage onScreen() const
    {
        const QPoint at = chart->mapTo(window.get(), QPoint(0, 0));
        return window->screen()
            ->grabWindow(window->winId(), at.x(), at.y(), chart->width(), chart->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
};

void AddChartColumn()
{
    QTest::addColumn<QString>("kind");
}

// Readings 1..count with texts that name them.
void LogReadings(SharedState &state, int count)
{
    for (int i = 1; i <= count; ++i) {
        DataRecord *record = state.appendRecord();
        record->Value = i;
        record->DataText = QStringLiteral("%1.0/0.0").arg(i);
        record->UnitText = QStringLiteral("K");
        record->FuncText = QStringLiteral("TYPE J");
        record->TimeText = QStringLiteral("t%1").arg(i);
    }
    FollowNewestPage(state);
}

} // namespace

class TestTrendControls : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        InstallFontSubstitutions();
        g_nextHandler = qInstallMessageHandler(DropGrabWarning);
    }
    void init() { QLocale::setDefault(QLocale::c()); }

    void paintedReadingByReadingEqualsAtOnce_data()
    {
        AddChartColumn();
        QTest::newRow("panel") << "panel";
        QTest::newRow("graph") << "graph";
    }
    void paintedReadingByReadingEqualsAtOnce()
    {
        // The chart adds each new reading to the page it shows; at every stop it must equal
        // the same page painted at once: after a page, across page turns, after a full-scale
        // change, with readings beyond the scale, and after the log is cleared.
        QFETCH(QString, kind);
        SharedState state;
        Chart c(kind, state);
        PaintCounter paints(c.chart);
        QVERIFY(c.show());
        QTRY_VERIFY_WITH_TIMEOUT(paints.count() > 0, 10000);
        const auto comparedWithFresh = [&](const char *when) {
            Chart fresh(kind, state);
            if (!fresh.show()) return false;
            const QImage atOnce =
                fresh.chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
            if (c.onScreen() == atOnce) return true;
            qWarning("chart differs from the page painted at once %s", when);
            return false;
        };
        const auto logOne = [&](double value) {
            const int before = paints.count();
            state.appendRecord()->Value = value;
            FollowNewestPage(state);
            c.redraw();
            return QTest::qWaitFor([&] { return paints.count() > before; }, 10000);
        };
        for (int i = 1; i <= 100; ++i)
            QVERIFY(logOne((i * 37 % 90) - 45.0));
        QVERIFY(comparedWithFresh("after a page"));
        // The page really is drawn: a red point at the last position.
        const QRgb last = c.onScreen().pixel(
            1 + 100 * c.geometry.xStep, 1 + ChartPointY(state.record(100).Value, 400, c.geometry));
        QCOMPARE(last, qRgb(255, 0, 0));

        // A page turn, then every other reading beyond +-400 (a segment wholly outside the
        // chart changes no pixel and need not be painted).
        for (int i = 101; i <= 160; ++i)
            QVERIFY(logOne(i % 2 ? (i * 53 % 600) - 300.0 : (i % 4 ? 1.0 : -1.0) * (450 + i)));
        QVERIFY(comparedWithFresh("after a page turn"));

        c.trend->takeFullScale(QStringLiteral("40"));
        for (int i = 161; i <= 230; ++i)
            QVERIFY(logOne((i * 29 % 100) - 50.0));
        QVERIFY(comparedWithFresh("after a full-scale change"));

        state.clearLog();
        c.redraw();
        for (int i = 1; i <= 3; ++i)
            QVERIFY(logOne(10.0 * i));
        QVERIFY(comparedWithFresh("after a clear"));

        // A page that turns to a reading far from everything the last page drew.
        for (int i = 4; i <= 100; ++i)
            QVERIFY(logOne(0.0));
        QVERIFY(logOne(35.0)); // the scale is 40
        QVERIFY(comparedWithFresh("after a turn to a distant reading"));
    }

    void stepButtonsWalkTheList_data()
    {
        AddChartColumn();
        QTest::addColumn<QString>("secondCaptionAt10"); // Label8_1 at the scale 10
        QTest::newRow("panel") << "panel"
                               << "7.5";
        QTest::newRow("graph") << "graph"
                               << "8.75";
    }
    void stepButtonsWalkTheList()
    {
        QFETCH(QString, kind);
        QFETCH(QString, secondCaptionAt10);
        SharedState state;
        Chart c(kind, state);
        QSignalSpy chosen(c.trend, &TrendControls::fullScaleChosen);
        QStringList walked;
        for (int i = 0; i < 8; ++i) {
            QTest::mouseClick(c.find("Image2"), Qt::LeftButton);
            walked << c.box()->currentText();
            QCOMPARE(c.box()->currentIndex(), c.box()->findText(c.box()->currentText()));
        }
        QCOMPARE(walked.mid(0, 5), (QStringList{"200", "100", "40", "20", "10"}));
        QCOMPARE(c.box()->currentIndex(), 8);
        QCOMPARE(state.YRange, 10);
        QCOMPARE(c.text("Label8_1"), secondCaptionAt10);
        QCOMPARE(chosen.count(), 5); // three clicks at "10" did nothing
        walked.clear();
        for (int i = 0; i < 8; ++i) {
            QTest::mouseClick(c.find("Image3"), Qt::LeftButton);
            walked << c.box()->currentText();
        }
        QCOMPARE(walked, (QStringList{"20", "40", "100", "200", "400", "1000", "2000", "4000"}));
        QCOMPARE(state.YRange, 4000);
        QCOMPARE(c.text("Label8_0"), QStringLiteral("4000"));
        QCOMPARE(chosen.count(), 13);
        QCOMPARE(chosen.last().at(0).toString(), QStringLiteral("4000"));
    }

    void stepButtonsDoNothingAtTheEnds_data()
    {
        AddChartColumn();
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        for (const char *kind : {"panel", "graph"}) {
            QTest::addRow("%s Image2 at 10", kind) << kind << "Image2"
                                                   << "10";
            QTest::addRow("%s Image3 at 4000", kind) << kind << "Image3"
                                                     << "4000";
        }
    }
    void stepButtonsDoNothingAtTheEnds()
    {
        QFETCH(QString, kind);
        QFETCH(QString, button);
        QFETCH(QString, text);
        SharedState state;
        Chart c(kind, state);
        QVERIFY(c.show());
        c.trend->takeFullScale(text);
        state.YRange = 123; // a scale nothing would set: any handler that runs changes it
        PaintCounter paints(c.chart);
        const int before = paints.count();
        QSignalSpy chosen(c.trend, &TrendControls::fullScaleChosen);

        QTest::mouseClick(c.find(button), Qt::LeftButton);
        QCOMPARE(c.box()->currentText(), text);
        QCOMPARE(state.YRange, 123);
        QCOMPARE(chosen.count(), 0);
        QCOMPARE(paints.count(), before); // not even a redraw
    }

    void stepButtonOnTypedText_data()
    {
        AddChartColumn();
        QTest::addColumn<int>("yRange");
        QTest::addColumn<QStringList>("captions"); // Label8_0 and Label8_1
        // The strip chart takes only list entries, the graph any number.
        QTest::newRow("panel") << "panel" << 400 << QStringList{"400", "300"};
        QTest::newRow("graph") << "graph" << 300 << QStringList{"300", "262.5"};
    }
    void stepButtonOnTypedText()
    {
        // A typed text stays, and the full-scale handler runs on it; the text goes on to the
        // other window.
        QFETCH(QString, kind);
        QFETCH(int, yRange);
        QFETCH(QStringList, captions);
        SharedState state;
        Chart c(kind, state);
        c.trend->takeFullScale(QStringLiteral("10"));
        c.box()->setEditText(QStringLiteral("300"));
        QSignalSpy chosen(c.trend, &TrendControls::fullScaleChosen);
        for (const char *button : {"Image2", "Image3"}) {
            QTest::mouseClick(c.find(QString::fromLatin1(button)), Qt::LeftButton);
            QCOMPARE(c.box()->currentText(), QStringLiteral("300"));
            QCOMPARE(state.YRange, yRange);
            QCOMPARE((QStringList{c.text("Label8_0"), c.text("Label8_1")}), captions);
        }
        QCOMPARE(chosen.count(), 2);
        QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("300"));
    }

    void pressMoveOffRelease_data()
    {
        AddChartColumn();
        QTest::newRow("panel") << "panel";
        QTest::newRow("graph") << "graph";
    }
    void pressMoveOffRelease()
    {
        // A press held while the pointer leaves the button, released outside: no click.
        QFETCH(QString, kind);
        SharedState state;
        Chart c(kind, state);
        QVERIFY(c.show());
        QSignalSpy chosen(c.trend, &TrendControls::fullScaleChosen);
        QSignalSpy pages(c.trend, &TrendControls::pageCommand);
        const QList<QPair<QString, QImage>> buttons{
            {QStringLiteral("Image2"), ScaleArrowPicture(3)},
            {QStringLiteral("Image3"), ScaleArrowPicture(1)},
            {c.pageButton, QImage()},
        };
        for (const auto &[name, pressed] : buttons) {
            auto *button = c.find<PressButton>(name);
            QVERIFY(button);
            const QImage raised = button->picture();
            QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
            if (!pressed.isNull()) QCOMPARE(button->picture(), pressed);
            QTest::mouseMove(button, QPoint(10, 90));
            QVERIFY(button->showsPressed()); // held: still pressed off the button
            if (!pressed.isNull()) QCOMPARE(button->picture(), pressed);
            QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(10, 90));
            QVERIFY(!button->showsPressed());
            QCOMPARE(button->picture(), raised);
        }
        QCOMPARE(chosen.count(), 0);
        QCOMPARE(pages.count(), 0);
        QCOMPARE(c.box()->currentText(), QStringLiteral("400"));
        QCOMPARE(state.YRange, 400);
    }

    void pageKeys_data()
    {
        AddChartColumn();
        QTest::newRow("panel") << "panel";
        QTest::newRow("graph") << "graph";
    }
    void pageKeys()
    {
        QFETCH(QString, kind);
        SharedState state;
        Chart c(kind, state);
        QSignalSpy pages(c.trend, &TrendControls::pageCommand);
        QVERIFY(c.show());
        c.chart->setFocus();
        const QList<QPair<Qt::Key, PageCommand>> keys{
            {Qt::Key_Home, PageCommand::FirstPage},
            {Qt::Key_PageUp, PageCommand::PreviousPage},
            {Qt::Key_PageDown, PageCommand::NextPage},
            {Qt::Key_End, PageCommand::NewestPage},
        };
        for (const auto &[key, command] : keys) {
            QTest::keyClick(c.chart, key);
            QCOMPARE(pages.count(), 1);
            QCOMPARE(pages.takeFirst().at(0).value<PageCommand>(), command);
        }
        // With a modifier the key is not a page key.
        QTest::keyClick(c.chart, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(pages.count(), 0);
        // Keys that edit the full-scale text stay with it.
        c.box()->lineEdit()->setFocus();
        QTest::keyClick(c.box()->lineEdit(), Qt::Key_Home);
        QCOMPARE(pages.count(), 0);
    }

    void readoutLeavesOnEachSide_data()
    {
        AddChartColumn();
        QTest::addColumn<QString>("side");
        for (const char *kind : {"panel", "graph"})
            for (const char *side : {"left", "right", "above", "below"})
                QTest::addRow("%s %s", kind, side) << kind << side;
    }
    void readoutLeavesOnEachSide()
    {
        QFETCH(QString, kind);
        QFETCH(QString, side);
        SharedState state;
        LogReadings(state, 100);
        Chart c(kind, state);
        QVERIFY(c.show());
        // The pointer counts as inside up to and with the drawing area's width and height.
        const int w = c.geometry.width;
        const int h = c.geometry.height;
        const QPoint border(1, 1);
        for (QPoint edge : {QPoint(0, 100), QPoint(w, 100), QPoint(100, 0), QPoint(100, h)}) {
            QTest::mouseMove(c.chart, edge + border);
            QVERIFY(c.find("Line1")->isVisible());
            for (const QString &box : c.boxesInChart)
                QVERIFY(c.find(box)->isVisible());
        }
        QTest::mouseMove(c.chart, QPoint(2 * c.geometry.xStep, 100) + border);
        QCOMPARE(c.text(c.readout[0]), QStringLiteral("TYPE J"));
        QCOMPARE(c.text(c.readout[1]), QStringLiteral("2.0/0.0K"));
        QCOMPARE(c.text(c.readout[2]), QStringLiteral("t2"));

        const QPoint outside = side == "left"    ? QPoint(-1, 100)
                               : side == "right" ? QPoint(w + 1, 100)
                               : side == "above" ? QPoint(100, -1)
                                                 : QPoint(100, h + 1);
        QTest::mouseMove(c.chart, outside + border);
        QVERIFY(!c.find("Line1")->isVisible());
        for (const QString &box : c.boxesInChart)
            QVERIFY(!c.find(box)->isVisible());
        for (const QString &label : c.readout)
            QCOMPARE(c.text(label), QString());
        QCOMPARE(QWidget::mouseGrabber(), nullptr);
    }
};

QTEST_MAIN(TestTrendControls)
#include "tst_trendcontrols.moc"
