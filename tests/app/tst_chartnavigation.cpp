// Paging and pointing across both chart windows: each page button runs the shared command and
// refreshes exactly what it must, the graph window is a window of its own, and a reading that
// came through the receive path can be found again by pointing at it.
#include "appfixture.h"
#include "core/chartmath.h"
#include "core/texts.h"
#include "paintcounter.h"
#include "ui/common/pressbutton.h"
#include "ui/graph/graphform.h"

#include <QAbstractButton>
#include <QScreen>
#include <QToolButton>

namespace {

bool FillLog(AppFixture &f, int count)
{
    return f.fillLog(count, [](int i) { return Reading((i + 1) / 10.0); });
}

// The offscreen platform cannot grab the pointer or raise windows at the window-system level
// and says so; the widget-level grab the readout relies on works all the same.
QtMessageHandler g_nextHandler = nullptr;
void DropPlatformWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("does not support grabbing the mouse")) ||
        message.contains(QLatin1String("does not support raise")) ||
        message.contains(QLatin1String("does not support propagateSizeHints"))) {
        return;
    }
    if (g_nextHandler) g_nextHandler(type, context, message);
}

QStringList pageNumbers(ShowForm &panel)
{
    return {panel.label(QStringLiteral("Label7_0"))->text(),
            panel.label(QStringLiteral("Label7_1"))->text(),
            panel.label(QStringLiteral("Label7_2"))->text()};
}

QStringList pageNumbers(GraphForm &graph)
{
    return {graph.label(QStringLiteral("numlabel1_0"))->text(),
            graph.label(QStringLiteral("numlabel1_1"))->text(),
            graph.label(QStringLiteral("numlabel1_2"))->text()};
}

// A pointer move reported to a chart. Sent straight to it: the offscreen platform hands a
// moved cursor to the first window under it, which may be the other window.
void pointAt(QWidget *chart, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(at), chart->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(chart, &move);
}

bool RedAt(QWidget *chart, int x, int y)
{
    return QColor(chart->grab().toImage().pixel(x + 1, y + 1)) == QColor(255, 0, 0);
}

} // namespace

class ChartNavigationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { g_nextHandler = qInstallMessageHandler(DropPlatformWarnings); }
    void panelButtons_data();
    void panelButtons();
    void graphButtonsRefreshBoth();
    void pageKeysRunTheSameCommands();
    void graphWindowIsItsOwnWindow();
    void graphScaleSelectsThePanelEntry();
    void pointAtAReadingAfterPagingBack();
    void everyPictureButtonSaysItsAction();
};

void ChartNavigationTest::panelButtons_data()
{
    QTest::addColumn<QString>("graph"); // "never opened", "hidden" or "open"
    QTest::newRow("graph never opened") << "never opened";
    QTest::newRow("graph hidden") << "hidden";
    QTest::newRow("graph open") << "open";
}

