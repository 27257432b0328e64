// One frame's road through the program: gate, log, table, panel, charts, the full log and
// the report offered at shutdown.
#include "app/tablecommands.h"
#include "appfixture.h"
#include "core/chartmath.h"
#include "core/readingrules.h"
#include "core/texts.h"
#include "scenarios.h"
#include "simprocess.h"
#include "ui/graph/graphform.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

Q_DECLARE_METATYPE(FrameFields)
Q_DECLARE_METATYPE(Prompts::Answer)

namespace {

// A clock on which a millisecond lasts a second, so the time a reading shows tells apart
// readings a few milliseconds apart.
class StretchedClock final : public Clock
{
public:
    StretchedClock() { m_since.start(); }
    QDateTime now() const override { return at(m_since.nsecsElapsed()); }

private:
    QDateTime at(qint64 elapsedNs) const
    {
        return QDateTime(QDate(2026, 3, 7), QTime(0, 0)).addSecs(elapsedNs / 1'000'000);
    }
    QElapsedTimer m_since;
};

// The simulator's mixed stream: each reading logged is the scenario's next frame.
void CompareWithScenario(const SharedState &s, int count)
{
    QCOMPARE(s.DataCount, count);
    for (int n = 1; n <= count; ++n) {
        const DecodedReading r = DecodeFrame(Frame(ScenarioFrame(Scenario::Mixed, quint64(n - 1))));
        const DataRecord &rec = s.record(n);
        QVERIFY2(rec.DataText == DataTextFor(r) && rec.FuncText == r.TypeText &&
                     rec.Value == r.MainValue,
                 qPrintable(QStringLiteral("reading %1 is %2, frame %3 was %4")
                                .arg(n)
                                .arg(rec.DataText)
                                .arg(n - 1)
                                .arg(DataTextFor(r))));
    }
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class ReceiveCycleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void sequenceThroughTheLine();
    void simulatorStreamEndToEnd();
    void busyWindowThreadLosesNothing_data();
    void busyWindowThreadLosesNothing();
    void longTaskLosesNothing();
    void panelAndTableShowTheFrame();
    void gateDiscards_data();
    void gateDiscards();
    void browsingKeepsThePage();
    void fullScalePassesBetweenWindows();
    void openerWhileBrowsing();
    void logFullYesWritesAndClears();
    void logFullCancelKeepsTheLog();
    void logFullEscapeKeepsTheLog();
    void logFullNoClears();
    void logFullFailedWriteAsksAgain();
    void shutdown_data();
    void shutdown();
};

void ReceiveCycleTest::sequenceThroughTheLine()
{
    AppFixture f;
    QVERIFY(f.startOnline());
    const QList<double> values{21.5, -3.2, 40.0};
    for (double v : values)
        QVERIFY(f.send(Reading(v, v - 1)));

    QCOMPARE(f.app->run().state().DataCount, 3);
    QCOMPARE(f.table().countLabel()->text(), QStringLiteral("3"));
    ReadingTableModel &m = *f.table().model();
    QCOMPARE(m.gridRowCount(), 5);
    QCOMPARE(m.gridText(1, 0), QStringLiteral("3")); // newest on top
    QCOMPARE(m.gridText(1, 2), QStringLiteral("40.0/39.0"));
    QCOMPARE(m.gridText(3, 0), QStringLiteral("1"));
    QCOMPARE(m.gridText(3, 2), QStringLiteral("21.5/20.5"));
    QCOMPARE(m.gridText(2, 1), QStringLiteral("TYPE K"));
    QCOMPARE(m.gridText(2, 3), QString(QChar(0x2103)));
    QCOMPARE(m.gridText(4, 0), QString());
    QCOMPARE(m.gridText(1, 4), RecordTimeText(f.clock.now()));

    QCOMPARE(f.panelText("Label4"), QStringLiteral("40.0"));
    QCOMPARE(f.panelText("Label25"), QStringLiteral("39.0"));
    QCOMPARE(f.panelText("Label2"), QStringLiteral("   T1/T2"));
    QCOMPARE(f.panelText("rangelabel"), QStringLiteral("TYPE K"));
    QCOMPARE(f.panel().TextMIN()->text(), QStringLiteral("-3.2"));
    QCOMPARE(f.panel().TextMAX()->text(), QStringLiteral("40.0"));
    QCOMPARE(f.panelText("Label7_0"), QStringLiteral("1"));
    QCOMPARE(f.panelText("Label7_2"), QStringLiteral("100"));

    const DataRecord &r = f.app->run().state().record(2);
    QCOMPARE(r.No, 2);
    QCOMPARE(r.Value, -3.2);
    QCOMPARE(r.FuncText, QStringLiteral("TYPE K"));
    QCOMPARE(r.DataText, QStringLiteral("-3.2/-4.2"));
    QCOMPARE(r.UnitText, QString(QChar(0x2103)));
    QCOMPARE(r.TimeText, RecordTimeText(f.clock.now()));
    QCOMPARE(f.app->run().state().PagePoints, 3);
}

void ReceiveCycleTest::simulatorStreamEndToEnd()
{
    // The simulator's mixed stream (types, units, overload, statistics, clock modes) at twenty
    // frames a second: what is logged are frames of the stream, in order, as the scenario says.
    constexpr int kSent = 60;
    SimProcess sim;
    QVERIFY2(sim.start({"--scenario", "mixed", "--rate", "20", "--count", QString::number(kSent)}),
             qPrintable(sim.errorString()));
    AppFixture f;
    Application::Options o = AppFixture::noBridge();
    o.port = sim.slavePath();
    f.start(o);
    QTRY_VERIFY_WITH_TIMEOUT(!sim.isRunning(), 30000);
    // The simulator's end closes the line: once the link has seen that, every frame before
    // it has been through the gate.
    QTRY_VERIFY_WITH_TIMEOUT(f.app->link().state() == MeterLink::State::Closed, 30000);
    const SharedState &s = f.app->run().state();
    // A busy machine may drop a few (two frames waiting together are both discarded).
    QVERIFY2(s.DataCount >= kSent / 2, qPrintable(QString::number(s.DataCount)));

    auto decoded = [](quint64 index) {
        return DecodeFrame(Frame(ScenarioFrame(Scenario::Mixed, index)));
    };
    // Every logged reading is a frame of the stream, in order; a frame that arrived together
    // with its neighbour was dropped by the gate, so gaps can fall anywhere in the stream.
    ReadingTableModel &m = *f.table().model();
    QCOMPARE(m.gridRowCount(), s.DataCount + 2);
    QCOMPARE(f.table().countLabel()->text(), QString::number(s.DataCount));
    QString unit = QStringLiteral("UNIT");
    int next = 0;
    DecodedReading last;
    for (int n = 1; n <= s.DataCount; ++n) {
        const DataRecord &rec = s.record(n);
        while (next < kSent) {
            const DecodedReading c = decoded(next);
            if (DataTextFor(c) == rec.DataText && c.TypeText == rec.FuncText &&
                c.MainValue == rec.Value)
                break;
            ++next;
        }
        QVERIFY2(next < kSent,
                 qPrintable(QStringLiteral("record %1 (%2) is no later frame of the stream")
                                .arg(n)
                                .arg(rec.DataText)));
        const DecodedReading r = decoded(next++);
        last = r;
        if (r.UnitSign) unit = *r.UnitSign;
        const int row = s.DataCount - n + 1;
        QCOMPARE(rec.No, n);
        QCOMPARE(m.gridText(row, 0), QString::number(n));
        QCOMPARE(m.gridText(row, 2), rec.DataText);
        QCOMPARE(m.gridText(row, 3), r.UnitSign.value_or(QString()));
        if (n > 1 || r.UnitSign) QCOMPARE(rec.UnitText, unit);
    }
    QCOMPARE(f.panelText("Label4"), last.MainText);
    QCOMPARE(f.panelText("Label25"), last.SecondText);
    QCOMPARE(f.panelText("Label2"), last.FunctionLabel);
    QCOMPARE(f.panelText("Label18"), last.ClockLeft);
    QCOMPARE(f.panelText("Label21"), last.ClockRight);
}

// The window thread held up for 300 ms again and again while the meter sends: every frame is
// logged, in order, with its value, and with the time it arrived rather than the time the
// window thread got round to it.
void ReceiveCycleTest::busyWindowThreadLosesNothing_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("count");
    QTest::newRow("10 frames/s") << 10 << 40;
    QTest::newRow("53 frames/s") << 53 << 200;
}

