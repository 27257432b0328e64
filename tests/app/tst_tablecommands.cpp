// The tool bar commands and the graph window's print command: conditions, endings, the CSV
// file byte for byte, failed writes, the printed reports' inputs and the progress dialog.
#include "appfixture.h"

#include "app/tablecommands.h"
#include "core/runlog.h"
#include "core/sharedstate.h"
#include "print/recordingcanvas.h"
#include "ui/graph/graphform.h"

#include <csignal>
#include <QDir>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <sys/resource.h>

namespace {

const QString kCelsius = QString::fromUtf8("\u2103");
const QString kFahrenheit = QString::fromUtf8("\u2109");
// The moment the fixture's clock reports unless a test sets another with clock.set.
const QDateTime kNow(QDate(2026, 3, 7), QTime(14, 5, 9));

// Hands every operation to one recording the test keeps.
class ForwardingCanvas final : public PrintCanvas
{
public:
    // Holds only a reference, so the recording must outlive every canvas the factory hands out;
    // the test can then read it after the command is done with its canvas.
    explicit ForwardingCanvas(RecordingCanvas &target) : m_target(target) {}
    // Each override returns the recording's result unchanged, so a failure set on the recording
    // reaches the command.
    bool begin(Orientation o) override { return m_target.begin(o); }
    bool setFont(const QString &f, int s, bool b) override { return m_target.setFont(f, s, b); }
    int paperWidth() const override { return m_target.paperWidth(); }
    bool drawText(int x, int y, const QString &t) override { return m_target.drawText(x, y, t); }
    bool drawLine(int x1, int y1, int x2, int y2, LineStyle s) override
    {
        return m_target.drawLine(x1, y1, x2, y2, s);
    }
    bool drawDot(int x, int y, int r) override { return m_target.drawDot(x, y, r); }
    bool newPage() override { return m_target.newPage(); }
    bool end() override { return m_target.end(); }
    void abort() override { m_target.abort(); }

private:
    RecordingCanvas &m_target;
};

// Builds a TableCommands over a default RunLog with scripted prompts, a fixed clock and hooks that
// only count their calls, and routes every print job into one RecordingCanvas.
struct Fixture
{
    // Declared before state, whose reference is taken from this object during construction;
    // swapping the two would bind state to an unbuilt RunLog.
    RunLog run{RunLog::Options{}};
    SharedState &state = run.state();
    ScriptedPrompts prompts;
    FixedClock clock{kNow};
    RecordingCanvas canvas;
    QStringList jobs; // titles of the canvases asked for
    // Times the resetTable and redrawStripChart hooks ran.
    int resets = 0;
    int redraws = 0;
    // What the graphCaptions hook returns: 17 series captions, three scale captions and a clock
    // caption, the same counts the graph test reads from the real window.
    std::optional<GraphCaptions> graph = GraphCaptions{
        QStringList(17, QStringLiteral("s")), {"1", "50", "100"}, QStringLiteral("clock")};
    std::unique_ptr<TableCommands> commands;

    Fixture()
    {
        // The hooks capture this, so the Fixture must stay at the address it was built at for as
        // long as commands can call them.
        TableCommands::Hooks hooks;
        hooks.resetTable = [this] { ++resets; };
        hooks.redrawStripChart = [this] { ++redraws; };
        hooks.graphCaptions = [this] { return graph; };
        commands = std::make_unique<TableCommands>(run, prompts, clock, hooks);
        // Each job request appends its title to jobs and gets a new forwarder to the same
        // recording, so two jobs in one test would draw into one recording.
        commands->setCanvasFactory([this](const QString &title) -> std::unique_ptr<PrintCanvas> {
            jobs << title;
            return std::make_unique<ForwardingCanvas>(canvas);
        });
    }

    // Appends a reading; No is read from DataCount after appendRecord, and Value is parsed from
    // the data text, so "-1.0" gives -1.0 while the text keeps its form.
    void add(const QString &func, const QString &data, const QString &unit, const QString &time)
    {
        DataRecord *r = state.appendRecord();
        r->No = state.DataCount;
        r->FuncText = func;
        r->DataText = data;
        r->UnitText = unit;
        r->TimeText = time;
        r->Value = data.toDouble();
    }

