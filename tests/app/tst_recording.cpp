// Recording from the command menu: through a full log's question and its clearing and through
// "new" without a reading lost or doubled, the interval and its setting, a disk that fills up,
// and the spreadsheet-ready export of the log.
#include "app/recordingcommands.h"
#include "app/tablecommands.h"
#include "appfixture.h"
#include "core/spreadsheetcsv.h"
#include "smalldisk.h"

#include <QAction>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing file compares
// equal to an empty expectation instead of failing here.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Column `column` of every line after the heading.
QList<QByteArray> Column(const QByteArray &bytes, int column)
{
    // Index 0 is the heading and is skipped. Blank lines, such as the one after the final newline,
    // are dropped. Fields are split on bare commas with no quoting, and value() yields an empty
    // array for a short line. Example: "h\n1,2\n\n" with column 1 gives {"2"}.
    QList<QByteArray> values;
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (!lines[i].isEmpty()) values << lines[i].split(',').value(column);
    return values;
}

RecordingCommands &Commands(AppFixture &f)
{
    // Dereferences the first RecordingCommands child found under the application, so the
    // application must have created one.
    return *f.app->findChild<RecordingCommands *>();
}

} // namespace

class RecordingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The C locale fixes number formatting and the export style that is offered first. Test mode
    // moves settings and data paths out of the user's real folders.
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c());
        QStandardPaths::setTestModeEnabled(true);
    }
    void recordsThroughFullLogAndNew();
    void intervalIsChosenAndKept();
    void fullDiskStopsAndAsksForANewFile();
    void fileTakenAwayIsTold();
    void spreadsheetExportOfTheLog();
    void theEndOfTheRunEndsIt();
};

// Records across the log filling up, the full-log question, readings that arrive while that
// question is open, and a "new". Every reading must reach the file exactly once, in order, with a
// gapless number.
void RecordingTest::recordsThroughFullLogAndNew()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("night.csv"));
    AppFixture f;
    QVERIFY(f.startOnline());
    RecordingCommands &commands = Commands(f);
    // Stop is disabled until a recording runs.
    QVERIFY(!commands.stopAction()->isEnabled());
    // A folder as the name: refused, and not where the next dialog starts.
    f.prompts.fileNames = {dir.path()};
    // The first file name offered is the temporary folder itself, which must be refused with one
    // critical prompt and not be reported as a succeeded file.
    commands.recordAction()->trigger();
    QVERIFY(!f.app->run().recording().isRecording());
    QCOMPARE(f.prompts.severities(), QList<Prompts::Severity>{Prompts::Severity::Critical});
    QVERIFY(f.prompts.succeededFiles.isEmpty());
    f.prompts.fileNames = {path};
    commands.recordAction()->trigger();
    // If the recording did not start, the message shows the recording's own error.
    QVERIFY2(f.app->run().recording().isRecording(), qPrintable(f.app->run().recording().error()));
    QCOMPARE(f.prompts.succeededFiles, QStringList{path});
    QCOMPARE(f.prompts.asked.last().text, QStringLiteral("Record to file"));
    QVERIFY(f.bar().showsRecording());
    QVERIFY(f.bar().toolTip().contains(path));
    QVERIFY(commands.stopAction()->isEnabled());

    // Expected main values (column 5), appended in the order each reading should reach the file.
    QList<QByteArray> mains;
    // Formula 100 + (k % 5000) / 10 keeps values in [100, 599.9]. For k = 1234 the value is 223.4,
    // printed with one decimal as "223.4"; k = 5000 wraps back to 100.0.
    const auto value = [](int k) { return 100 + (k % 5000) / 10.0; };
    // MaxLogSize - 1 readings leave the log one short of full, so the next send raises the
    // full-log question.
    for (int k = 0; k < MaxLogSize - 1; ++k)
        mains << QByteArray::number(value(k), 'f', 1);
    QVERIFY(f.fillLog(MaxLogSize - 1, [&](int k) { return Reading(value(k)); }));
    // The 50000th reading fills the log; while its question is open three more arrive: the log
    // cannot take them, the recording does.
    f.prompts.answers = {Prompts::Answer::No};
    // Counts frames from the burst that the recording took while the question was still open.
    int duringQuestion = 0;
    f.prompts.whileOpen = [&] {
        // whileOpen can run for each open prompt. This guard makes the three-frame burst happen
        // only once.
        if (duringQuestion > 0) return;
        for (int k = 0; k < 3; ++k) {
            // received() is read before each write and must grow within 10 s, which proves the
            // recording takes the frame while the question blocks the window.
            const qint64 before = f.app->run().recording().received();
            f.pty->write(FrameBytes(Reading(600 + k)));
            if (QTest::qWaitFor([&] { return f.app->run().recording().received() > before; },
                                10000))
                ++duringQuestion;
        }
    };
    // Reading 555 fills the log and opens the question, which is answered No from prompts.answers.
    QVERIFY(f.send(Reading(555)));
    mains << "555.0";
    QCOMPARE(duringQuestion, 3);
    mains << "600.0"
          << "601.0"
          << "602.0";
    QCOMPARE(f.app->run().state().DataCount, 0); // No cleared it
    // Reading 700 lands in the log left empty by No. clearLog then empties it again, so only 701
    // remains, as DataCount 1 confirms, while the file keeps both.
    QVERIFY(f.send(Reading(700)));
    f.app->tableCommands()->clearLog(); // "new"
    QVERIFY(f.send(Reading(701)));
    mains << "700.0"
          << "701.0";
    QCOMPARE(f.app->run().state().DataCount, 1);

    commands.stopAction()->trigger();
    QVERIFY(!f.app->run().recording().isRecording());
    QVERIFY(!f.bar().showsRecording());
    const QByteArray bytes = ReadAll(path);
    QCOMPARE(Column(bytes, 5), mains);
    // Column 2 must run 1, 2, 3, … with no gap or repeat across the question and the clear. Here
    // that is MaxLogSize - 1 + 1 + 3 + 2 rows.
    const QList<QByteArray> numbers = Column(bytes, 2);
    QCOMPARE(numbers.size(), mains.size());
    for (qsizetype i = 0; i < numbers.size(); ++i)
        QCOMPARE(numbers[i].toLongLong(), i + 1);
    // The recorded file must also parse as spreadsheet CSV.
    QVERIFY(SpreadsheetCsv::read(bytes).ok());
}