void ReceiveCycleTest::busyWindowThreadLosesNothing()
{
    QFETCH(int, rate);
    QFETCH(int, count);
    SimProcess sim;
    // Silent for a while first, as a meter switched on after the program connected: the link
    // aligns on the silence, so every frame can be logged.
    QVERIFY2(sim.start({"--scenario", "mixed", "--rate", QString::number(rate), "--count",
                        QString::number(count), "--start-delay", "3"}),
             qPrintable(sim.errorString()));
    QElapsedTimer sinceSim;
    sinceSim.start();
    AppFixture f;
    StretchedClock clock;
    Application::Options o = AppFixture::noBridge();
    o.port = sim.slavePath();
    o.journalFolder = f.dataDir.path();
    f.app = std::make_unique<Application>(f.prompts, clock, o);
    f.app->start();
    QTRY_VERIFY_WITH_TIMEOUT(f.app->link().state() == MeterLink::State::Online, 10000);
    if (sinceSim.elapsed() > 2500) QSKIP("the machine is too slow to align before the stream");

    int stalls = 0;
    while (sim.isRunning()) {
        QTest::qWait(100);
        QThread::msleep(300); // the window thread held up: no events, no painting
        ++stalls;
    }
    QVERIFY(stalls >= 3);
    // The simulator's end closes the line; every frame before it was found before that.
    QTRY_VERIFY_WITH_TIMEOUT(f.app->link().state() == MeterLink::State::Closed, 30000);
    const SharedState &s = f.app->run().state();
    CompareWithScenario(s, count);
    QCOMPARE(f.app->link().drops().bytes, qint64(0));

    // Frames that waited out a stall together still show the times they came, a frame's time
    // apart; stamped when applied they would share one.
    int ties = 0;
    QTime previous;
    for (int n = 1; n <= s.DataCount; ++n) {
        const QTime t = QTime::fromString(s.record(n).TimeText.section(u'\\', 1), "HH:mm:ss");
        QVERIFY2(t.isValid(), qPrintable(s.record(n).TimeText));
        if (n > 1) {
            QVERIFY(previous <= t);
            if (previous.msecsTo(t) < 2000) ++ties; // under 2 ms apart
        }
        previous = t;
    }
    QVERIFY2(ties < count / 4, qPrintable(QStringLiteral("%1 readings share a time").arg(ties)));
}

