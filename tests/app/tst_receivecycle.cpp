// One frame's road through the program: gate, log, table, panel, charts, the full log and
// the report offered at shutdown.
#include "appfixture.h"
#include "core/readingrules.h"
#include "core/texts.h"
#include "scenarios.h"
#include "simprocess.h"
#include "ui/graph/graphform.h"

#include <QFile>
#include <QTemporaryDir>

Q_DECLARE_METATYPE(FrameFields)
Q_DECLARE_METATYPE(Prompts::Answer)

namespace {

QString visibility(AppFixture &f, const char *name)
{
    return f.panelShown(name) ? QStringLiteral("1") : QStringLiteral("0");
}

// Fills the log through the cycle's steps after the gate (no line needed).
void fillLog(AppFixture &f, int count)
{
    for (int i = 0; i < count; ++i)
        f.app->acceptFrame(Frame(Reading((i % 500) / 10.0)));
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
    void singleFrame_data();
    void singleFrame();
    void gateDiscards_data();
    void gateDiscards();
    void browsingKeepsThePage();
    void fullScalePassesBetweenWindows();
    void openerWhileBrowsing();
    void logFullYesWritesAndClears();
    void logFullCancelKeepsTheLog();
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

    QCOMPARE(f.app->state().DataCount, 3);
    QCOMPARE(f.table().Label4()->text(), QStringLiteral("3"));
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

    const DataRecord &r = f.app->state().record(2);
    QCOMPARE(r.No, 2);
    QCOMPARE(r.Value, -3.2);
    QCOMPARE(r.FuncText, QStringLiteral("TYPE K"));
    QCOMPARE(r.DataText, QStringLiteral("-3.2/-4.2"));
    QCOMPARE(r.UnitText, QString(QChar(0x2103)));
    QCOMPARE(r.TimeText, RecordTimeText(f.clock.now()));
    QCOMPARE(f.app->state().PagePoints, 3);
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
    QTest::qWait(200); // the last frame's receive event
    const SharedState &s = f.app->state();
    // A busy machine may drop a few (two frames waiting together are both discarded).
    QVERIFY2(s.DataCount >= kSent / 2, qPrintable(QString::number(s.DataCount)));

    auto decoded = [](quint64 index) {
        return DecodeFrame(Frame(ScenarioFrame(Scenario::Mixed, index)));
    };
    // Every logged reading is a frame of the stream, in order; a frame that arrived together
    // with its neighbour was dropped by the gate, so gaps can fall anywhere in the stream.
    ReadingTableModel &m = *f.table().model();
    QCOMPARE(m.gridRowCount(), s.DataCount + 2);
    QCOMPARE(f.table().Label4()->text(), QString::number(s.DataCount));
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

void ReceiveCycleTest::singleFrame_data()
{
    // Frames sent in order, then checks of the form "what=expected":
    // panel label texts "Label3=UNIT", visibility "shown:Label25=0", table cells of row 1
    // "cell1=..." (column), record fields "func=", "unit=", "data=", min/max boxes and values.
    QTest::addColumn<QList<FrameFields>>("frames");
    QTest::addColumn<QStringList>("checks");

    FrameFields noUnit = Reading(20.0, 0, 1, 0);
    QTest::newRow("no unit code first")
        << QList<FrameFields>{noUnit}
        << QStringList{"Label3=UNIT", "Label26=UNIT", "cell3=", "unit=UNIT"};
    FrameFields celsiusThenNone = Reading(20.0, 0, 1, 0);
    QTest::newRow("no unit keeps the last sign")
        << QList<FrameFields>{Reading(1.0, 0, 1, 2), celsiusThenNone}
        << QStringList{"Label3=\u2109", "cell3=", "unit=\u2109"};
    QTest::newRow("type code 0") << QList<FrameFields>{Reading(5.0, 0, 0, 3)}
                                 << QStringList{"rangelabel=", "cell1=", "func=", "Label3=K",
                                                "cell3=K"};

    FrameFields overload = Reading(0);
    overload.main = {999, false, false, true};
    QTest::newRow("overload as a new maximum")
        << QList<FrameFields>{Reading(20.0), overload}
        << QStringList{"Label4=OL",    "TextMAX=OL", "varmax=999",
                       "TextMIN=20.0", "data=OL/.0", "value=999"};
    FrameFields overloadLow = Reading(0);
    overloadLow.main = {50, false, true, true};
    QTest::newRow("overload as a new minimum")
        << QList<FrameFields>{Reading(20.0), overloadLow}
        << QStringList{"TextMIN=OL", "varmin=-50", "TextMAX=20.0"};
    QTest::newRow("equal values change nothing")
        << QList<FrameFields>{Reading(20.0), Reading(5.0), Reading(5.0)}
        << QStringList{"TextMIN=5.0", "TextMAX=20.0"};

    for (int mode = 0; mode <= 3; ++mode) {
        FrameFields single = Reading(10.0, 2.0);
        single.singleInput = true;
        single.statMode = mode;
        const QString second = mode == 0 ? "0" : "1";
        QTest::newRow(qPrintable(QString("single input, stat mode %1").arg(mode)))
            << QList<FrameFields>{single}
            << QStringList{"Label2=   T1",
                           "shown:Label25=" + second,
                           "shown:Label26=" + second,
                           QString("shown:Label23=%1").arg(mode == 1),
                           QString("shown:Label24=%1").arg(mode == 2),
                           QString("shown:Label22=%1").arg(mode == 3)};
    }
    FrameFields two = Reading(10.0, 2.0);
    two.functionCode = 3;
    QTest::newRow("two inputs, stat mode 0") << QList<FrameFields>{two}
                                             << QStringList{"Label2=   T1-T2/T2", "shown:Label25=1",
                                                            "shown:Label26=1", "shown:Label23=0"};

    FrameFields holdMem = Reading(1.0);
    holdMem.hold = true;
    holdMem.mem = true;
    QTest::newRow("HOLD and MEM on")
        << QList<FrameFields>{holdMem} << QStringList{"shown:Label19=1", "shown:Label20=1"};
    QTest::newRow("HOLD and MEM off again") << QList<FrameFields>{holdMem, Reading(1.0)}
                                            << QStringList{"shown:Label19=0", "shown:Label20=0"};

    FrameFields hourMin = Reading(1.0);
    hourMin.hours = 7;
    hourMin.minutes = 45;
    hourMin.seconds = 3;
    QTest::newRow("clock hour:min") << QList<FrameFields>{hourMin}
                                    << QStringList{"Label17=hour:min", "Label18=07", "Label21=45"};
    FrameFields minSec = hourMin;
    minSec.clockMinSec = true;
    QTest::newRow("clock min: sec") << QList<FrameFields>{minSec}
                                    << QStringList{"Label17=min: sec", "Label18=45", "Label21=03"};
}

void ReceiveCycleTest::singleFrame()
{
    QFETCH(QList<FrameFields>, frames);
    QFETCH(QStringList, checks);
    AppFixture f;
    f.start();
    for (const FrameFields &frame : frames)
        f.app->acceptFrame(Frame(frame));
    const SharedState &s = f.app->state();
    const DataRecord &r = s.record(s.DataCount);
    for (const QString &check : checks) {
        const QString what = check.section('=', 0, 0);
        const QString expected = check.section('=', 1);
        QString actual;
        if (what.startsWith("shown:"))
            actual = visibility(f, qPrintable(what.mid(6)));
        else if (what.startsWith("cell"))
            actual = f.cell(1, what.mid(4).toInt());
        else if (what == "unit")
            actual = r.UnitText;
        else if (what == "func")
            actual = r.FuncText;
        else if (what == "data")
            actual = r.DataText;
        else if (what == "value")
            actual = QString::number(r.Value);
        else if (what == "varmax")
            actual = QString::number(s.varmax);
        else if (what == "varmin")
            actual = QString::number(s.varmin);
        else if (what == "TextMAX")
            actual = f.panel().TextMAX()->text();
        else if (what == "TextMIN")
            actual = f.panel().TextMIN()->text();
        else
            actual = f.panelText(qPrintable(what));
        QVERIFY2(actual == expected, qPrintable(QString("%1: got '%2'").arg(check, actual)));
    }
}

void ReceiveCycleTest::gateDiscards_data()
{
    QTest::addColumn<int>("bytes");
    QTest::newRow("17 bytes") << 17;
    QTest::newRow("19 bytes") << 19;
    QTest::newRow("two frames") << 36;
}

void ReceiveCycleTest::gateDiscards()
{
    QFETCH(int, bytes);
    AppFixture f;
    QVERIFY(f.startOnline());
    QVERIFY(f.send(Reading(12.0)));
    const QString minBefore = f.panel().TextMIN()->text();
    const QImage chartBefore = f.panel().Picture1()->grab().toImage();

    // Hold the event back so exactly this many bytes wait, then deliver it.
    f.app->port().setRThreshold(0);
    f.pty->write(QByteArray(FrameBytes(Reading(99.0)) + FrameBytes(Reading(99.0))).left(bytes));
    QTRY_COMPARE(f.app->port().InBufferCount(), bytes);
    f.app->MSComm1_OnComm(SerialPortService::kCommEventReceive);

    QCOMPARE(f.app->port().InBufferCount(), 0);
    QCOMPARE(f.app->state().DataCount, 1);
    QCOMPARE(f.table().model()->gridRowCount(), 3);
    QCOMPARE(f.table().Label4()->text(), QStringLiteral("1"));
    QCOMPARE(f.panelText("Label4"), QStringLiteral("12.0"));
    QCOMPARE(f.panel().TextMIN()->text(), minBefore);
    QCOMPARE(f.panel().Picture1()->grab().toImage(), chartBefore);
    QVERIFY(!f.bar().Timer1()->isActive()); // the watchdog is not restarted

    // Any other event kind is ignored outright.
    f.pty->write(FrameBytes(Reading(1.0)));
    QTRY_COMPARE(f.app->port().InBufferCount(), 18);
    f.app->MSComm1_OnComm(1);
    QCOMPARE(f.app->port().InBufferCount(), 18);
    QCOMPARE(f.app->state().DataCount, 1);
}

void ReceiveCycleTest::browsingKeepsThePage()
{
    AppFixture f;
    f.start();
    fillLog(f, 150);
    f.app->openGraphWindow();
    GraphForm *graph = f.app->graphForm();
    QVERIFY(QTest::qWaitForWindowExposed(graph));
    f.app->acceptFrame(Frame(Reading(3.0))); // the graph follows too while shown
    QCOMPARE(graph->label("numlabel1_0")->text(), QStringLiteral("101"));

    SharedState &s = f.app->state();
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

    f.app->acceptFrame(Frame(Reading(-77.0)));
    QCOMPARE(s.DataCount, 152);
    QCOMPARE(f.table().Label4()->text(), QStringLiteral("152"));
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
        QSignalSpy panelOut(&f.panel(), &ShowForm::fullScaleChosen);

        // Graph closed: only the strip chart changes.
        f.panel().Combo1()->setEditText("10");
        f.panel().Combo1_Click();
        QCOMPARE(f.app->state().YRange, 10);
        QCOMPARE(f.panelText("Label8_1"), sevenHalf);
        QVERIFY(!f.app->graphForm());

        f.app->openGraphWindow();
        GraphForm *graph = f.app->graphForm();
        QVERIFY(graph);
        QCOMPARE(graph->Combo1()->currentText(), QStringLiteral("10"));
        QCOMPARE(graph->label("Label8_1")->text(), graphCaption);
        QSignalSpy graphOut(graph, &GraphForm::fullScaleChosen);

        // Panel -> graph, without coming back.
        panelOut.clear();
        f.panel().Combo1()->setEditText("4000");
        f.panel().Combo1_Click();
        QCOMPARE(panelOut.count(), 1);
        QCOMPARE(graphOut.count(), 0);
        QCOMPARE(graph->Combo1()->currentText(), QStringLiteral("4000"));
        QCOMPARE(graph->label("Label8_1")->text(), QStringLiteral("3500"));
        QCOMPARE(f.app->state().YRange, 4000);

        // Graph -> panel, without coming back.
        graph->Combo1()->setEditText("20");
        graph->Combo1_Click();
        QCOMPARE(graphOut.count(), 1);
        QCOMPARE(panelOut.count(), 1);
        QCOMPARE(f.panel().Combo1()->currentText(), QStringLiteral("20"));
        QCOMPARE(f.panelText("Label8_0"), QStringLiteral("20"));
        QCOMPARE(f.panelText("Label8_3"), QStringLiteral("5"));
        QCOMPARE(f.app->state().YRange, 20);

        // A text that is no number gives the 400 scale in both, never a division by zero.
        graph->Combo1()->setEditText("abc");
        graph->Combo1_Click();
        QCOMPARE(f.app->state().YRange, 400);
        QCOMPARE(graph->label("Label8_0")->text(), QStringLiteral("400"));
        QCOMPARE(f.panelText("Label8_0"), QStringLiteral("400"));
        f.panel().Combo1()->setEditText("0");
        f.panel().Combo1_Click();
        QCOMPARE(f.app->state().YRange, 400);
        QCOMPARE(graph->label("Label8_0")->text(), QStringLiteral("400"));

        // Closing destroys the window; the panel goes on alone.
        graph->close();
        QTRY_VERIFY(!f.app->graphForm());
        f.panel().Combo1()->setEditText("100");
        f.panel().Combo1_Click();
        QCOMPARE(f.app->state().YRange, 100);
    }
    QLocale::setDefault(QLocale::c());
}

void ReceiveCycleTest::openerWhileBrowsing()
{
    AppFixture f;
    f.start();
    fillLog(f, 160);
    SharedState &s = f.app->state();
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
    QCOMPARE(s.PlotPoints[1].No, 101);
}

void ReceiveCycleTest::logFullYesWritesAndClears()
{
    QTemporaryDir dir;
    AppFixture f;
    QVERIFY(f.startOnline());
    fillLog(f, MaxLogSize - 1);
    const QString path = dir.filePath("full.txt");
    f.prompts.answers = {Prompts::Answer::Yes};
    f.prompts.fileNames = {path};
    QStringList atPrompt;
    f.prompts.whileOpen = [&] {
        if (!atPrompt.isEmpty()) return;
        atPrompt << f.table().Label4()->text() << f.cell(1, 0) << f.panelText("Label4")
                 << f.panelText("Label7_0") << QString::number(f.app->state().PagePoints);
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

    QCOMPARE(f.app->state().DataCount, 0);
    QCOMPARE(f.table().Label4()->text(), QStringLiteral("0"));
    QCOMPARE(f.table().model()->gridRowCount(), 2);
    QCOMPARE(f.app->port().RThreshold(), 0);
    QVERIFY(f.bar().Timer1()->isActive());
    QVERIFY(!f.bar().label("Label1_1")->isHidden()); // still "ONLINE" while realigning
    QTRY_COMPARE(f.app->port().RThreshold(), 18);
    QVERIFY(f.send(Reading(7.0)));
    QCOMPARE(f.cell(1, 0), QStringLiteral("1"));
    QCOMPARE(f.app->state().record(1).DataText, QStringLiteral("7.0/.0"));
}

void ReceiveCycleTest::logFullCancelKeepsTheLog()
{
    AppFixture f;
    QVERIFY(f.startOnline());
    fillLog(f, MaxLogSize - 1);
    f.prompts.answers = {Prompts::Answer::Yes};
    QVERIFY(f.send(Reading(1.0))); // the dialog is cancelled
    QCOMPARE(f.app->state().DataCount, MaxLogSize);
    QCOMPARE(f.prompts.count("question"), 1);
    QCOMPARE(f.app->port().RThreshold(), 18);

    QSignalSpy events(&f.app->port(), &SerialPortService::OnComm);
    f.pty->write(FrameBytes(Reading(2.0)));
    QTRY_COMPARE(events.count(), 1);
    QCOMPARE(f.app->port().InBufferCount(), 0); // discarded by the gate
    QCOMPARE(f.app->state().DataCount, MaxLogSize);
    QCOMPARE(f.prompts.count("question"), 1); // no second prompt
    QCOMPARE(f.table().Label4()->text(), QStringLiteral("50000"));
}

void ReceiveCycleTest::logFullNoClears()
{
    AppFixture f;
    QVERIFY(f.startOnline());
    fillLog(f, MaxLogSize - 1);
    f.app->state().Browsing = true;
    f.prompts.answers = {Prompts::Answer::No};
    QVERIFY(f.send(Reading(1.0)));
    QCOMPARE(f.prompts.count("save"), 0);
    QCOMPARE(f.app->state().DataCount, 0);
    QCOMPARE(f.app->state().Browsing, false);
    QCOMPARE(f.table().Label4()->text(), QStringLiteral("0"));
    QCOMPARE(f.table().model()->gridRowCount(), 2);
    QVERIFY(f.bar().Timer1()->isActive());
    QVERIFY(!f.bar().label("Label1_1")->isHidden());
    QTRY_COMPARE(f.app->port().RThreshold(), 18);
    QVERIFY(f.send(Reading(5.0)));
    QCOMPARE(f.app->state().DataCount, 1);
    QCOMPARE(f.cell(1, 0), QStringLiteral("1"));
}

void ReceiveCycleTest::logFullFailedWriteAsksAgain()
{
    QTemporaryDir dir;
    AppFixture f;
    f.start();
    fillLog(f, MaxLogSize - 1);
    // A folder as the name fails; the log is kept and the question comes again; No clears.
    f.prompts.answers = {Prompts::Answer::Yes, Prompts::Answer::No};
    f.prompts.fileNames = {dir.path()};
    f.app->acceptFrame(Frame(Reading(1.0)));
    QCOMPARE(f.prompts.count("question"), 2);
    QCOMPARE(f.prompts.count("message"), 1);
    QVERIFY(f.prompts.texts("message").first().contains(dir.path()));
    QCOMPARE(f.app->state().DataCount, 0);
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
    fillLog(f, readings);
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
    QVERIFY(!f.app->port().isOpen());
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
