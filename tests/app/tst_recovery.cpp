// Readings that outlive the run: the journal follows the log, goes when the log is saved or
// given up, and a run that ended otherwise (killed, crashed, save cancelled) is offered at the
// next start, also when its journal is damaged or another instance is running.
#include "appfixture.h"
#include "core/journal.h"
#include "core/readingrules.h"
#include "core/textreport.h"
#include "scenarios.h"
#include "simprocess.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int JournalReadings(const QString &path)
{
    return int(Journal::RecordsFrom(ReadAll(path)).size());
}

QString LeftOverQuestion(int n)
{
    return QStringLiteral("The last run ended with %1 readings that were not saved. Save them now?")
        .arg(n);
}

// Logs readings 1..count straight through the receive cycle.
void Log(AppFixture &f, int count)
{
    for (int i = 0; i < count; ++i)
        f.app->acceptFrame(Frame(Reading(20.0 + i / 10.0)));
}

QString FindJournal(const QString &root)
{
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
};

void RecoveryTest::journalFollowsTheLog()
{
    AppFixture f;
    f.start();
    QVERIFY(f.app->journal());
    const QString path = f.app->journal()->filePath();
    QVERIFY(path.startsWith(f.dataDir.path()));
    Log(f, 3);
    QCOMPARE(JournalReadings(path), 3);
    const QList<DataRecord> lines = Journal::RecordsFrom(ReadAll(path));
    for (int n = 1; n <= 3; ++n) {
        const DataRecord &r = f.app->state().record(n);
        QCOMPARE(lines.at(n - 1).No, n);
        QCOMPARE(lines.at(n - 1).DataText, r.DataText);
        QCOMPARE(lines.at(n - 1).UnitText, r.UnitText);
        QCOMPARE(lines.at(n - 1).TimeText, r.TimeText);
    }
    // The tool bar's "new" starts both afresh.
    f.app->state().clearLog();
    f.app->startJournalAfresh();
    QCOMPARE(JournalReadings(path), 0);
    Log(f, 1);
    QCOMPARE(Journal::RecordsFrom(ReadAll(path)).at(0).No, 1);
}

void RecoveryTest::savedLogLeavesNoJournal()
{
    QTemporaryDir out;
    AppFixture f;
    f.start();
    const QString path = f.app->journal()->filePath();
    Log(f, 4);
    f.prompts.answers = {Prompts::Answer::Yes};
    f.prompts.fileNames = {out.filePath(QStringLiteral("log.txt"))};
    f.app->shutdown();
    QVERIFY(QFile::exists(out.filePath(QStringLiteral("log.txt"))));
    QVERIFY(!QFile::exists(path));

    // A failed save is no save: the journal stays until a real one.
    AppFixture g;
    g.start();
    Log(g, 2);
    g.prompts.answers = {Prompts::Answer::Yes, Prompts::Answer::Yes};
    g.prompts.fileNames = {out.path(), QString()}; // a folder, then cancel
    g.app->shutdown();
    QCOMPARE(g.prompts.count(QStringLiteral("message")), 1);
    QCOMPARE(JournalReadings(g.app->journal()->filePath()), 2);
}

void RecoveryTest::noAtShutdownDiscards()
{
    AppFixture f;
    f.start();
    Log(f, 2);
    const QString path = f.app->journal()->filePath();
    f.prompts.answers = {Prompts::Answer::No};
    f.app->shutdown();
    QVERIFY(!QFile::exists(path));
    f.app.reset();

    f.start();
    QCOMPARE(f.prompts.count(QStringLiteral("question")), 1); // only the shutdown's
}

void RecoveryTest::cancelledSaveIsOfferedNextStart()
{
    QTemporaryDir out;
    AppFixture f;
    f.start();
    Log(f, 3);
    f.prompts.answers = {Prompts::Answer::Yes};
    f.prompts.fileNames = {QString()}; // cancel: the program still ends
    f.app->shutdown();
    f.app.reset();
    f.prompts.asked.clear();

    // Next start: asked before any window exists; a cancelled dialog asks again, No gives up.
    f.prompts.answers = {Prompts::Answer::Yes, Prompts::Answer::No};
    f.prompts.fileNames = {QString()};
    f.prompts.whileOpen = [&f] { QVERIFY(!f.app->mainForm()); };
    f.start();
    f.prompts.whileOpen = nullptr;
    QCOMPARE(f.prompts.texts(QStringLiteral("question")),
             QStringList({LeftOverQuestion(3), LeftOverQuestion(3)}));
    QCOMPARE(f.app->state().DataCount, 0);
    QVERIFY(f.app->mainForm()->isVisible());
    QCOMPARE(JournalReadings(f.app->journal()->filePath()), 0);
    f.app.reset();
    f.prompts.asked.clear();
    f.start();
    QCOMPARE(f.prompts.count(QStringLiteral("question")), 0);
}