// A CSV export of a long log (tens of milliseconds on the window thread, then the watchdog
// restart) over and over while the meter sends at the line's full rate: nothing is lost.
void ReceiveCycleTest::longTaskLosesNothing()
{
    constexpr int kCount = 200;
    constexpr int kLogged = 30000; // a long log for the export to write
    QTemporaryDir dir;
    AppFixture f;
    f.start();
    QVERIFY(f.fillLog(kLogged));
    SimProcess sim;
    QVERIFY2(sim.start({"--scenario", "mixed", "--rate", "53", "--count", QString::number(kCount),
                        "--start-delay", "3"}),
             qPrintable(sim.errorString()));
    QElapsedTimer sinceSim;
    sinceSim.start();
    f.bar().portBox()->setEditText(sim.slavePath());
    f.bar().requestConnect();
    QTRY_VERIFY_WITH_TIMEOUT(f.app->link().state() == MeterLink::State::Online, 10000);
    if (sinceSim.elapsed() > 2500) QSKIP("the machine is too slow to align before the stream");

    int exports = 0;
    while (sim.isRunning()) {
        f.prompts.fileNames = {dir.filePath(QStringLiteral("log%1.csv").arg(exports++))};
        f.app->tableCommands()->exportCsv();
        QTest::qWait(20);
    }
    QVERIFY(exports >= 3);
    QVERIFY(QFile::exists(dir.filePath("log0.csv")));
    QTRY_VERIFY_WITH_TIMEOUT(f.app->link().state() == MeterLink::State::Closed, 30000);
    const SharedState &s = f.app->run().state();
    QCOMPARE(s.DataCount, kLogged + kCount);
    for (int n = 1; n <= kCount; ++n) {
        const DecodedReading r = DecodeFrame(Frame(ScenarioFrame(Scenario::Mixed, quint64(n - 1))));
        QCOMPARE(s.record(kLogged + n).DataText, DataTextFor(r));
    }
}