    // Adds count Celsius readings valued 1.5, 2.5, … count + 0.5 with one time text, then calls
    // FollowNewestPage on the state before any command runs.
    void fill(int count)
    {
        for (int i = 1; i <= count; ++i)
            add("K", QString::number(i) + ".5", kCelsius, "07.03.26\\14:05:09");
        FollowNewestPage(state);
    }
};

// A missing or unreadable file yields a marker instead of empty bytes, so an absent file never
// equals an expected empty content.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// True only when the file opened and every byte was written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TableCommandsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void csvBytesForThreeReadings();
    void emptyLogDoesNothing_data();
    void emptyLogDoesNothing();
    void commandEndings_data();
    void commandEndings();
    void exportReplacesExistingFile();
    void exportThatCannotBeWritten_data();
    void exportThatCannotBeWritten();
    void footerDateFollowsLocale_data();
    void footerDateFollowsLocale();
    void progressDialogOnlyForLongReports();
    void progressDialogCancelPartWay();
    void graphReportTakesTheWindowsCaptions();
};

// Three readings cover an empty function text, a negative value written with a trailing zero and a
// second unit; the CSV must match byte for byte.
void TableCommandsTest::csvBytesForThreeReadings()
{
    Fixture f;
    f.add("K", "25.3", kCelsius, "07.03.26\\14:05:09");
    f.add("", "-1.0", kCelsius, "07.03.26\\14:05:10");
    f.add("J", "1300", kFahrenheit, "07.03.26\\14:05:11");
    QTemporaryDir dir;
    const QString path = dir.filePath("log.csv");
    f.prompts.fileNames << path;
    f.commands->runToolbarCommand("to_xls");

    // Only the number column goes unquoted, each line including the last ends in CRLF, and the
    // data and time texts are written as stored, backslash and "-1.0" included.
    const QByteArray expected = "\"NO.\",\"FUNC\",\"DATA\",\"UNIT\",\"TIME\"\r\n"
                                "1,\"K\",\"25.3\",\"\xE2\x84\x83\",\"07.03.26\\14:05:09\"\r\n"
                                "2,\"\",\"-1.0\",\"\xE2\x84\x83\",\"07.03.26\\14:05:10\"\r\n"
                                "3,\"J\",\"1300\",\"\xE2\x84\x89\",\"07.03.26\\14:05:11\"\r\n";
    QCOMPARE(readAll(path), expected);
    // A single question, the save dialog, means no message box followed a successful export.
    QCOMPARE(f.prompts.asked.size(), 1);
    QCOMPARE(f.prompts.asked[0].kind, QStringLiteral("save"));
    QCOMPARE(f.prompts.asked[0].text, QStringLiteral("Save"));
    QCOMPARE(f.prompts.asked[0].caption, QStringLiteral("csv files (*.csv)|*.csv"));
}

void TableCommandsTest::emptyLogDoesNothing_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("save") << "save";
    QTest::newRow("to_xls") << "to_xls";
    QTest::newRow("print") << "print";
    QTest::newRow("new still clears") << "new";
}

// Runs each command after the log is emptied: nothing may be asked or printed, and only "new"
// still resets and redraws.
void TableCommandsTest::emptyLogDoesNothing()
{
    QFETCH(QString, key);
    Fixture f;
    f.fill(5);
    f.state.clearLog(); // old slots stay behind a count of 0
    // A name is ready so that a save dialog, had it been shown, would have been recorded in asked.
    f.prompts.fileNames << "/nonexistent/should-not-be-asked";
    f.commands->runToolbarCommand(key);
    QVERIFY(f.prompts.asked.isEmpty());
    QVERIFY(f.jobs.isEmpty());
    QCOMPARE(f.resets, key == "new" ? 1 : 0);
    QCOMPARE(f.redraws, key == "new" ? 1 : 0);
}

// Each row names a command, whether a file name is given, whether the printer fails, how many save
// dialogs plus print jobs start and which messages show.
void TableCommandsTest::commandEndings_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("fileName"); // "tmp": a file in a fresh folder; empty: cancel
    QTest::addColumn<bool>("printerFails");
    QTest::addColumn<int>("started"); // save questions asked and print jobs begun
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("new") << "new"
                         << "" << false << 0 << QStringList();
    QTest::newRow("save written") << "save"
                                  << "tmp" << false << 1 << QStringList();
    QTest::newRow("save cancelled") << "save"
                                    << "" << false << 1 << QStringList();
    QTest::newRow("to_xls written") << "to_xls"
                                    << "tmp" << false << 1 << QStringList();
    QTest::newRow("to_xls cancelled") << "to_xls"
                                      << "" << false << 1 << QStringList();
    QTest::newRow("print") << "print"
                           << "" << false << 1 << QStringList();
    QTest::newRow("print fails") << "print"
                                 << "" << true << 1 << QStringList{"print data error!"};
    // Keys are compared case-sensitively, so "Print" starts nothing and shows nothing.
    QTest::newRow("key case counts") << "Print"
                                     << "" << false << 0 << QStringList();
    QTest::newRow("graph print") << "graph"
                                 << "" << false << 1 << QStringList();
    QTest::newRow("graph print fails") << "graph"
                                       << "" << true << 1 << QStringList{"printer error!"};
}

