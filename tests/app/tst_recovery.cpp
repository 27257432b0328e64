// Readings that outlive the run: the journal follows the log, goes when the log is saved or
// given up, and a run that ended otherwise (killed, crashed, save cancelled, question closed)
// is offered at the next start, also when its journal is damaged, another instance is running,
// or several were left. A hostile or failing disk never costs a reading silently.
#include "app/tablecommands.h"
#include "appfixture.h"
#include "core/journal.h"
#include "core/readingrules.h"
#include "core/textreport.h"
#include "recordnumbers.h"
#include "scenarios.h"
#include "simprocess.h"
#include "smalldisk.h"

#include <QDirIterator>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// An empty path returns nothing without touching the disk, and an unreadable file gives empty, so
// the journal count below is 0 for a missing journal.
QByteArray ReadAll(const QString &path)
{
    if (path.isEmpty()) return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Counts only what JournalFiles::RecordsFrom parses from the file.
int JournalReadings(const QString &path)
{
    return int(JournalFiles::RecordsFrom(ReadAll(path)).size());
}

// The exact single-run question. For n = 3 it reads "…ended with 3 readings…".
QString LeftOverQuestion(int n)
{
    return QStringLiteral("The last run ended with %1 readings that were not saved. Save them now?")
        .arg(n);
}

// Logs readings 1..count as the meter sends them.
bool Log(AppFixture &f, int count)
{
    // Main value 20 + i / 10. For example, i = 5 gives 20.5.
    return f.fillLog(count, [](int i) { return Reading(20.0 + i / 10.0); });
}

// A journal an earlier run left: readings first..last.
bool LeaveJournal(const QString &path, int first, int last)
{
    // Each record gets only No = n and DataText "n/0", with other fields left default, which is
    // why reports show an empty field before "n/0". Returns true only if every byte was written.
    QByteArray bytes;
    for (int n = first; n <= last; ++n) {
        DataRecord r;
        r.No = n;
        r.DataText = QStringLiteral("%1/0").arg(n);
        bytes += JournalFiles::LineFor(r);
    }
    // Creates the parent folder, so journals can be left in folders that do not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString FindJournal(const QString &root)
{
    // Returns the first journal*.txt found anywhere below root, or an empty string when none
    // exists.
    QDirIterator it(root, {QStringLiteral("journal*.txt")}, QDir::Files,
                    QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

} // namespace

class RecoveryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void journalFollowsTheLog();
    void savedLogLeavesNoJournal();
    void noAtShutdownDiscards();
    void cancelledSaveIsOfferedNextStart();
    void recoveredReportMatchesTheLog();
    void damagedJournalNeverStopsStartUp();
    void twoInstancesKeepTheirOwn();
    void killedProgramIsRecovered();
    void framesAreJournalledWhileTheWindowStalls();
    void closedQuestionKeepsTheJournal();
    void realQuestionBoxAnswers_data();
    void realQuestionBoxAnswers();
    void severalJournalsOfferedAtOnce();
    void questionSaysWhatIsMissing_data();
    void questionSaysWhatIsMissing();
    void olderFolderOfferedOnce();
    void hostileOrFailingDisk_data();
    void hostileOrFailingDisk();
};

// The journal lives under the fixture's data folder and mirrors each logged record's number, data,
// unit and time.
void RecoveryTest::journalFollowsTheLog()
{
    AppFixture f;
    f.start();
    QVERIFY(f.app->run().journal());
    const QString path = f.app->run().journal()->filePath();
    QVERIFY(path.startsWith(f.dataDir.path()));
    QVERIFY(Log(f, 3));
    // The journal is written asynchronously, so the count is polled.
    QTRY_COMPARE(JournalReadings(path), 3);
    const QList<DataRecord> lines = JournalFiles::RecordsFrom(ReadAll(path));
    for (int n = 1; n <= 3; ++n) {
        const DataRecord &r = f.app->run().state().record(n);
        QCOMPARE(lines.at(n - 1).No, n);
        QCOMPARE(lines.at(n - 1).DataText, r.DataText);
        QCOMPARE(lines.at(n - 1).UnitText, r.UnitText);
        QCOMPARE(lines.at(n - 1).TimeText, r.TimeText);
    }
    // The tool bar's "new" starts both afresh.
    f.app->tableCommands()->clearLog();
    // Clearing empties the journal at once, and numbering restarts at 1.
    QCOMPARE(JournalReadings(path), 0);
    QVERIFY(Log(f, 1));
    QTRY_COMPARE(JournalReadings(path), 1);
    QCOMPARE(JournalFiles::RecordsFrom(ReadAll(path)).at(0).No, 1);
}

// A real save deletes the journal. A failed or cancelled save keeps it.
void RecoveryTest::savedLogLeavesNoJournal()
{
    QTemporaryDir out;
    AppFixture f;
    f.start();
    const QString path = f.app->run().journal()->filePath();
    QVERIFY(Log(f, 4));
    f.prompts.answers = {Prompts::Answer::Yes};
    f.prompts.fileNames = {out.filePath(QStringLiteral("log.txt"))};
    f.app->shutdown();
    QVERIFY(QFile::exists(out.filePath(QStringLiteral("log.txt"))));
    QVERIFY(!QFile::exists(path));

    // A failed save is no save: the journal stays until a real one.
    AppFixture g;
    g.start();
    Log(g, 2);
    // The first Yes leads to a folder as the name, which fails with one message. The second Yes
    // leads to a cancelled dialog, and the journal still holds both readings.
    g.prompts.answers = {Prompts::Answer::Yes, Prompts::Answer::Yes};
    g.prompts.fileNames = {out.path(), QString()}; // a folder, then cancel
    g.app->shutdown();
    QCOMPARE(g.prompts.count(QStringLiteral("message")), 1);
    QTRY_COMPARE(JournalReadings(g.app->run().journal()->filePath()), 2);
}

// No at shutdown deletes the journal, so the next start asks nothing.
void RecoveryTest::noAtShutdownDiscards()
{
    AppFixture f;
    f.start();
    QVERIFY(Log(f, 2));
    const QString path = f.app->run().journal()->filePath();
    f.prompts.answers = {Prompts::Answer::No};
    f.app->shutdown();
    QVERIFY(!QFile::exists(path));
    f.app.reset();

    f.start();
    // prompts.asked was not cleared, so this count includes the shutdown's question, and a count
    // of one means start asked none.
    QCOMPARE(f.prompts.count(QStringLiteral("question")), 1); // only the shutdown's
}

// A cancelled save at shutdown leaves the readings to be offered at the next start.
void RecoveryTest::cancelledSaveIsOfferedNextStart()
{
    QTemporaryDir out;
    AppFixture f;
    f.start();
    QVERIFY(Log(f, 3));
    f.prompts.answers = {Prompts::Answer::Yes};
    f.prompts.fileNames = {QString()}; // cancel: the program still ends
    f.app->shutdown();
    f.app.reset();
    // Clearing asked makes the next counts cover only the coming start.
    f.prompts.asked.clear();

    // Next start: asked before any window exists; a cancelled dialog asks again, No gives up.
    f.prompts.answers = {Prompts::Answer::Yes, Prompts::Answer::No};
    f.prompts.fileNames = {QString()};
    // Every open question checks that no main window exists yet.
    f.prompts.whileOpen = [&f] { QVERIFY(!f.app->mainForm()); };
    f.start();
    f.prompts.whileOpen = nullptr;
    QCOMPARE(f.prompts.texts(QStringLiteral("question")),
             QStringList({LeftOverQuestion(3), LeftOverQuestion(3)}));
    // No gives the readings up: the log starts empty, the new journal is empty, and a third start
    // asks nothing.
    QCOMPARE(f.app->run().state().DataCount, 0);
    QVERIFY(f.app->mainForm()->isVisible());
    QCOMPARE(JournalReadings(f.app->run().journal()->filePath()), 0);
    f.app.reset();
    f.prompts.asked.clear();
    f.start();
    QCOMPARE(f.prompts.count(QStringLiteral("question")), 0);
}

// Readings left by a run that ends without shutdown are offered, and the recovered report must
// equal the report built from the live log.
void RecoveryTest::recoveredReportMatchesTheLog()
{
    QTemporaryDir out;
    AppFixture f;
    QVERIFY(f.startOnline());
    QVERIFY(Log(f, 5));
    // A sixth reading with no type and no unit, so empty fields also have to survive the journal.
    QVERIFY(f.send(Reading(-3.2, -4.2, 0, 0))); // no type, no unit
    // The expected report is built before the run ends, from the live log and the fixture clock.
    const QByteArray expected = TextReportBytes(f.app->run().state(), kReportTitle, f.clock.now());
    f.app.reset(); // the run ends without the shutdown, as in a crash

    const QString report = out.filePath(QStringLiteral("recovered.txt"));
    f.prompts.answers = {Prompts::Answer::Yes};
    f.prompts.fileNames = {report};
    f.start();
    QCOMPARE(f.prompts.texts(QStringLiteral("question")), QStringList{LeftOverQuestion(6)});
    QCOMPARE(ReadAll(report), expected);
    QCOMPARE(JournalReadings(f.app->run().journal()->filePath()), 0);
}

// A journal holding one good record, a line that is no record, a second good record and a third
// cut to its first 9 bytes.
void RecoveryTest::damagedJournalNeverStopsStartUp()
{
    AppFixture f;
    DataRecord r;
    r.No = 1;
    r.DataText = QStringLiteral("1.0/2.0");
    QByteArray bytes = JournalFiles::LineFor(r);
    r.No = 2;
    bytes += QByteArray::fromHex("00ff13a10d") + "\n" + JournalFiles::LineFor(r);
    r.No = 3;
    bytes += JournalFiles::LineFor(r).left(9); // cut by the crash
    QFile file(f.dataDir.filePath(QStringLiteral("journal.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    f.prompts.answers = {Prompts::Answer::No};
    f.start();
    // Only the two whole records are counted, and start-up still shows the main window.
    QCOMPARE(f.prompts.texts(QStringLiteral("question")), QStringList{LeftOverQuestion(2)});
    QVERIFY(f.app->mainForm()->isVisible());
    // Answering No leaves the new journal empty.
    QVERIFY(ReadAll(f.app->run().journal()->filePath()).isEmpty());
}

// Two instances on one data folder each keep a separate journal and neither offers the other's
// readings.
void RecoveryTest::twoInstancesKeepTheirOwn()
{
    AppFixture first;
    first.start();
    QVERIFY(Log(first, 2));

    // A second instance on the same folder neither asks about nor touches the first's readings.
    AppFixture second;
    Application::Options o = AppFixture::noBridge();
    o.journalFolder = first.dataDir.path();
    second.start(o);
    QCOMPARE(second.prompts.count(QStringLiteral("question")), 0);
    QVERIFY(second.app->run().journal()->filePath() != first.app->run().journal()->filePath());
    Log(second, 1);
    QTRY_COMPARE(JournalReadings(first.app->run().journal()->filePath()), 2);
    QTRY_COMPARE(JournalReadings(second.app->run().journal()->filePath()), 1);
    // The first instance keeps appending to its own journal after the second has started.
    QVERIFY(Log(first, 1));
    QTRY_COMPARE(JournalReadings(first.app->run().journal()->filePath()), 3);
}

// Runs the real program against the simulator and kills it with no chance to clean up. The next
// run must offer exactly the journalled readings, each traceable to a sent frame.
void RecoveryTest::killedProgramIsRecovered()
{
    // The real program on the simulator's stream, killed outright part-way through.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    // The build directory comes from VANTREL_BUILD_DIR, and the check prints the path when the
    // program is missing.
    const QString program = qEnvironmentVariable("VANTREL_BUILD_DIR") + "/src/app/vantrel";
    QVERIFY2(QFile::exists(program), qPrintable(program));
    SimProcess sim;
    QVERIFY2(sim.start({"--scenario", "mixed", "--rate", "20"}), qPrintable(sim.errorString()));

    QProcess vantrel;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // XDG_DATA_HOME places the program's data folder inside the temporary home, and the offscreen
    // platform needs no display.
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    vantrel.setProcessEnvironment(env);
    vantrel.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    vantrel.start(program, {QStringLiteral("--port"), sim.slavePath()});
    QVERIFY(vantrel.waitForStarted(30000));

    constexpr int kAtLeast = 15;
    QString journal;
    // Polls up to 60 s until some journal below the data folder holds at least 15 records.
    const bool logged = QTest::qWaitFor(
        [&] {
            journal = FindJournal(home.filePath(QStringLiteral("data")));
            return !journal.isEmpty() && JournalReadings(journal) >= kAtLeast;
        },
        60000);
    QVERIFY2(logged, qPrintable(QStringLiteral("journal \"%1\"").arg(journal)));
    vantrel.kill(); // SIGKILL: no shutdown, no save question
    QVERIFY(vantrel.waitForFinished(30000));
    QCOMPARE(vantrel.exitStatus(), QProcess::CrashExit);
    sim.stop();

    const QList<DataRecord> journalled = JournalFiles::RecordsFrom(ReadAll(journal));
    QVERIFY(journalled.size() >= kAtLeast);
    // The folder carries the program's name.
    QCOMPARE(journal, home.filePath(QStringLiteral("data/vantrel/journal.txt")));

    // Every journalled reading is a frame the simulator sent, in order, numbered from 1.
    QString unit = kInitialUnitText;
    // next only moves forward, so each record must match a frame after the previous match. This
    // proves sending order while allowing frames that were never journalled.
    quint64 next = 0;
    constexpr quint64 kSearch = 100000;
    for (int n = 1; n <= journalled.size(); ++n) {
        const DataRecord &r = journalled.at(n - 1);
        QCOMPARE(r.No, n);
        DecodedReading d;
        while (next < kSearch) {
            d = DecodeFrame(Frame(ScenarioFrame(Scenario::Mixed, next++)));
            // A frame matches when its data text and type both equal the record's.
            if (DataTextFor(d) == r.DataText && d.TypeText == r.FuncText) break;
        }
        QVERIFY2(next < kSearch, qPrintable(QStringLiteral("reading %1 was never sent").arg(n)));
        // Frames without a unit sign keep the last unit seen, starting from kInitialUnitText.
        if (d.UnitSign) unit = *d.UnitSign;
        QCOMPARE(r.UnitText, unit);
        QVERIFY(!r.TimeText.isEmpty());
    }

    // Recovery in a new run on the same data folder: the report holds exactly those readings.
    QTemporaryDir out;
    const QString report = out.filePath(QStringLiteral("recovered.txt"));
    AppFixture f;
    f.prompts.answers = {Prompts::Answer::Yes};
    f.prompts.fileNames = {report};
    Application::Options o = AppFixture::noBridge();
    // Points the new run at the killed program's journal folder.
    o.journalFolder = QFileInfo(journal).absolutePath();
    f.start(o);
    QCOMPARE(f.prompts.texts(QStringLiteral("question")),
             QStringList{LeftOverQuestion(int(journalled.size()))});
    QCOMPARE(ReadAll(report), TextReportBytes(journalled, kReportTitle, f.clock.now()));
    const QList<QByteArray> lines = ReadAll(report).split('\n');
    // For N readings, split('\n') gives N + 3 parts: the title, an empty line, N readings and the
    // empty text after the final newline.
    QCOMPARE(lines.size(), journalled.size() + 3); // title, empty, readings, nothing after
    // A reading line is number, type, data, unit and time separated by tabs. It ends in '\r'
    // because lines end in CRLF and the split is on '\n' alone.
    QCOMPARE(lines.at(2), QByteArray("1\t") + journalled.at(0).FuncText.toUtf8() + '\t' +
                              journalled.at(0).DataText.toUtf8() + '\t' +
                              journalled.at(0).UnitText.toUtf8() + '\t' +
                              journalled.at(0).TimeText.toUtf8() + '\r');
    // Recovery empties the journal it read.
    QVERIFY(JournalReadings(journal) == 0);
}

// A window thread that hangs (an X server stopped, a slow paint) holds no reading back from the
// disk: the reader journals each frame before this thread is even told of it, so a kill now
// would lose none.
void RecoveryTest::framesAreJournalledWhileTheWindowStalls()
{
    // The first send lets the event loop handle a frame. The next five are only written to the
    // pty, with no event handling in between.
    AppFixture f;
    QVERIFY(f.startOnline());
    const QString path = f.app->run().journal()->filePath();
    QVERIFY(f.send(Reading(1)));
    for (int k = 2; k <= 6; ++k)
        QVERIFY(f.pty->write(FrameBytes(Reading(k))));
    // No event is handled from here on: this thread stands still.
    QElapsedTimer waited;
    waited.start();
    int journalled = 0;
    // Sleeps instead of processing events, so only the reader can journal the frames. It waits at
    // most 10 s for six records.
    while ((journalled = JournalReadings(path)) < 6 && waited.elapsed() < 10000)
        QThread::msleep(20);
    QCOMPARE(journalled, 6);
    QCOMPARE(f.app->run().state().DataCount, 1);
    const QList<DataRecord> lines = JournalFiles::RecordsFrom(ReadAll(path));
    QCOMPARE(lines.size(), 6);
    // The first '/'-separated part of the last record is its main value, "6.0".
    QCOMPARE(lines.last().DataText.section(u'/', 0, 0), QStringLiteral("6.0"));
    // When it moves again, the log takes them as the journal has them.
    QTRY_COMPARE(f.app->run().state().DataCount, 6);
}

// Escape or the close box (Later) keeps left-over readings byte-for-byte. They are asked about
// again together with the journal of the run that was closed that way, and No deletes every left
// journal.
void RecoveryTest::closedQuestionKeepsTheJournal()
{
    AppFixture f;
    const QString left = f.dataDir.filePath(QStringLiteral("journal.txt"));
    QVERIFY(LeaveJournal(left, 1, 4));
    const QByteArray bytes = ReadAll(left);

    // Escape and the close box answer neither Yes nor No: the readings stay, and are asked
    // about again at the next start, with those of the run that was closed so.
    const QStringList questions{
        LeftOverQuestion(4),
        QStringLiteral("The last 2 runs ended with 6 readings that were not saved (4 and 2). Save "
                       "them now?")};
    for (const QString &question : questions) {
        f.prompts.asked.clear();
        // One Later answers the start's question and the other answers the shutdown's question.
        f.prompts.answers = {Prompts::Answer::Later, Prompts::Answer::Later};
        f.start();
        QCOMPARE(f.prompts.texts(QStringLiteral("question")), QStringList{question});
        // Later opens no save dialog.
        QCOMPARE(f.prompts.count(QStringLiteral("save")), 0);
        QCOMPARE(ReadAll(left), bytes);
        // While the left journal stays, the new run writes to a different file.
        QVERIFY(f.app->run().journal()->filePath() != left);
        QVERIFY(Log(f, 2)); // this run journals beside it
        f.app->shutdown();  // and its own question is closed too
        QCOMPARE(f.prompts.count(QStringLiteral("question")), 2);
        f.app.reset();
    }
    // An explicit No gives them all up.
    f.prompts.asked.clear();
    f.prompts.answers = {Prompts::Answer::No};
    f.start();
    QCOMPARE(f.prompts.texts(QStringLiteral("question")),
             QStringList{QStringLiteral("The last 3 runs ended with 8 readings that were not "
                                        "saved (4, 2 and 2). Save them now?")});
    QVERIFY(!QFile::exists(left));
    // Only this run's own journal remains in the data folder.
    QStringList files = QDir(f.dataDir.path()).entryList({QStringLiteral("journal*.txt")});
    QCOMPARE(files, QStringList{QFileInfo(f.app->run().journal()->filePath()).fileName()});
    f.app.reset();
    f.prompts.asked.clear();
    f.start();
    QCOMPARE(f.prompts.count(QStringLiteral("question")), 0);
}

// Each row pairs a way of dismissing the real box with the answer it must produce.
void RecoveryTest::realQuestionBoxAnswers_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("answer");
    QTest::newRow("Escape") << "escape" << int(Prompts::Answer::Later);
    QTest::newRow("close box") << "close" << int(Prompts::Answer::Later);
    QTest::newRow("No") << "no" << int(Prompts::Answer::No);
    QTest::newRow("Yes") << "yes" << int(Prompts::Answer::Yes);
}

// The real message box: only its No button answers No.
void RecoveryTest::realQuestionBoxAnswers()
{
    // Uses the real QtPrompts. The zero-delay timer fires once the modal box's event loop is
    // running, then acts on the active modal widget.
    QFETCH(QString, action);
    QFETCH(int, answer);
    QtPrompts prompts;
    QTimer::singleShot(0, [action] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        // The box has a Cancel button, but it must not be visible.
        QVERIFY(!box->button(QMessageBox::Cancel)->isVisible()); // only Yes and No are seen
        if (action == "escape") QTest::keyClick(box, Qt::Key_Escape);
        if (action == "close") box->close();
        if (action == "no") box->button(QMessageBox::No)->click();
        if (action == "yes") box->button(QMessageBox::Yes)->click();
    });
    QCOMPARE(int(prompts.askYesNoOrLater(LeftOverQuestion(3))), answer);
}

// Two left journals, of 3 and 5 readings, go into one question and one report, in that order.
// Afterwards only the current run's journal remains.
void RecoveryTest::severalJournalsOfferedAtOnce()
{
    // Two instances crashed: both journals in one question, their readings in one report.
    QTemporaryDir out;
    AppFixture f;
    QVERIFY(LeaveJournal(f.dataDir.filePath(QStringLiteral("journal.txt")), 1, 3));
    QVERIFY(LeaveJournal(f.dataDir.filePath(QStringLiteral("journal-2.txt")), 1, 5));
    const QString report = out.filePath(QStringLiteral("both.txt"));
    f.prompts.answers = {Prompts::Answer::Yes};
    f.prompts.fileNames = {report};
    f.start();
    QCOMPARE(f.prompts.texts(QStringLiteral("question")),
             QStringList{QStringLiteral("The last 2 runs ended with 8 readings that were not saved "
                                        "(3 and 5). Save them now?")});
    // Nothing is still waiting after the save.
    QCOMPARE(Numbers(f.app->run().journal()->leftOver()), QList<int>{});
    const QList<QByteArray> lines = ReadAll(report).split('\n');
    // Eight readings plus the three non-reading parts of the split.
    QCOMPARE(lines.size(), 8 + 3);
    QVERIFY(lines.at(2).startsWith("1\t\t1/0\t"));
    QVERIFY(lines.at(5).startsWith("1\t\t1/0\t"));
    QVERIFY(lines.at(9).startsWith("5\t\t5/0\t"));
    QCOMPARE(QDir(f.dataDir.path()).entryList({QStringLiteral("journal*.txt")}),
             QStringList{QFileInfo(f.app->run().journal()->filePath()).fileName()});
    f.app.reset();
    f.prompts.asked.clear();
    f.start();
    QCOMPARE(f.prompts.count(QStringLiteral("question")), 0);
}

void RecoveryTest::questionSaysWhatIsMissing_data()
{
    // Pairs of first and last numbers, all written into one journal in order.
    QTest::addColumn<QList<int>>("ranges"); // first, last, first, last, ...
    QTest::addColumn<QString>("question");
    // Range 1..76 holds 76 records and range 302..400 holds 99, giving 175 in total, with the
    // numbers between 76 and 302 absent.
    QTest::newRow("a full disk lost the middle")
        << QList<int>{1, 76, 302, 400}
        << "The last run ended with 175 readings that were not saved; some readings between 76 "
           "and 302 are missing. Save them now?";
    // Range 40..49 holds 10 records, and numbers 1..39 are absent.
    QTest::newRow("the start is lost")
        << QList<int>{40, 49}
        << "The last run ended with 10 readings that were not saved; the "
           "readings before 40 are missing. Save them now?";
    // Three ranges hold 50000 + 50000 + 20000 = 120000 records. Only the last 50000, a full log,
    // are offered.
    QTest::newRow("more than a log holds")
        << QList<int>{1, 50000, 1, 50000, 1, 20000}
        << "The last run ended with 50000 readings that were not saved; 120000 readings were "
           "found, and the last 50000 are offered, as many as a log holds. Save them now?";
}

void RecoveryTest::questionSaysWhatIsMissing()
{
    QFETCH(QList<int>, ranges);
    QFETCH(QString, question);
    AppFixture f;
    QByteArray bytes;
    // Each range goes through LeaveJournal into a scratch "part" file. The bytes are read back and
    // concatenated, so one journal holds every range.
    for (qsizetype i = 0; i + 1 < ranges.size(); i += 2) {
        QVERIFY(LeaveJournal(f.dataDir.filePath(QStringLiteral("part")), ranges[i], ranges[i + 1]));
        bytes += ReadAll(f.dataDir.filePath(QStringLiteral("part")));
    }
    QFile::remove(f.dataDir.filePath(QStringLiteral("part")));
    QFile file(f.dataDir.filePath(QStringLiteral("journal.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // Later leaves everything in place, so only the question text matters.
    f.prompts.answers = {Prompts::Answer::Later};
    f.start();
    QCOMPARE(f.prompts.texts(QStringLiteral("question")), QStringList{question});
}

// A journal in the legacy folder is offered once, then removed together with its folder. The new
// journal goes in the current folder.
void RecoveryTest::olderFolderOfferedOnce()
{
    // An earlier version journalled under the box caption's name.
    QTemporaryDir data;
    const QString older = data.filePath(QStringLiteral("Quindle"));
    QVERIFY(LeaveJournal(older + QStringLiteral("/journal.txt"), 1, 6));
    Application::Options o = AppFixture::noBridge();
    o.journalFolder = data.filePath(QStringLiteral("vantrel"));
    o.legacyJournalFolder = older;
    AppFixture f;
    QTemporaryDir out;
    f.prompts.answers = {Prompts::Answer::Yes};
    f.prompts.fileNames = {out.filePath(QStringLiteral("old.txt"))};
    f.start(o);
    QCOMPARE(f.prompts.texts(QStringLiteral("question")), QStringList{LeftOverQuestion(6)});
    // Six readings plus the title line and the empty line give 8 newlines.
    QCOMPARE(ReadAll(out.filePath(QStringLiteral("old.txt"))).count('\n'), 8);
    QVERIFY(!QFileInfo::exists(older)); // its folder goes with it
    QVERIFY(f.app->run().journal()->filePath().startsWith(o.journalFolder + QLatin1Char('/')));
    f.app.reset();
    f.prompts.asked.clear();
    f.start(o);
    QCOMPARE(f.prompts.count(QStringLiteral("question")), 0);
}

namespace {

// One hazard per data row, each applied to the journal's name or disk.
enum class Hostile
{
    LinkToFile,
    DanglingLink,
    Folder,
    OtherOwner,
    HardLink,
    ReadOnlyFolder,
    FolderDeleted,
    DiskFull
};

} // namespace

void RecoveryTest::hostileOrFailingDisk_data()
{
    QTest::addColumn<int>("row");
    // Each row's "told" text must appear in some problem text and in the bar's tooltip.
    QTest::addColumn<QString>("told"); // a word of what the user is told
    QTest::newRow("symlink to a file") << int(Hostile::LinkToFile) << "symbolic link";
    QTest::newRow("dangling symlink") << int(Hostile::DanglingLink) << "symbolic link";
    QTest::newRow("a folder") << int(Hostile::Folder) << "a folder";
    QTest::newRow("another user's file") << int(Hostile::OtherOwner) << "another user";
    QTest::newRow("hard link") << int(Hostile::HardLink) << "hard link";
    QTest::newRow("read-only folder") << int(Hostile::ReadOnlyFolder) << "Read-only file system";
    QTest::newRow("folder deleted while running") << int(Hostile::FolderDeleted) << "removed";
    QTest::newRow("disk full") << int(Hostile::DiskFull) << "No space left on device";
}

// The journal's name or disk is made hostile or failing: what was there is left as it was,
// the user is told on the bar (a mark and its tooltip), the log keeps every reading, and once
// the fault is gone the journal holds them all again.
void RecoveryTest::hostileOrFailingDisk()
{
    QFETCH(int, row);
    const auto hostile = Hostile(row);
    QFETCH(QString, told);
    // A read-only folder and a full disk need the small tmpfs. Changing a file's owner needs root.
    const bool onSmallDisk = hostile == Hostile::ReadOnlyFolder || hostile == Hostile::DiskFull;
    SmallDisk disk;
    if (onSmallDisk && !disk.mounted) QSKIP("mounting a small tmpfs needs root here");
    if (hostile == Hostile::OtherOwner && ::geteuid() != 0) QSKIP("giving a file away needs root");
    QTemporaryDir outside;
    // A file outside the journal folder that no hazard may alter.
    const QString target = outside.filePath(QStringLiteral("precious.txt"));
    const QByteArray precious("the user's own file\n");
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(precious);
    }
    AppFixture f;
    const QString folder = onSmallDisk ? disk.filePath(QStringLiteral("vantrel"))
                                       : f.dataDir.filePath(QStringLiteral("vantrel"));
    QVERIFY(QDir().mkpath(folder));
    const QString name = QDir(folder).filePath(QStringLiteral("journal.txt"));
    const QByteArray nameBytes = QFile::encodeName(name);
    // Puts a symlink, a dangling symlink, a non-empty folder, a copy owned by uid 65534, or a hard
    // link to the user's file at the journal's name, or makes the small disk read-only. The
    // folder-deleted and disk-full cases strike only after the run has started.
    switch (hostile) {
    case Hostile::LinkToFile:
        QVERIFY(QFile::link(target, name));
        break;
    case Hostile::DanglingLink:
        QVERIFY(QFile::link(outside.filePath(QStringLiteral("nowhere")), name));
        break;
    case Hostile::Folder:
        QVERIFY(QDir().mkpath(name + QStringLiteral("/inside")));
        break;
    case Hostile::OtherOwner:
        QVERIFY(QFile::copy(target, name));
        QCOMPARE(::chown(nameBytes.constData(), 65534, 65534), 0);
        break;
    case Hostile::HardLink:
        QCOMPARE(::link(QFile::encodeName(target).constData(), nameBytes.constData()), 0);
        break;
    case Hostile::ReadOnlyFolder:
        QVERIFY(disk.setReadOnly(true));
        break;
    case Hostile::FolderDeleted:
    case Hostile::DiskFull:
        break;
    }

    Application::Options o = AppFixture::noBridge();
    o.journalFolder = folder;
    // A short journalRetryMs keeps the journal's retries within the test's wait times.
    o.journalRetryMs = 200;
    f.start(o);
    // Starts with the problem already reported at start-up, for hazards present before the run,
    // then records every later change.
    QStringList toldTexts{f.app->run().journal()->problem()};
    connect(f.app->run().journal(), &Journal::problemChanged,
            [&toldTexts](const QString &text) { toldTexts << text; });
    QVERIFY(Log(f, 5));
    // The folder is removed or the disk filled only after the first 5 readings are in the journal.
    switch (hostile) {
    case Hostile::FolderDeleted:
        QTRY_COMPARE(JournalReadings(f.app->run().journal()->filePath()), 5);
        QVERIFY(QDir(folder).removeRecursively());
        break;
    case Hostile::DiskFull:
        QTRY_COMPARE(JournalReadings(f.app->run().journal()->filePath()), 5);
        QVERIFY(disk.fill(0));
        break;
    default:
        break;
    }
    QVERIFY(Log(f, 195));
    // The log holds all 200 readings whatever the journal's state.
    QCOMPARE(f.app->run().state().DataCount, 200);
    const auto wasTold = [&] {
        for (const QString &text : toldTexts)
            if (text.contains(told)) return true;
        return false;
    };
    QTRY_VERIFY2(wasTold(), qPrintable(toldTexts.join(QStringLiteral(" | "))));
    if (hostile != Hostile::FolderDeleted) { // mended at once by making it again
        QVERIFY(f.bar().showsJournalMark());
        QVERIFY2(f.bar().toolTip().contains(told), qPrintable(f.bar().toolTip()));
    }

    // The fault goes away.
    if (hostile == Hostile::ReadOnlyFolder) QVERIFY(disk.setReadOnly(false));
    if (hostile == Hostile::DiskFull) QVERIFY(disk.unfill());
    // The journal must end up holding exactly 1..200. This includes readings logged while it was
    // failing.
    const auto complete = [&] {
        return Numbers(JournalFiles::RecordsFrom(ReadAll(f.app->run().journal()->filePath()))) ==
               Range(1, 200);
    };
    QTRY_VERIFY_WITH_TIMEOUT(complete(), 20000);
    // Only faults that actually go away must clear the mark and the problem text.
    if (hostile == Hostile::ReadOnlyFolder || hostile == Hostile::DiskFull ||
        hostile == Hostile::FolderDeleted) {
        QTRY_VERIFY(!f.bar().showsJournalMark());
        QVERIFY(f.app->run().journal()->problem().isEmpty());
    }

    // Whatever held the name is as it was.
    QCOMPARE(ReadAll(target), precious);
    // Zero-initialised, to be filled by ::stat below.
    struct stat st
    {
    };
    switch (hostile) {
    case Hostile::LinkToFile:
    case Hostile::DanglingLink:
        // Both links must still point where they did, and the dangling one must not have been
        // created.
        QCOMPARE(QFileInfo(name).symLinkTarget(),
                 QFileInfo(hostile == Hostile::LinkToFile ? target : outside.filePath("nowhere"))
                     .absoluteFilePath());
        QVERIFY(!QFileInfo::exists(outside.filePath(QStringLiteral("nowhere"))));
        break;
    case Hostile::Folder:
        QVERIFY(QFileInfo(name + QStringLiteral("/inside")).isDir());
        break;
    case Hostile::OtherOwner:
        QCOMPARE(ReadAll(name), precious);
        QCOMPARE(::stat(nameBytes.constData(), &st), 0);
        // The other owner's copy keeps its bytes and its owner.
        QCOMPARE(st.st_uid, uid_t(65534));
        break;
    case Hostile::HardLink:
        QCOMPARE(::stat(nameBytes.constData(), &st), 0);
        // A link count of 2 means the name still shares the user's file.
        QCOMPARE(st.st_nlink, nlink_t(2));
        break;
    default:
        break;
    }
    // No discards the journal at shutdown without asking for a file.
    f.prompts.answers = {Prompts::Answer::No};
    f.app->shutdown();
    f.app.reset();
}

QTEST_MAIN(RecoveryTest)
#include "tst_recovery.moc"