// Each field of what a frame shows lands in its own element of the panel and the table.
void ReceiveCycleTest::panelAndTableShowTheFrame()
{
    AppFixture f;
    QVERIFY(f.startOnline());
    FrameFields frame = Reading(-12.5, 3.0, 2, 2);
    frame.hold = true;
    frame.mem = true;
    frame.statMode = 2;
    frame.functionCode = 1;
    frame.clockMinSec = true;
    frame.minutes = 4;
    frame.seconds = 59;
    QVERIFY(f.send(frame));
    const QString fahrenheit(QChar(0x2109));
    const struct
    {
        const char *name;
        QString text;
        bool shown;
    } labels[] = {
        {"Label2", "   T2/T1", true},   {"Label19", "HOLD", true},
        {"rangelabel", "TYPE J", true}, {"Label3", fahrenheit, false},
        {"Label26", fahrenheit, true},  {"Label4", "-12.5", false},
        {"Label20", "MEM", true},       {"Label25", "3.0", true},
        {"Label23", "MAX", false},      {"Label24", "MIN", true},
        {"Label22", "AVG", false},      {"Label17", "min: sec", false},
        {"Label18", "04", false},       {"Label21", "59", false},
    };
    // Only the labels the frame itself switches are checked for visibility (the online
    // presentation shows the others).
    const QStringList switched{"Label19", "Label20", "Label25", "Label26",
                               "Label23", "Label24", "Label22"};
    for (const auto &l : labels) {
        QCOMPARE(f.panelText(l.name), l.text);
        if (switched.contains(QLatin1String(l.name))) QCOMPARE(f.panelShown(l.name), l.shown);
    }
    QCOMPARE(f.panel().TextMIN()->text(), QStringLiteral("-12.5"));
    QCOMPARE(f.panel().TextMAX()->text(), QStringLiteral("-12.5"));
    QCOMPARE(f.table().countLabel()->text(), QStringLiteral("1"));
    const QStringList row{"1", "TYPE J", "-12.5/3.0", fahrenheit, RecordTimeText(f.clock.now())};
    for (int col = 0; col < row.size(); ++col)
        QCOMPARE(f.cell(1, col), row.at(col));

    // A frame without a unit code leaves the signs and writes an empty UNIT cell.
    QVERIFY(f.send(Reading(1.0, 0, 1, 0)));
    QCOMPARE(f.panelText("Label3"), fahrenheit);
    QCOMPARE(f.cell(1, 3), QString());
    QCOMPARE(f.app->run().state().record(2).UnitText, fahrenheit);
    QVERIFY(!f.panelShown("Label19"));
}

void ReceiveCycleTest::gateDiscards_data()
{
    QTest::addColumn<int>("bytes");
    QTest::newRow("1 byte") << 1;
    QTest::newRow("17 bytes") << 17;
}