// Runs one command over three readings while browsing and checks every ending: counters, messages,
// the file on disk, the canvas state and the job title.
void TableCommandsTest::commandEndings()
{
    QFETCH(QString, key);
    QFETCH(QString, fileName);
    QFETCH(bool, printerFails);
    QFETCH(int, started);
    QFETCH(QStringList, messages);
    Fixture f;
    f.fill(3);
    // Set so that the "new" row can show that clearing ends browsing.
    f.state.Browsing = true;
    QTemporaryDir dir;
    const QString path = dir.filePath("log.csv");
    // Without a queued name the save dialog ends as cancelled.
    if (fileName == "tmp") f.prompts.fileNames << path;
    // Makes the recording canvas fail an operation, so the job must abort and show its error
    // message.
    if (printerFails) f.canvas.failAtOperation = 1;

    if (key == "graph")
        f.commands->printGraph();
    else
        f.commands->runToolbarCommand(key);

    // A cancelled save still counts as started, since the dialog was shown.
    QCOMPARE(int(f.prompts.texts("save").size() + f.jobs.size()), started);
    QCOMPARE(f.prompts.texts("message"), messages);
    if (!messages.isEmpty()) // the data report's box carries the main caption, the graph's not
        QCOMPARE(f.prompts.asked.last().caption, key == "print" ? kMainCaption : kAppTitle);
    QCOMPARE(QFile::exists(path), fileName == "tmp");
    // Only a written file is recorded as succeeded; a cancel leaves the list empty.
    QCOMPARE(f.prompts.succeededFiles, fileName == "tmp" ? QStringList{path} : QStringList());
    if (key == "new") {
        QCOMPARE(f.state.DataCount, 0);
        QVERIFY(!f.state.Browsing);
        QCOMPARE(f.resets, 1);
        QCOMPARE(f.redraws, 1);
        QVERIFY(f.prompts.asked.isEmpty());
    } else {
        QCOMPARE(f.state.DataCount, 3);
        QCOMPARE(f.resets, 0);
    }
    if (key == "save" || key == "to_xls") {
        QCOMPARE(f.prompts.texts("save"), QStringList{"Save"});
        QCOMPARE(f.prompts.asked[0].caption,
                 QString(key == "save" ? "text files (*.txt)|*.txt" : "csv files (*.csv)|*.csv"));
    }
    // The text save writes the tab-separated form, starting with the title and a tab.
    if (key == "save" && fileName == "tmp")
        QVERIFY(readAll(path).startsWith("Vantrel Data Logger\t"));
    // A job either ends or aborts: ended only for a print that did not fail, aborted exactly when
    // the printer failed.
    const bool printed = (key == "print" || key == "graph") && !printerFails;
    QCOMPARE(f.canvas.ended(), printed);
    QCOMPARE(f.canvas.aborted(), printerFails);
    if (key == "print") QCOMPARE(f.jobs, QStringList{"Vantrel Data Report"});
    if (key == "graph") QCOMPARE(f.jobs, QStringList{"Vantrel Graph Report"});
}

// An existing 5000-byte file, longer than the new content, must be replaced wholly, so no trailing
// 'x' survives.
void TableCommandsTest::exportReplacesExistingFile()
{
    Fixture f;
    f.fill(2);
    QTemporaryDir dir;
    const QString path = dir.filePath("old.csv");
    QVERIFY(writeFile(path, QByteArray(5000, 'x')));
    f.prompts.fileNames << path;
    f.commands->exportCsv();
    const QByteArray bytes = readAll(path);
    QVERIFY(bytes.startsWith("\"NO.\""));
    QVERIFY(!bytes.contains('x'));
    // The header plus two readings gives three CRLF line ends.
    QCOMPARE(bytes.count("\r\n"), 3);
    QVERIFY(f.prompts.texts("message").isEmpty());
}