void ChartNavigationTest::panelButtons()
{
    QFETCH(QString, graph);
    AppFixture f;
    f.start();
    QVERIFY(FillLog(f, 250));
    ShowForm &panel = f.panel();
    if (graph != QLatin1String("never opened")) {
        f.app->openGraphWindow();
        QVERIFY(QTest::qWaitForWindowExposed(f.app->graphForm()));
        if (graph == QLatin1String("hidden")) f.app->graphForm()->hide();
    }
    GraphForm *form = f.app->graphForm();
    const bool graphFollows = graph == QLatin1String("open");
    PaintCounter strip(panel.Picture1());
    std::unique_ptr<PaintCounter> plot(form ? new PaintCounter(form->Picture1()) : nullptr);
    const QStringList graphNumbersBefore = form ? pageNumbers(*form) : QStringList();

    struct Step
    {
        const char *button;
        bool runs;
        int start;
        int points;
        bool browsing;
    };
    const Step steps[] = {
        {"Picture5", false, 201, 50, false}, // no later page
        {"Picture2", true, 1, 100, true},    {"Picture3", false, 1, 100, true},
        {"Picture5", true, 101, 100, true},  {"Picture5", true, 201, 50, false},
        {"Picture3", true, 101, 100, true},  {"Picture4", true, 201, 50, false},
        {"Picture3", true, 101, 100, true},  {"Picture6", true, 201, 50, false},
    };
    for (const Step &step : steps) {
        const int stripBefore = strip.count();
        const int plotBefore = plot ? plot->count() : 0;
        const QStringList panelBefore = pageNumbers(panel);
        QTest::mouseClick(panel.findChild<QWidget *>(QString::fromLatin1(step.button)),
                          Qt::LeftButton);
        const SharedState &s = f.app->run().state();
        QCOMPARE(s.PageStart, step.start);
        QCOMPARE(s.PagePoints, step.points);
        QCOMPARE(s.Browsing, step.browsing);
        const QStringList numbers{QString::number(step.start), QString::number(step.start + 49),
                                  QString::number(step.start + 99)};
        QCOMPARE(pageNumbers(panel), step.runs ? numbers : panelBefore);
        if (step.runs)
            QTRY_VERIFY(strip.count() > stripBefore);
        else
            QCOMPARE(strip.count(), stripBefore);
        if (!form) continue;
        if (step.runs && graphFollows)
            QTRY_VERIFY(plot->count() > plotBefore);
        else
            QCOMPARE(plot->count(), plotBefore);
        if (graphFollows && step.runs) QCOMPARE(pageNumbers(*form), numbers);
        if (!graphFollows) QCOMPARE(pageNumbers(*form), graphNumbersBefore);
    }
    QCOMPARE(bool(f.app->graphForm()), graph != QLatin1String("never opened"));
    if (graphFollows) {
        // Reading 200 (value 20.0) plotted at position 100 of page 101..200 on both charts.
        QTest::mouseClick(panel.findChild<QWidget *>(QStringLiteral("Picture3")), Qt::LeftButton);
        QVERIFY(RedAt(form->Picture1(), 700, ChartPointY(20.0, 400, kGraphGeometry)));
        QVERIFY(RedAt(panel.Picture1(), 400, ChartPointY(20.0, 400, kStripChartGeometry)));
    }
}

void ChartNavigationTest::graphButtonsRefreshBoth()
{
    AppFixture f;
    f.start();
    QVERIFY(FillLog(f, 201));
    f.app->openGraphWindow();
    GraphForm *graph = f.app->graphForm();
    QVERIFY(QTest::qWaitForWindowExposed(graph));
    PaintCounter strip(f.panel().Picture1());
    PaintCounter plot(graph->Picture1());

    struct Step
    {
        const char *button;
        int start;
        int points;
        bool browsing;
    };
    const Step steps[] = {
        {"imgbtnfirst", 1, 100, true},   {"imgbtnright", 101, 100, true},
        {"imgbtnright", 201, 1, false},  {"imgbtnleft", 101, 100, true},
        {"imgbtncenter", 201, 1, false}, {"imgbtnleft", 101, 100, true},
        {"imgbtnend", 201, 1, false},
    };
    for (const Step &step : steps) {
        const int stripBefore = strip.count(), plotBefore = plot.count();
        QTest::mouseClick(graph->findChild<QWidget *>(QString::fromLatin1(step.button)),
                          Qt::LeftButton);
        const SharedState &s = f.app->run().state();
        QCOMPARE(s.PageStart, step.start);
        QCOMPARE(s.PagePoints, step.points);
        QCOMPARE(s.Browsing, step.browsing);
        const QStringList numbers{QString::number(step.start), QString::number(step.start + 49),
                                  QString::number(step.start + 99)};
        QCOMPARE(pageNumbers(f.panel()), numbers);
        QCOMPARE(pageNumbers(*graph), numbers);
        QTRY_VERIFY2(strip.count() > stripBefore, step.button);
        QTRY_VERIFY2(plot.count() > plotBefore, step.button);
    }

    // Next page from the newest page cannot run: nothing is redrawn anywhere.
    const int stripBefore = strip.count(), plotBefore = plot.count();
    QTest::mouseClick(graph->findChild<QWidget *>(QStringLiteral("imgbtnright")), Qt::LeftButton);
    QCOMPARE(strip.count(), stripBefore);
    QCOMPARE(plot.count(), plotBefore);
}