// Bytes short of a frame before a pause change no view.
void ReceiveCycleTest::gateDiscards()
{
    QFETCH(int, bytes);
    AppFixture f;
    QVERIFY(f.startOnline());
    QVERIFY(f.send(Reading(12.0)));
    const QString minBefore = f.panel().TextMIN()->text();
    const QImage chartBefore = f.panel().Picture1()->grab().toImage();

    f.pty->write(FrameBytes(Reading(99.0)).left(bytes));
    QTRY_COMPARE(f.app->link().drops().bytes, qint64(bytes));
    QCOMPARE(f.app->run().state().DataCount, 1);
    QCOMPARE(f.table().model()->gridRowCount(), 3);
    QCOMPARE(f.table().countLabel()->text(), QStringLiteral("1"));
    QCOMPARE(f.panel().TextMIN()->text(), minBefore);
    QCOMPARE(f.panel().Picture1()->grab().toImage(), chartBefore);
    QCOMPARE(f.app->link().state(), MeterLink::State::Online);
}

void ReceiveCycleTest::browsingKeepsThePage()
{
    AppFixture f;
    QVERIFY(f.startOnline());
    QVERIFY(f.fillLog(150));
    f.app->openGraphWindow();
    GraphForm *graph = f.app->graphForm();
    QVERIFY(QTest::qWaitForWindowExposed(graph));
    QVERIFY(f.send(Reading(3.0))); // the graph follows too while shown
    QCOMPARE(graph->label("numlabel1_0")->text(), QStringLiteral("101"));

    SharedState &s = f.app->run().state();
    s.Browsing = true;
    s.PageStart = 1;
    s.PagePoints = 100;
    f.panel().setPageLabels(1);
    graph->setPageLabels(1);
    f.panel().RedrawStripChart();
    graph->RedrawGraph();
    QCoreApplication::processEvents();
    const QImage strip = f.panel().Picture1()->grab().toImage();
    const QImage plot = graph->Picture1()->grab().toImage();

    QVERIFY(f.send(Reading(-77.0)));
    QCOMPARE(s.DataCount, 152);
    QCOMPARE(f.table().countLabel()->text(), QStringLiteral("152"));
    QCOMPARE(f.cell(1, 0), QStringLiteral("152"));
    QCOMPARE(f.panelText("Label4"), QStringLiteral("-77.0"));
    QCOMPARE(s.PageStart, 1);
    QCOMPARE(s.PagePoints, 100);
    QCOMPARE(f.panelText("Label7_0"), QStringLiteral("1"));
    QCOMPARE(graph->label("numlabel1_0")->text(), QStringLiteral("1"));
    QCoreApplication::processEvents();
    QCOMPARE(f.panel().Picture1()->grab().toImage(), strip);
    QCOMPARE(graph->Picture1()->grab().toImage(), plot);
}