void TableCommandsTest::exportThatCannotBeWritten_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a folder as the name") << "folder";
    QTest::newRow("disk full: older file stays whole") << "full";
    QTest::newRow("no such folder") << "missing";
}

// Each way of failing must give one message naming the native path, leave no stray file, and not
// record the path as succeeded.
void TableCommandsTest::exportThatCannotBeWritten()
{
    QFETCH(QString, how);
    Fixture f;
    // A thousand rows of about 40 bytes each run to roughly 40 KB, far past the 4096-byte limit
    // the "full" row sets.
    f.fill(1000);
    QTemporaryDir dir;
    QString path = dir.filePath("log.csv");
    // Kept in the "full" row to show that a failed write leaves the earlier file byte for byte.
    const QByteArray older = "\"NO.\",\"FUNC\"\r\nolder\r\n";
    if (how == "folder") {
        QVERIFY(QDir(dir.path()).mkdir("log.csv"));
    } else if (how == "missing") {
        path = dir.filePath("gone/log.csv");
    } else {
        QVERIFY(writeFile(path, older));
    }
    f.prompts.fileNames << path;
    {
        // A file size limit stands in for a full disk (root ignores read-only folders).
        rlimit saved{};
        // Saves the current limit so the guard can put it back.
        QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
        // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
        // test process.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Restores the limit and the handler when the block ends, also when a QVERIFY inside
        // returns early.
        const auto restore = qScopeGuard([&] {
            setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, oldHandler);
        });
        if (how == "full") {
            rlimit small = saved;
            // Only the soft limit is lowered, which an unprivileged process may do.
            small.rlim_cur = 4096;
            QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
        }
        f.commands->exportCsv();
    }
    const QStringList messages = f.prompts.texts("message");
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].startsWith(QStringLiteral("The data could not be saved to \"%1\": ")
                                        .arg(QDir::toNativeSeparators(path))),
             qPrintable(messages[0]));
    QVERIFY(messages[0].size() > QDir::toNativeSeparators(path).size() + 34); // has a reason
    // The failed export left the earlier content untouched.
    if (how == "full") QCOMPARE(readAll(path), older);
    QVERIFY(f.prompts.succeededFiles.isEmpty()); // the next dialog does not start there
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(),
             how == "full" ? 1 : 0); // no temporary left behind
}

void TableCommandsTest::footerDateFollowsLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("footer");
    QTest::newRow("C") << QLocale::c() << "Page 1   (12 Mar 2027)";
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "Page 1   (12.03.27)";
}

// Sets the default locale for one report and checks that the footer's date is the clock's,
// formatted by that locale.
void TableCommandsTest::footerDateFollowsLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, footer);
    // Taken before setDefault, so the guard restores the locale the test started with.
    const QLocale before;
    QLocale::setDefault(locale);
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    Fixture f;
    f.fill(2);
    f.clock.set(QDateTime(QDate(2027, 3, 12), QTime(8, 0))); // printing day, not the readings'
    f.commands->printLog();
    // The footer is the last text drawn on the report.
    QCOMPARE(f.canvas.ofKind(RecordingCanvas::Kind::Text).last().text, footer);
}

// Prints reports of 1, 107 and 108 readings, either side of 108 = 36 * 3, and counts how often the
// progress factory is asked.
void TableCommandsTest::progressDialogOnlyForLongReports()
{
    for (const int count : {1, 36 * 3 - 1, 36 * 3}) {
        Fixture f;
        f.fill(count);
        int dialogs = 0;
        // The factory returns no dialog; the test only counts requests, and the report must still
        // end without one.
        f.commands->setProgressFactory([&]() -> std::unique_ptr<ReportProgress> {
            ++dialogs;
            return nullptr;
        });
        f.commands->printLog();
        QCOMPARE(dialogs, count >= 36 * 3 ? 1 : 0); // more than three pages
        QVERIFY(f.canvas.ended());
    }
}