void RecoveryTest::recoveredReportMatchesTheLog()
{
    QTemporaryDir out;
    AppFixture f;
    f.start();
    Log(f, 5);
    f.app->acceptFrame(Frame(Reading(-3.2, -4.2, 0, 0))); // no type, no unit
    const QByteArray expected = TextReportBytes(f.app->state(), kReportTitle, f.clock.now());
    f.app.reset(); // the run ends without the shutdown, as in a crash

    const QString report = out.filePath(QStringLiteral("recovered.txt"));
    f.prompts.answers = {Prompts::Answer::Yes};
    f.prompts.fileNames = {report};
    f.start();
    QCOMPARE(f.prompts.texts(QStringLiteral("question")), QStringList{LeftOverQuestion(6)});
    QCOMPARE(ReadAll(report), expected);
    QCOMPARE(JournalReadings(f.app->journal()->filePath()), 0);
}

void RecoveryTest::damagedJournalNeverStopsStartUp()
{
    AppFixture f;
    DataRecord r;
    r.No = 1;
    r.DataText = QStringLiteral("1.0/2.0");
    QByteArray bytes = Journal::LineFor(r);
    r.No = 2;
    bytes += QByteArray::fromHex("00ff13a10d") + "\n" + Journal::LineFor(r);
    r.No = 3;
    bytes += Journal::LineFor(r).left(9); // cut by the crash
    QFile file(f.dataDir.filePath(QStringLiteral("journal.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    f.prompts.answers = {Prompts::Answer::No};
    f.start();
    QCOMPARE(f.prompts.texts(QStringLiteral("question")), QStringList{LeftOverQuestion(2)});
    QVERIFY(f.app->mainForm()->isVisible());
    QVERIFY(ReadAll(f.app->journal()->filePath()).isEmpty());
}

void RecoveryTest::twoInstancesKeepTheirOwn()
{
    AppFixture first;
    first.start();
    Log(first, 2);

    // A second instance on the same folder neither asks about nor touches the first's readings.
    AppFixture second;
    Application::Options o = AppFixture::noBridge();
    o.journalFolder = first.dataDir.path();
    second.start(o);
    QCOMPARE(second.prompts.count(QStringLiteral("question")), 0);
    QVERIFY(second.app->journal()->filePath() != first.app->journal()->filePath());
    Log(second, 1);
    QCOMPARE(JournalReadings(first.app->journal()->filePath()), 2);
    QCOMPARE(JournalReadings(second.app->journal()->filePath()), 1);
    Log(first, 1);
    QCOMPARE(JournalReadings(first.app->journal()->filePath()), 3);
}

void RecoveryTest::killedProgramIsRecovered()
{
    // The real program on the simulator's stream, killed outright part-way through.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString program = qEnvironmentVariable("VANTREL_BUILD_DIR") + "/src/app/vantrel";
    QVERIFY2(QFile::exists(program), qPrintable(program));
    SimProcess sim;
    QVERIFY2(sim.start({"--scenario", "mixed", "--rate", "20"}), qPrintable(sim.errorString()));

    QProcess vantrel;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    vantrel.setProcessEnvironment(env);
    vantrel.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    vantrel.start(program, {QStringLiteral("--port"), sim.slavePath()});
    QVERIFY(vantrel.waitForStarted(30000));

    constexpr int kAtLeast = 15;
    QString journal;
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

    const QList<DataRecord> journalled = Journal::RecordsFrom(ReadAll(journal));
    QVERIFY(journalled.size() >= kAtLeast);

    // Every journalled reading is a frame the simulator sent, in order, numbered from 1.
    QString unit = kInitialUnitText;
    quint64 next = 0;
    constexpr quint64 kSearch = 100000;
    for (int n = 1; n <= journalled.size(); ++n) {
        const DataRecord &r = journalled.at(n - 1);
        QCOMPARE(r.No, n);
        DecodedReading d;
        while (next < kSearch) {
            d = DecodeFrame(Frame(ScenarioFrame(Scenario::Mixed, next++)));
            if (DataTextFor(d) == r.DataText && d.TypeText == r.FuncText) break;
        }
        QVERIFY2(next < kSearch, qPrintable(QStringLiteral("reading %1 was never sent").arg(n)));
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
    o.journalFolder = QFileInfo(journal).absolutePath();
    f.start(o);
    QCOMPARE(f.prompts.texts(QStringLiteral("question")),
             QStringList{LeftOverQuestion(int(journalled.size()))});
    QCOMPARE(ReadAll(report), TextReportBytes(journalled, kReportTitle, f.clock.now()));
    const QList<QByteArray> lines = ReadAll(report).split('\n');
    QCOMPARE(lines.size(), journalled.size() + 3); // title, empty, readings, nothing after
    QCOMPARE(lines.at(2), QByteArray("1\t") + journalled.at(0).FuncText.toUtf8() + '\t' +
                              journalled.at(0).DataText.toUtf8() + '\t' +
                              journalled.at(0).UnitText.toUtf8() + '\t' +
                              journalled.at(0).TimeText.toUtf8() + '\r');
    QVERIFY(JournalReadings(journal) == 0);
}

QTEST_MAIN(RecoveryTest)
#include "tst_recovery.moc"