void ChartNavigationTest::pageKeysRunTheSameCommands()
{
    AppFixture f;
    f.start();
    QVERIFY(FillLog(f, 250));
    f.app->openGraphWindow();
    GraphForm *graph = f.app->graphForm();
    QVERIFY(QTest::qWaitForWindowExposed(graph));
    QTest::keyClick(graph->Picture1(), Qt::Key_Home);
    QCOMPARE(f.app->run().state().PageStart, 1);
    QCOMPARE(pageNumbers(f.panel()), (QStringList{"1", "50", "100"}));
    QTest::keyClick(graph->Picture1(), Qt::Key_PageDown);
    QCOMPARE(pageNumbers(*graph), (QStringList{"101", "150", "200"}));
    QTest::keyClick(f.panel().Picture1(), Qt::Key_End);
    QCOMPARE(f.app->run().state().PageStart, 201);
    QCOMPARE(pageNumbers(*graph), (QStringList{"201", "250", "300"}));
    QTest::keyClick(f.panel().Picture1(), Qt::Key_PageUp);
    QCOMPARE(pageNumbers(f.panel()), (QStringList{"101", "150", "200"}));
}

void ChartNavigationTest::graphWindowIsItsOwnWindow()
{
    AppFixture f;
    f.start();
    f.app->openGraphWindow();
    QPointer<GraphForm> graph = f.app->graphForm();
    QVERIFY(QTest::qWaitForWindowExposed(graph));
    // Not a child of the main window, so it does not stay above it.
    QVERIFY(graph->isWindow());
    QCOMPARE(graph->parentWidget(), nullptr);
    QVERIFY(!(graph->windowFlags() & Qt::WindowStaysOnTopHint));
    QCOMPARE(graph->windowType(), Qt::Window);

    const QRect screen = graph->screen()->availableGeometry();
    // Centred when made, up to the frame the window system adds.
    QVERIFY((graph->frameGeometry().center() - screen.center()).manhattanLength() <= 4);

    // Moved by the user, then opened again: shown where it was left.
    graph->move(screen.topLeft() + QPoint(30, 40));
    const QPoint left = graph->pos();
    graph->hide();
    f.app->openGraphWindow();
    QCOMPARE(f.app->graphForm(), graph.data());
    QVERIFY(graph->isVisible());
    QCOMPARE(graph->pos(), left);

    // Still closed with the main window.
    f.app->mainForm()->close();
    QTRY_VERIFY_WITH_TIMEOUT(graph.isNull() || !graph->isVisible(), 10000);
}

void ChartNavigationTest::graphScaleSelectsThePanelEntry()
{
    AppFixture f;
    f.start();
    f.app->openGraphWindow();
    GraphForm *graph = f.app->graphForm();
    QTest::mouseClick(graph->findChild<QWidget *>(QStringLiteral("Image2")), Qt::LeftButton);
    QComboBox *panelCombo = f.panel().trend().fullScaleBox();
    QCOMPARE(panelCombo->currentText(), QStringLiteral("200"));
    QCOMPARE(panelCombo->currentIndex(), panelCombo->findText(QStringLiteral("200")));
    QCOMPARE(f.app->run().state().YRange, 200);

    // And the other way: the panel's step reaches the graph's list.
    QTest::mouseClick(f.panel().findChild<QWidget *>(QStringLiteral("Image2")), Qt::LeftButton);
    QCOMPARE(graph->trend().fullScaleBox()->currentIndex(),
             graph->trend().fullScaleBox()->findText(QStringLiteral("100")));
    QCOMPARE(graph->label(QStringLiteral("Label8_0"))->text(), QStringLiteral("100"));
    QCOMPARE(f.app->run().state().YRange, 100);
}