void ReceiveCycleTest::fullScalePassesBetweenWindows()
{
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        const QString sevenHalf = locale.decimalPoint() == "," ? "7,5" : "7.5";
        const QString graphCaption = locale.decimalPoint() == "," ? "8,75" : "8.75";
        AppFixture f;
        f.start();
        QSignalSpy panelOut(&f.panel().trend(), &TrendControls::fullScaleChosen);

        // Graph closed: only the strip chart changes.
        f.panel().trend().fullScaleBox()->setEditText("10");
        f.panel().trend().applyFullScale();
        QCOMPARE(f.app->run().state().YRange, 10);
        QCOMPARE(f.panelText("Label8_1"), sevenHalf);
        QVERIFY(!f.app->graphForm());

        f.app->openGraphWindow();
        GraphForm *graph = f.app->graphForm();
        QVERIFY(graph);
        QCOMPARE(graph->trend().fullScaleBox()->currentText(), QStringLiteral("10"));
        QCOMPARE(graph->label("Label8_1")->text(), graphCaption);
        QSignalSpy graphOut(&graph->trend(), &TrendControls::fullScaleChosen);

        // Panel -> graph, without coming back.
        panelOut.clear();
        f.panel().trend().fullScaleBox()->setEditText("4000");
        f.panel().trend().applyFullScale();
        QCOMPARE(panelOut.count(), 1);
        QCOMPARE(graphOut.count(), 0);
        QCOMPARE(graph->trend().fullScaleBox()->currentText(), QStringLiteral("4000"));
        QCOMPARE(graph->label("Label8_1")->text(), QStringLiteral("3500"));
        QCOMPARE(f.app->run().state().YRange, 4000);

        // Graph -> panel, without coming back.
        graph->trend().fullScaleBox()->setEditText("20");
        graph->trend().applyFullScale();
        QCOMPARE(graphOut.count(), 1);
        QCOMPARE(panelOut.count(), 1);
        QCOMPARE(f.panel().trend().fullScaleBox()->currentText(), QStringLiteral("20"));
        QCOMPARE(f.panelText("Label8_0"), QStringLiteral("20"));
        QCOMPARE(f.panelText("Label8_3"), QStringLiteral("5"));
        QCOMPARE(f.app->run().state().YRange, 20);

        // A text that is no number gives the 400 scale in both, never a division by zero.
        graph->trend().fullScaleBox()->setEditText("abc");
        graph->trend().applyFullScale();
        QCOMPARE(f.app->run().state().YRange, 400);
        QCOMPARE(graph->label("Label8_0")->text(), QStringLiteral("400"));
        QCOMPARE(f.panelText("Label8_0"), QStringLiteral("400"));
        f.panel().trend().fullScaleBox()->setEditText("0");
        f.panel().trend().applyFullScale();
        QCOMPARE(f.app->run().state().YRange, 400);
        QCOMPARE(graph->label("Label8_0")->text(), QStringLiteral("400"));

        // Closing destroys the window; the panel goes on alone.
        graph->close();
        QTRY_VERIFY(!f.app->graphForm());
        f.panel().trend().fullScaleBox()->setEditText("100");
        f.panel().trend().applyFullScale();
        QCOMPARE(f.app->run().state().YRange, 100);
    }
    QLocale::setDefault(QLocale::c());
}

void ReceiveCycleTest::openerWhileBrowsing()
{
    AppFixture f;
    f.start();
    QVERIFY(f.fillLog(160));
    SharedState &s = f.app->run().state();
    s.record(101).Value = 400; // on the top grid line of the graph
    s.Browsing = true;
    s.PageStart = 101;
    s.PagePoints = 60;
    f.app->openGraphWindow();
    GraphForm *graph = f.app->graphForm();
    QVERIFY(QTest::qWaitForWindowExposed(graph));
    // The page numbers keep their initial captions; the plot shows the browsed page.
    QCOMPARE(graph->label("numlabel1_0")->text(), QStringLiteral("1"));
    QCOMPARE(graph->label("numlabel1_2")->text(), QStringLiteral("100"));
    const QImage plot = graph->Picture1()->grab().toImage();
    QCOMPARE(QColor(plot.pixel(1 + 7, 1 + 31)), QColor(255, 0, 0));
    QCOMPARE(CurrentChartPage(s).readingAt(1), 101);
}