// The interval is chosen from the menu or typed, is applied while recording, and is stored in a
// settings file shared by two successive fixtures.
void RecordingTest::intervalIsChosenAndKept()
{
    QTemporaryDir dir;
    Settings settings(dir.filePath(QStringLiteral("vantrel.conf")));
    Application::Options options = AppFixture::noBridge();
    options.settings = &settings;
    {
        AppFixture f;
        QVERIFY(f.startOnline(options));
        RecordingCommands &commands = Commands(f);
        // An interval of 0 means every reading, which is the checked first choice.
        QCOMPARE(commands.interval(), 0.0);
        const QList<QAction *> choices = commands.intervalMenu()->actions();
        // Five choices. Index 0 is "every reading", index 2 is "10 s", and index 4 asks for a
        // typed value.
        QCOMPARE(choices.size(), 5);
        QCOMPARE(choices[0]->text(), QStringLiteral("every reading"));
        QVERIFY(choices[0]->isChecked());
        choices[2]->trigger();
        QCOMPARE(choices[2]->text(), QStringLiteral("10 s"));
        // Choosing writes the value to the settings at once, not only at shutdown.
        QCOMPARE(settings.recordingInterval(), std::optional<double>(10.0));

        f.prompts.fileNames = {dir.filePath(QStringLiteral("ten.csv"))};
        commands.recordToFile();
        QVERIFY(f.app->run().recording().isRecording());
        // Readings come one fixture-clock second apart. At 10 s only seconds 0, 10 and 20 are
        // written. Column 2 counts readings received, so those rows carry 1, 11 and 21. The clear
        // at second 14 restarts neither the count nor the interval.
        for (int second = 0; second < 25; ++second) {
            QVERIFY(f.send(Reading(second)));
            f.clock.advanceSeconds(1);
            if (second == 14) f.app->tableCommands()->clearLog(); // "new" keeps the intervals
        }
        f.app->run().recording().stop();
        QCOMPARE(Column(ReadAll(dir.filePath(QStringLiteral("ten.csv"))), 2),
                 (QList<QByteArray>{"1", "11", "21"}));

        // A typed interval is taken as typed, or refused with the range and asked again.
        QStringList typed = {"-3", "100000", "0.0004", "0.25"};
        QStringList offered;
        // Receives the text to show, first the current "10" and then each refused entry. Returning
        // nullopt stands for cancelling the dialog.
        commands.askSecondsText = [&](const QString &shown) -> std::optional<QString> {
            offered << shown;
            if (typed.isEmpty()) return std::nullopt;
            return typed.takeFirst();
        };
        choices[4]->trigger();
        QCOMPARE(commands.interval(), 0.25);
        QCOMPARE(offered, (QStringList{"10", "-3", "100000", "0.0004"}));
        // One warning for each of the three refused entries.
        QCOMPARE(f.prompts.severities(), QList<Prompts::Severity>(3, Prompts::Severity::Warning));
        QVERIFY2(f.prompts.texts("message").first().contains(
                     "from 0 (every reading) to 86400, to the millisecond"),
                 qPrintable(f.prompts.texts("message").first()));
        typed = {"2.5"};
        // A custom value checks the fifth item and shows it in its label.
        choices[4]->trigger();
        QCOMPARE(commands.interval(), 2.5);
        QVERIFY(choices[4]->isChecked());
        QCOMPARE(choices[4]->text(), QStringLiteral("2.5 s…"));
        // Cancelled: the interval stays.
        choices[4]->trigger();
        QCOMPARE(commands.interval(), 2.5);
    }
    // The next start takes the interval up again.
    AppFixture f;
    // Starts with the same Settings object but without going online.
    f.start(options);
    QCOMPARE(Commands(f).interval(), 2.5);
    QVERIFY(Commands(f).intervalMenu()->actions().at(4)->isChecked());
}