void ChartNavigationTest::pointAtAReadingAfterPagingBack()
{
    AppFixture f;
    QVERIFY(f.startOnline());
    const QDateTime base = f.clock.now();
    constexpr int kReadings = 230;
    constexpr int kPointed = 137;
    for (int n = 1; n <= kReadings; ++n) {
        f.clock.set(base.addSecs(n));
        // The pointed reading alone is type J in degrees Fahrenheit.
        const bool pointed = n == kPointed;
        QVERIFY2(f.send(Reading(n / 10.0, 2.5, pointed ? 2 : 1, pointed ? 2 : 1)),
                 qPrintable(QString::number(n)));
    }
    QCOMPARE(f.app->run().state().DataCount, kReadings);
    QCOMPARE(f.app->run().state().PageStart, 201);

    f.app->openGraphWindow();
    GraphForm *graph = f.app->graphForm();
    QVERIFY(QTest::qWaitForWindowExposed(graph));
    QTest::mouseClick(graph->findChild<QWidget *>(QStringLiteral("imgbtnleft")), Qt::LeftButton);
    QCOMPARE(pageNumbers(*graph), (QStringList{"101", "150", "200"}));

    // Reading 137 stands at page position 37, x = 259 in the plot's drawing area.
    pointAt(graph->Picture1(), QPoint(1 + 7 * 37, 1 + 200));
    auto boxText = [graph](const char *name) {
        return graph->findChild<QLabel *>(QString::fromLatin1(name))->text();
    };
    QCOMPARE(boxText("Label2"), QStringLiteral("13.7/2.5") + QChar(0x2109));
    QCOMPARE(boxText("Label1"), QStringLiteral("TYPE J"));
    QCOMPARE(boxText("Label3"), RecordTimeText(base.addSecs(kPointed)));

    // The strip chart points at the same page: position 37 is x = 148 there.
    pointAt(graph->Picture1(), QPoint(-20, 200));
    pointAt(f.panel().Picture1(), QPoint(1 + 4 * 37, 1 + 60));
    QCOMPARE(f.panel().findChild<QLabel *>(QStringLiteral("Label12"))->text(),
             QStringLiteral("13.7/2.5") + QChar(0x2109));
    QCOMPARE(f.panelText("Label14"), QStringLiteral("TYPE J"));
    QCOMPARE(f.panelText("Label15"), RecordTimeText(base.addSecs(kPointed)));
    pointAt(f.panel().Picture1(), QPoint(-20, 60));
}

void ChartNavigationTest::everyPictureButtonSaysItsAction()
{
    AppFixture f;
    f.start();
    f.app->openGraphWindow();
    QList<QAbstractButton *> buttons = f.app->mainForm()->findChildren<QAbstractButton *>();
    buttons << f.app->graphForm()->findChildren<QAbstractButton *>();
    int pictures = 0;
    for (QAbstractButton *button : std::as_const(buttons)) {
        // A text button says it already; the table's corner button is Qt's own.
        if (!qobject_cast<PressButton *>(button) && !qobject_cast<QToolButton *>(button)) continue;
        ++pictures;
        QVERIFY2(!button->accessibleName().isEmpty(), qPrintable(button->objectName()));
        QVERIFY2(!button->toolTip().isEmpty() || button->objectName() == "btn_conn",
                 qPrintable(button->objectName()));
    }
    // Five page buttons and three pictures on the panel, seven on the graph window, the four
    // tool bar buttons, the menu's arrow button and the connect button.
    QCOMPARE(pictures, 21);
    for (const char *name : {"Image1", "Image2", "Image3_0"})
        QVERIFY(
            !f.bar().findChild<QLabel *>(QString::fromLatin1(name))->accessibleName().isEmpty());
}

QTEST_MAIN(ChartNavigationTest)
#include "tst_chartnavigation.moc"