void ReceiveCycleTest::logFullYesWritesAndClears()
{
    QTemporaryDir dir;
    AppFixture f;
    QVERIFY(f.startOnline());
    QVERIFY(f.fillLog(MaxLogSize - 1));
    const QString path = dir.filePath("full.txt");
    f.prompts.answers = {Prompts::Answer::Yes};
    f.prompts.fileNames = {path};
    QStringList atPrompt;
    f.prompts.whileOpen = [&] {
        if (!atPrompt.isEmpty()) return;
        atPrompt << f.table().countLabel()->text() << f.cell(1, 0) << f.panelText("Label4")
                 << f.panelText("Label7_0") << QString::number(f.app->run().state().PagePoints);
    };
    QVERIFY(f.send(Reading(12.3)));
    // The 50000th reading is logged, shown and paged before the question.
    QCOMPARE(atPrompt, (QStringList{"50000", "50000", "12.3", "49901", "100"}));
    QCOMPARE(f.prompts.texts("question"), QStringList{"Please save data!"});
    QCOMPARE(f.prompts.asked.first().caption, QStringLiteral("Quindle"));
    QCOMPARE(f.prompts.asked.at(1).text, QStringLiteral("Save"));
    QCOMPARE(f.prompts.asked.at(1).caption, QStringLiteral("text files (*.txt)|*.txt"));

    const QList<QByteArray> lines = readFile(path).split('\n');
    QCOMPARE(lines.size(), MaxLogSize + 3);
    QVERIFY(lines.first().startsWith("Vantrel DATA REPORT\t"));
    QVERIFY(lines.at(MaxLogSize + 1).startsWith("50000\tTYPE K\t12.3/.0\t"));

    QCOMPARE(f.app->run().state().DataCount, 0);
    QCOMPARE(f.table().countLabel()->text(), QStringLiteral("0"));
    QCOMPARE(f.table().model()->gridRowCount(), 2);
    QVERIFY(!f.bar().label("Label1_1")->isHidden()); // still "ONLINE"
    QVERIFY(f.send(Reading(7.0)));
    QCOMPARE(f.cell(1, 0), QStringLiteral("1"));
    QCOMPARE(f.app->run().state().record(1).DataText, QStringLiteral("7.0/.0"));
}

void ReceiveCycleTest::logFullCancelKeepsTheLog()
{
    AppFixture f;
    QVERIFY(f.startOnline());
    QVERIFY(f.fillLog(MaxLogSize - 1));
    f.prompts.answers = {Prompts::Answer::Yes};
    QVERIFY(f.send(Reading(1.0))); // the dialog is cancelled
    QCOMPARE(f.app->run().state().DataCount, MaxLogSize);
    QCOMPARE(f.prompts.count("question"), 1);

    QSignalSpy arrived(&f.app->link(), &MeterLink::frameReceived);
    f.pty->write(FrameBytes(Reading(2.0)));
    QTest::qWait(300);
    QCOMPARE(arrived.count(), 0); // not wanted
    QCOMPARE(f.app->run().state().DataCount, MaxLogSize);
    QCOMPARE(f.prompts.count("question"), 1); // no second prompt
    QCOMPARE(f.table().countLabel()->text(), QStringLiteral("50000"));
}

void ReceiveCycleTest::logFullEscapeKeepsTheLog()
{
    AppFixture f;
    QVERIFY(f.startOnline());
    QVERIFY(f.fillLog(MaxLogSize - 1));
    f.prompts.answers = {Prompts::Answer::Later};
    QVERIFY(f.send(Reading(1.0)));
    QCOMPARE(f.prompts.count("question"), 1);
    QCOMPARE(f.prompts.count("save"), 0);
    QCOMPARE(f.app->run().state().DataCount, MaxLogSize);
    QCOMPARE(f.app->run().state().record(MaxLogSize).DataText, QStringLiteral("1.0/.0"));
    QCOMPARE(f.table().countLabel()->text(), QStringLiteral("50000"));
}

void ReceiveCycleTest::logFullNoClears()
{
    AppFixture f;
    QVERIFY(f.startOnline());
    QVERIFY(f.fillLog(MaxLogSize - 1));
    f.app->run().state().Browsing = true;
    f.prompts.answers = {Prompts::Answer::No};
    QVERIFY(f.send(Reading(1.0)));
    QCOMPARE(f.prompts.count("save"), 0);
    QCOMPARE(f.app->run().state().DataCount, 0);
    QCOMPARE(f.app->run().state().Browsing, false);
    QCOMPARE(f.table().countLabel()->text(), QStringLiteral("0"));
    QCOMPARE(f.table().model()->gridRowCount(), 2);
    QVERIFY(!f.bar().label("Label1_1")->isHidden());
    QVERIFY(f.send(Reading(5.0)));
    QCOMPARE(f.app->run().state().DataCount, 1);
    QCOMPARE(f.cell(1, 0), QStringLiteral("1"));
}