// A full log gives 1389 pages; a timer plays the user who cancels partway through, and the job
// must abort without a message.
void TableCommandsTest::progressDialogCancelPartWay()
{
    Fixture f;
    f.fill(MaxLogSize);
    // The user presses Cancel once the dialog shows page 3 or later.
    bool seen = false;
    int shownMaximum = 0;
    QString shownLabel;
    // With interval 0 the timer fires whenever events are processed, which during printLog happens
    // only when the report processes them.
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QProgressDialog *>(w);
            // Skips hidden dialogs and those still before page 3, so the cancel comes partway
            // through.
            if (!dialog || !dialog->isVisible() || dialog->value() < 3) continue;
            seen = true;
            shownMaximum = dialog->maximum();
            // The first QLabel child carries the page text that is checked for " of 1389".
            shownLabel = dialog->findChild<QLabel *>()->text();
            if (auto *cancel = dialog->findChild<QPushButton *>())
                QTest::mouseClick(cancel, Qt::LeftButton);
            // Stopped after the first click so Cancel is pressed once.
            user.stop();
        }
    });
    user.start(0);
    f.commands->printLog();
    QVERIFY(seen);
    QCOMPARE(shownMaximum, 1389);
    QVERIFY2(shownLabel.contains(QStringLiteral(" of 1389")), qPrintable(shownLabel));
    QVERIFY(f.canvas.aborted());
    QVERIFY(!f.canvas.ended());
    // Fewer pages than the whole report were begun before the cancel took effect.
    QVERIFY(f.canvas.pages() < 1389);
    QVERIFY(f.prompts.asked.isEmpty());                // a cancel is not an error
    for (QWidget *w : QApplication::topLevelWidgets()) // the dialog is gone with the job
        QVERIFY(!qobject_cast<QProgressDialog *>(w) || !w->isVisible());
}

// Prints from the real graph window and checks that the report's texts are the window's captions
// in order, then prints the data report from the tool bar.
void TableCommandsTest::graphReportTakesTheWindowsCaptions()
{
    AppFixture app;
    app.start();
    // Three readings of 1.5, 3 and 4.5.
    QVERIFY(app.fillLog(3, [](int i) { return Reading(1.5 * i); }));
    app.app->openGraphWindow();
    GraphForm *graph = app.app->graphForm();
    QVERIFY(graph);
    // With full scale 10 the first three printed scale captions are 10, 8.75 and 7.5, steps of
    // 1.25.
    graph->trend().fullScaleBox()->setEditText("10");
    graph->trend().applyFullScale();

    RecordingCanvas canvas;
    app.app->tableCommands()->setCanvasFactory(
        [&](const QString &) { return std::make_unique<ForwardingCanvas>(canvas); });
    // The graph window's Command1 button starts the graph report.
    QTest::mouseClick(graph->findChild<QPushButton *>("Command1"), Qt::LeftButton);
    QVERIFY(canvas.ended());
    QCOMPARE(canvas.orientation(), PrintCanvas::Orientation::Landscape);
    QStringList printed;
    for (const RecordingCanvas::Item &t : canvas.ofKind(RecordingCanvas::Kind::Text))
        printed << t.text;
    QStringList shown{"Vantrel Graph Report"};
    // Caption 8 of the 17 comes from Label6; the others come from Label8_0 to Label8_16 in order,
    // skipping 8.
    for (int k = 0; k <= 16; ++k)
        shown << graph
                     ->label(k == 8 ? QStringLiteral("Label6") : QStringLiteral("Label8_%1").arg(k))
                     ->text();
    for (int k = 0; k < 3; ++k)
        shown << graph->label(QStringLiteral("numlabel1_%1").arg(k))->text();
    shown << app.table().clockText();
    QCOMPARE(printed, shown);
    QCOMPARE(printed.mid(1, 3), QStringList({"10", "8.75", "7.5"}));
    QCOMPARE(canvas.ofKind(RecordingCanvas::Kind::Dot).size(), 4);

    // The tool bar's print button reaches the data report too.
    RecordingCanvas data;
    app.app->tableCommands()->setCanvasFactory(
        [&](const QString &) { return std::make_unique<ForwardingCanvas>(data); });
    // Only the button whose key property is "print" is clicked.
    for (QToolButton *button : app.table().toolbarButtons())
        if (button->property("key").toString() == "print")
            QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(data.ended());
    // Page 1 holds 22 texts: five for each of the three readings plus seven others.
    QCOMPARE(data.itemsOn(1, RecordingCanvas::Kind::Text).size(), 1 + 5 + 3 * 5 + 1);
    QVERIFY(app.prompts.asked.isEmpty());
}

QTEST_MAIN(TableCommandsTest)
#include "tst_tablecommands.moc"