// Filling the disk under a recording raises one question with the system's error text. Yes
// continues in a second chosen file.
void RecordingTest::fullDiskStopsAndAsksForANewFile()
{
    SmallDisk disk;
    if (!disk.mounted) QSKIP("mounting a small tmpfs needs root here");
    QTemporaryDir dir;
    const QString full = disk.filePath(QStringLiteral("run.csv"));
    const QString fresh = dir.filePath(QStringLiteral("fresh.csv"));
    AppFixture f;
    QVERIFY(f.startOnline());
    // The first name starts the recording, and the second is taken when Yes asks for a new file.
    f.prompts.fileNames = {full, fresh};
    f.prompts.answers = {Prompts::Answer::Yes};
    Commands(f).recordToFile();
    QVERIFY(f.app->run().recording().isRecording());
    QVERIFY(disk.fill(0));
    // Sends until the question appears, at most 3000 readings, because writes can take several
    // readings to hit the full disk.
    for (int k = 0; k < 3000 && f.prompts.count("question") == 0; ++k)
        QVERIFY(f.send(Reading(k / 10.0)));
    QTRY_COMPARE_WITH_TIMEOUT(f.prompts.count("question"), 1, 20000);
    QVERIFY2(f.prompts.texts("question").first().contains("No space left on device"),
             qPrintable(f.prompts.texts("question").first()));
    // Yes: a new file chosen, and the recording goes on there.
    QTRY_COMPARE(f.app->run().recording().filePath(), fresh);
    QVERIFY(f.app->run().recording().isRecording());
    QVERIFY(f.bar().toolTip().contains(fresh));
    QVERIFY(f.send(Reading(42)));
    f.app->run().recording().stop();
    // The new file holds only the reading sent after the switch.
    QCOMPARE(Column(ReadAll(fresh), 5), QList<QByteArray>{"42.0"});
    // The full one keeps its whole lines.
    const SpreadsheetCsv::ReadResult kept = SpreadsheetCsv::read(ReadAll(full));
    // On failure, the parser's error is printed.
    QVERIFY2(kept.ok(), qPrintable(kept.error));
}