void ReceiveCycleTest::logFullFailedWriteAsksAgain()
{
    QTemporaryDir dir;
    AppFixture f;
    QVERIFY(f.startOnline());
    QVERIFY(f.fillLog(MaxLogSize - 1));
    // A folder as the name fails; the log is kept and the question comes again; No clears.
    f.prompts.answers = {Prompts::Answer::Yes, Prompts::Answer::No};
    f.prompts.fileNames = {dir.path()};
    QVERIFY(f.send(Reading(1.0)));
    QCOMPARE(f.prompts.count("question"), 2);
    QCOMPARE(f.prompts.count("message"), 1);
    QVERIFY(f.prompts.texts("message").first().contains(dir.path()));
    QCOMPARE(f.app->run().state().DataCount, 0);
}

void ReceiveCycleTest::shutdown_data()
{
    QTest::addColumn<int>("readings");
    QTest::addColumn<QList<Prompts::Answer>>("answers");
    QTest::addColumn<QStringList>("files"); // "ok" a writable name, "dir" a folder
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("written");
    QTest::newRow("empty log: no question")
        << 0 << QList<Prompts::Answer>{} << QStringList{} << 0 << false;
    QTest::newRow("yes") << 3 << QList<Prompts::Answer>{Prompts::Answer::Yes} << QStringList{"ok"}
                         << 1 << true;
    QTest::newRow("no") << 3 << QList<Prompts::Answer>{Prompts::Answer::No} << QStringList{} << 1
                        << false;
    QTest::newRow("cancel") << 3 << QList<Prompts::Answer>{Prompts::Answer::Yes} << QStringList{""}
                            << 1 << false;
    QTest::newRow("failed write asks again")
        << 1 << QList<Prompts::Answer>{Prompts::Answer::Yes, Prompts::Answer::Yes}
        << QStringList{"dir", "ok"} << 2 << true;
}

void ReceiveCycleTest::shutdown()
{
    QFETCH(int, readings);
    QFETCH(QList<Prompts::Answer>, answers);
    QFETCH(QStringList, files);
    QTemporaryDir dir;
    const QString path = dir.filePath("report.txt");
    AppFixture f;
    QVERIFY(f.startOnline());
    QVERIFY(f.fillLog(readings));
    f.app->openGraphWindow();
    QPointer<GraphForm> graph = f.app->graphForm();
    f.prompts.answers = answers;
    for (const QString &file : files)
        f.prompts.fileNames << (file == "ok" ? path : file == "dir" ? dir.path() : QString());

    // The port is closed before the question, and the bar says so while the user decides.
    QStringList barWhileAsked;
    f.prompts.whileOpen = [&] {
        const bool online = !f.bar().label("Label1_1")->isHidden();
        const bool offline = !f.bar().label("Label1_0")->isHidden();
        barWhileAsked << (online == offline ? "both or none" : online ? "ONLINE" : "OFFLINE");
    };

    QVERIFY(f.app->mainForm()->close()); // never cancelled
    QVERIFY(!f.app->link().isOpen());
    QCOMPARE(barWhileAsked, QStringList(f.prompts.asked.size(), "OFFLINE"));
    QTRY_VERIFY(!graph);
    QTEST(int(f.prompts.count("question")), "questions");
    if (f.prompts.count("question") > 0) {
        QCOMPARE(f.prompts.texts("question").first(), QStringLiteral("Do you want to save data?"));
        QCOMPARE(f.prompts.asked.first().caption, QStringLiteral("Vantrel"));
    }
    QFETCH(bool, written);
    QCOMPARE(QFile::exists(path), written);
    if (written) {
        const QList<QByteArray> lines = readFile(path).split('\n');
        QCOMPARE(lines.size(), readings + 3);
        QVERIFY(lines.first().startsWith("Vantrel DATA REPORT\t"));
    }
}

QTEST_MAIN(ReceiveCycleTest)
#include "tst_receivecycle.moc"