// Another program deletes the file under the recording: the window says so, the REC mark goes,
// and a new file is started only when the user says so.
void RecordingTest::fileTakenAwayIsTold()
{
    // Answering No leaves the recording stopped and recreates nothing at the path.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.csv"));
    AppFixture f;
    QVERIFY(f.startOnline());
    f.prompts.fileNames = {path};
    f.prompts.answers = {Prompts::Answer::No};
    Commands(f).recordToFile();
    QVERIFY(f.app->run().recording().isRecording());
    QVERIFY(f.send(Reading(1)));
    // Waits for the first write, since the file may appear after send() returns.
    QTRY_VERIFY(QFile::exists(path));
    QVERIFY(QFile::remove(path));
    QTRY_COMPARE_WITH_TIMEOUT(f.prompts.count("question"), 1, 10000);
    QVERIFY2(f.prompts.texts("question").first().contains("was deleted or moved away"),
             qPrintable(f.prompts.texts("question").first()));
    QVERIFY(!f.app->run().recording().isRecording());
    QVERIFY(!f.bar().showsRecording());
    QVERIFY(!QFile::exists(path));
}

// Exporting the log to spreadsheet CSV in both offered styles, and the empty-log case.
void RecordingTest::spreadsheetExportOfTheLog()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.csv"));
    AppFixture f;
    QVERIFY(f.startOnline());
    RecordingCommands &commands = Commands(f);
    commands.exportAction()->trigger(); // an empty log: said so, nothing asked
    QCOMPARE(f.prompts.count("save"), 0);
    QCOMPARE(f.prompts.texts("message"), QStringList{UserText::kNothingToExport});
    // An overloaded reading, whose main column must come out empty.
    FrameFields over = Reading(1, 2);
    over.main.overload = true;
    for (const FrameFields &fields : {Reading(25.3, 24.8), over, Reading(-0.5, 3)})
        QVERIFY(f.send(fields));
    f.prompts.fileNames = {path};
    commands.exportAction()->trigger();
    // Both styles offered, the locale's first (the C locale's: commas).
    QCOMPARE(f.prompts.asked.last().caption,
             QStringLiteral("CSV for spreadsheets, commas and decimal points (*.csv)|*.csv|"
                            "CSV for spreadsheets, semicolons and decimal commas (*.csv)|*.csv"));
    const QByteArray bytes = ReadAll(path);
    // The file must equal exportBytes of the current log in the default style.
    QCOMPARE(bytes, SpreadsheetCsv::exportBytes(f.app->run().state()));
    QCOMPARE(Column(bytes, 5), (QList<QByteArray>{"25.3", "", "-0.5"}));
    // The other style chosen.
    f.prompts.fileNames = {path};
    // File type 1 selects the second filter, semicolons and decimal commas.
    f.prompts.fileTypes = {1};
    commands.exportAction()->trigger();
    QCOMPARE(ReadAll(path), SpreadsheetCsv::exportBytes(f.app->run().state(),
                                                        CsvStyle(CsvStyle::Kind::SemicolonComma)));
    // The only message is the earlier empty-log one, so successful exports add none.
    QCOMPARE(f.prompts.count("message"), 1);
    QCOMPARE(f.prompts.succeededFiles, (QStringList{path, path}));
}

// Shutdown ends the recording without a message, and the file keeps all 300 readings, the last
// numbered 300.
void RecordingTest::theEndOfTheRunEndsIt()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.csv"));
    AppFixture f;
    QVERIFY(f.startOnline());
    f.prompts.fileNames = {path};
    Commands(f).recordToFile();
    QVERIFY(f.fillLog(300, [](int k) { return Reading(k / 10.0); }));
    f.prompts.answers = {Prompts::Answer::No}; // the log is not saved
    f.app->shutdown();
    QVERIFY(!f.app->run().recording().isRecording());
    QCOMPARE(f.prompts.count("message"), 0);
    QCOMPARE(Column(ReadAll(path), 2).size(), 300);
    QCOMPARE(Column(ReadAll(path), 2).last(), QByteArray("300"));
}

QTEST_MAIN(RecordingTest)
#include "tst_recording.moc"
