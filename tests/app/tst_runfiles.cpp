// "Open..." and the graph saved as a picture, in the whole program: a saved run shows in the
// table, both charts and the page numbers as it did when it was received, its alarm events back
// in the log to be saved again; a file that is no saved run leaves the log as it was; a long file
// opens its last readings and says so; a connected meter and an unsaved log are asked about first;
// PNG, SVG and PDF of the graph.
#include "app/commandmenu.h"
#include "app/recordingcommands.h"
#include "app/runfilecommands.h"
#include "app/tablecommands.h"
#include "appfixture.h"
#include "core/csvexport.h"
#include "core/pagecaption.h"
#include "core/spreadsheetcsv.h"
#include "core/textreport.h"
#include "core/texts.h"
#include "pdftext.h"
#include "ui/common/chartview.h"
#include "ui/graph/graphform.h"
#include "ui/graph/graphpicture.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>

Q_DECLARE_METATYPE(Prompts::Answer)

namespace {

const QString kCelsius = QString(QChar(0x2103));

// Readings of every kind, some pages' worth, received as the meter would send them.
bool Receive(AppFixture &f, int count)
{
    return f.fillLog(count, [](int i) {
        FrameFields fields = Reading((i % 90) - 30.5 + i / 10.0, i / 7.0, i % 8, i % 4);
        // Overloads kept no number in the files: none on the newest page, which the charts show.
        fields.main.overload = i % 37 == 5 && i < 300;
        fields.singleInput = i % 11 == 3;
        return fields;
    });
}

RunFileCommands &Commands(AppFixture &f)
{
    RunFileCommands *commands = f.app->findChild<RunFileCommands *>();
    Q_ASSERT(commands);
    return *commands;
}

QString Write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
    return path;
}

QByteArray Read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A text report of that many readings, received by another run of the program.
QString SavedRunFile(const QTemporaryDir &dir, int readings)
{
    AppFixture other;
    other.start();
    if (!Receive(other, readings)) return {};
    return Write(dir, QStringLiteral("run.txt"),
                 TextReportBytes(other.app->run().state(), kReportTitle, other.clock.now()));
}

QImage Shot(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class RunFilesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensAsReceived_data();
    void opensAsReceived();
    void refusedFileLeavesTheLog();
    void longFileOpensItsLastReadings();
    void longReadingCanBeCancelled();
    void unsavedLogIsOfferedFirst_data();
    void unsavedLogIsOfferedFirst();
    void connectedMeterIsAskedAbout();
    void exportSaysWhereTimesAreMissing();
    void graphAsPictures();
    void inTheCommandMenu();
};

void RunFilesTest::opensAsReceived_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("text report") << "report";
    QTest::newRow("CSV export") << "csv";
    QTest::newRow("spreadsheet-ready CSV") << "spreadsheet";
}

void RunFilesTest::opensAsReceived()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    // The run as it was received, with the graph window open, then saved.
    AppFixture live;
    live.start();
    live.app->openGraphWindow();
    // A limit the readings cross now and then: the log keeps the rises and falls.
    AlarmSettings limits;
    limits.main.high = {true, 40};
    limits.unit = TemperatureUnit::Celsius;
    limits.sound = false;
    live.app->run().alarms().setSettings(limits, live.clock.now());
    QVERIFY(Receive(live, 345));
    const SharedState &was = live.app->run().state();
    const QList<RunEvent> events = live.app->run().events();
    QVERIFY(events.size() > 2);
    // Each after the reading that decided it.
    for (const RunEvent &event : events)
        QCOMPARE(event.time, was.record(std::int32_t(event.after)).Arrival);
    const QString path =
        Write(dir, QStringLiteral("run"),
              kind == QLatin1String("csv") ? CsvBytes(was)
              : kind == QLatin1String("spreadsheet")
                  ? SpreadsheetCsv::exportBytes(was, CsvStyle(), events)
                  : TextReportBytes(was, kLoggerReportTitle, live.clock.now(), QLocale(), events));

    AppFixture opened;
    opened.start();
    opened.app->openGraphWindow();
    opened.prompts.fileNames << path;
    Commands(opened).openRun();
    QCOMPARE(opened.prompts.texts(QStringLiteral("open")), QStringList{QStringLiteral("Open")});
    QCOMPARE(opened.prompts.count(QStringLiteral("message")), 0);
    QCOMPARE(opened.prompts.count(QStringLiteral("question")), 0); // the log was empty
    QCOMPARE(opened.prompts.succeededFiles, QStringList{path});    // the next dialog starts there

    const SharedState &is = opened.app->run().state();
    QCOMPARE(is.DataCount, was.DataCount);
    // The events in their places; the quoted CSV has none. A report keeps times to the second.
    const QList<RunEvent> &back = opened.app->run().events();
    const QList<RunEvent> kept = kind == QLatin1String("csv") ? QList<RunEvent>() : events;
    QCOMPARE(back.size(), kept.size());
    for (qsizetype i = 0; i < back.size(); ++i) {
        QCOMPARE(back[i].after, kept[i].after);
        QCOMPARE(back[i].text, kept[i].text);
        QCOMPARE(RecordTimeText(back[i].time), RecordTimeText(kept[i].time));
    }
    QCOMPARE(is.PageStart, was.PageStart);
    QCOMPARE(is.PagePoints, was.PagePoints);
    QCOMPARE(is.Browsing, false);
    // The spreadsheet-ready file keeps no second reading that the display hid.
    const bool spreadsheet = kind == QLatin1String("spreadsheet");
    const auto dataText = [&](int n) {
        const DataRecord &r = was.record(n);
        return spreadsheet && r.Marks.singleInput ? r.DataText.section(u'/', 0, 0) + u'/'
                                                  : r.DataText;
    };
    for (int n = 1; n <= was.DataCount; ++n) {
        QCOMPARE(is.record(n).TimeText, was.record(n).TimeText);
        // The time itself, from the older files' texts to their second.
        QCOMPARE(is.record(n).Arrival, spreadsheet ? was.record(n).Arrival
                                                   : QDateTime(was.record(n).Arrival.date(),
                                                               was.record(n).Arrival.time()));
        QCOMPARE(is.record(n).DataText, dataText(n));
        if (!was.record(n).DataText.startsWith(QLatin1String("OL")))
            QCOMPARE(is.record(n).Value, was.record(n).Value);
    }
    // The table, newest first, with its count.
    QCOMPARE(opened.table().countLabel()->text(), QStringLiteral("345"));
    QCOMPARE(opened.table().model()->gridRowCount(), 345 + 2);
    for (int row : {1, 2, 100, 345, 345 - 3}) {
        for (int col : {0, 1, 4})
            QCOMPARE(opened.cell(row, col), live.cell(row, col));
        QCOMPARE(opened.cell(row, 2), dataText(346 - row));
    }
    // The unit as the live table showed it where the file kept it: empty where a frame showed
    // none (every fourth here, the newest among them). The older files kept only the unit
    // carried on, and the panel's sign before any frame showed one, which no cell shows.
    QVERIFY(live.cell(1, 3).isEmpty());
    for (int row = 1; row <= 345; ++row) {
        const QString carried = was.record(346 - row).UnitText;
        QCOMPARE(opened.cell(row, 3), spreadsheet                   ? live.cell(row, 3)
                                      : carried == kInitialUnitText ? QString()
                                                                    : carried);
    }
    // Both charts and their page numbers as live.
    for (int k = 0; k < 3; ++k)
        QCOMPARE(opened.panelText(qPrintable(QStringLiteral("Label7_%1").arg(k))),
                 live.panelText(qPrintable(QStringLiteral("Label7_%1").arg(k))));
    QCOMPARE(opened.app->graphForm()->pageNumberCaptions(),
             live.app->graphForm()->pageNumberCaptions());
    QCOMPARE(Shot(opened.panel().Picture1()), Shot(live.panel().Picture1()));
    QCOMPARE(Shot(opened.app->graphForm()->Picture1()), Shot(live.app->graphForm()->Picture1()));
    // Not connected; printing and saving work on it as on a received log.
    QCOMPARE(opened.app->link().isOpen(), false);
    opened.prompts.fileNames << dir.filePath(QStringLiteral("again.txt"));
    opened.app->tableCommands()->saveLog();
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("again.txt"))));
    if (!spreadsheet)
        QCOMPARE(Read(dir.filePath(QStringLiteral("again.txt"))),
                 TextReportBytes(was, kLoggerReportTitle, live.clock.now(), QLocale(), kept));
    else
        QCOMPARE(SpreadsheetCsv::exportBytes(is, CsvStyle(), back), Read(path));
    // The journal holds the opened run, so readings that follow are safe with it.
    opened.app->run().journal()->sync();
    QFile journal(opened.app->run().journal()->filePath());
    QVERIFY(journal.open(QIODevice::ReadOnly));
    QCOMPARE(JournalFiles::RecordsFrom(journal.readAll()).size(), 345);
}

void RunFilesTest::refusedFileLeavesTheLog()
{
    QTemporaryDir dir;
    AppFixture f;
    f.start();
    QVERIFY(Receive(f, 12));
    const QString path =
        Write(dir, QStringLiteral("notes.txt"), QByteArray("Shopping list\r\nmilk\r\n"));
    f.prompts.fileNames << path;
    Commands(f).openRun();
    // Told why, asked nothing, and nothing changed.
    QCOMPARE(f.prompts.count(QStringLiteral("question")), 0);
    const QStringList messages = f.prompts.texts(QStringLiteral("message"));
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains(path) &&
                 messages.first().contains(QLatin1String("neither a text report nor a CSV file")),
             qPrintable(messages.first()));
    QCOMPARE(f.app->run().state().DataCount, 12);
    QCOMPARE(f.table().countLabel()->text(), QStringLiteral("12"));
    QCOMPARE(f.table().model()->gridRowCount(), 12 + 2);
    QVERIFY(f.prompts.succeededFiles.isEmpty());
    QCOMPARE(f.cell(1, 0), QStringLiteral("12"));
}

void RunFilesTest::longFileOpensItsLastReadings()
{
    // A CSV export of two logs run together: more readings than a log holds.
    constexpr int kReadings = MaxLogSize + 1234;
    QByteArray bytes = "\"NO.\",\"FUNC\",\"DATA\",\"UNIT\",\"TIME\"\r\n";
    for (int i = 1; i <= kReadings; ++i)
        bytes += QByteArray::number(i) + ",\"TYPE K\",\"" + QByteArray::number(i % 400) +
                 ".0/.5\",\"" + kCelsius.toUtf8() + "\",\"07/03/26\\14:05:09\"\r\n";
    QTemporaryDir dir;
    const QString path = Write(dir, QStringLiteral("long.csv"), bytes);
    AppFixture f;
    f.start();
    f.prompts.fileNames << path;
    Commands(f).openRun();
    QCOMPARE(f.app->run().state().DataCount, MaxLogSize);
    QCOMPARE(f.table().countLabel()->text(), QStringLiteral("50000"));
    QCOMPARE(f.cell(1, 0), QStringLiteral("50000"));
    QCOMPARE(f.cell(1, 2), QString::number(kReadings % 400) + QStringLiteral(".0/.5"));
    QCOMPARE(f.app->run().state().record(1).DataText,
             QString::number(1235 % 400) + QStringLiteral(".0/.5"));
    QCOMPARE(f.app->run().state().PageStart, 49901);
    QCOMPARE(f.prompts.texts(QStringLiteral("message")),
             QStringList{QStringLiteral("\"%1\" holds %2 readings, more than the log's 50000: the "
                                        "last 50000 were opened.")
                             .arg(path)
                             .arg(kReadings)});
}

void RunFilesTest::longReadingCanBeCancelled()
{
    QTemporaryDir dir;
    const QString path = Write(dir, QStringLiteral("long.csv"),
                               QuotedCsv(40000, "1.5/.0", "K", "07/03/26\\14:05:09"));
    AppFixture f;
    f.start();
    Receive(f, 12);
    f.prompts.fileNames << path;
    // The window goes on answering while the file is read: a timer runs, finds the progress
    // dialog and cancels it.
    bool cancelled = false;
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QProgressDialog *>(w)) {
                QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
                dialog->cancel();
                cancelled = true;
            }
    });
    Commands(f).openRun();
    QVERIFY(cancelled);
    // Nothing asked, nothing told, nothing changed.
    QCOMPARE(f.prompts.count(QStringLiteral("question")), 0);
    QCOMPARE(f.prompts.count(QStringLiteral("message")), 0);
    QCOMPARE(f.app->run().state().DataCount, 12);
    QCOMPARE(f.table().countLabel()->text(), QStringLiteral("12"));
}

void RunFilesTest::unsavedLogIsOfferedFirst_data()
{
    QTest::addColumn<Prompts::Answer>("answer");
    QTest::addColumn<bool>("saveAs"); // a name is given in the save dialog
    QTest::addColumn<bool>("opened");
    QTest::newRow("No: given up") << Prompts::Answer::No << false << true;
    QTest::newRow("Yes: saved, then opened") << Prompts::Answer::Yes << true << true;
    QTest::newRow("Yes, dialog cancelled: kept") << Prompts::Answer::Yes << false << false;
    QTest::newRow("Escape: kept") << Prompts::Answer::Later << false << false;
}

void RunFilesTest::unsavedLogIsOfferedFirst()
{
    QFETCH(Prompts::Answer, answer);
    QFETCH(bool, saveAs);
    QFETCH(bool, opened);
    QTemporaryDir dir;
    const QString run = SavedRunFile(dir, 3);

    AppFixture f;
    f.start();
    QVERIFY(Receive(f, 7));
    const QByteArray unsaved = TextReportBytes(f.app->run().state(), kReportTitle, f.clock.now());
    f.prompts.fileNames << run;
    f.prompts.answers << answer;
    if (saveAs) f.prompts.fileNames << dir.filePath(QStringLiteral("unsaved.txt"));
    Commands(f).openRun();
    QCOMPARE(f.prompts.texts(QStringLiteral("question")),
             QStringList{QStringLiteral("Do you want to save data?")});
    QCOMPARE(f.app->run().state().DataCount, opened ? 3 : 7);
    // Only what was written or opened decides where the next dialog starts.
    QStringList succeeded;
    if (saveAs) succeeded << dir.filePath(QStringLiteral("unsaved.txt"));
    if (opened) succeeded << run;
    QCOMPARE(f.prompts.succeededFiles, succeeded);
    QCOMPARE(f.table().countLabel()->text(), opened ? QStringLiteral("3") : QStringLiteral("7"));
    if (saveAs) QCOMPARE(Read(dir.filePath(QStringLiteral("unsaved.txt"))), unsaved);
}

void RunFilesTest::connectedMeterIsAskedAbout()
{
    QTemporaryDir dir;
    const QString run = SavedRunFile(dir, 4);

    AppFixture f;
    QVERIFY(f.startOnline());
    // No: still connected, nothing opened.
    f.prompts.fileNames << run;
    f.prompts.answers << Prompts::Answer::No;
    Commands(f).openRun();
    QCOMPARE(f.prompts.texts(QStringLiteral("question")), QStringList{UserText::kDisconnectToOpen});
    QVERIFY(f.app->link().isOpen());
    QCOMPARE(f.app->run().state().DataCount, 0);
    // Yes: disconnected, and the run is shown with nothing of the line mixed in.
    QVERIFY(f.send(Reading(21.5)));
    f.prompts.asked.clear();
    f.prompts.fileNames << run;
    f.prompts.answers << Prompts::Answer::Yes << Prompts::Answer::No;
    Commands(f).openRun();
    QCOMPARE(
        f.prompts.texts(QStringLiteral("question")),
        (QStringList{UserText::kDisconnectToOpen, QStringLiteral("Do you want to save data?")}));
    QVERIFY(!f.app->link().isOpen());
    f.pty->write(FrameBytes(Reading(99.9)));
    QTest::qWait(100);
    QCOMPARE(f.app->run().state().DataCount, 4);
    QCOMPARE(f.cell(1, 0), QStringLiteral("4"));
}

void RunFilesTest::exportSaysWhereTimesAreMissing()
{
    // A quoted CSV whose time texts no locale reads: the readings come without times.
    QTemporaryDir dir;
    AppFixture f;
    f.start();
    f.prompts.fileNames << Write(dir, QStringLiteral("old.csv"),
                                 QuotedCsv(3, "1.5/.0", "K", "some day\\noon"));
    Commands(f).openRun();
    QCOMPARE(f.app->run().state().DataCount, 3);
    RecordingCommands *exporter = f.app->findChild<RecordingCommands *>();
    QVERIFY(exporter);
    const QString path = dir.filePath(QStringLiteral("export.csv"));
    f.prompts.fileNames << path;
    exporter->exportSpreadsheet();
    // Written all the same, and told why the times are missing.
    const SpreadsheetCsv::ReadResult written = SpreadsheetCsv::read(Read(path));
    QCOMPARE(written.records.size(), 3);
    QVERIFY(!written.records.first().Arrival.isValid());
    QCOMPARE(f.prompts.texts(QStringLiteral("message")),
             QStringList{UserText::ExportedWithoutTimes(3, 3)});
    QVERIFY(UserText::ExportedWithoutTimes(3, 3).contains(QLatin1String("time column is empty")));
    QCOMPARE(f.prompts.severities(), QList<Prompts::Severity>{Prompts::Severity::Information});

    // Readings received after them have their times: only the opened ones are counted.
    QVERIFY(f.fillLog(2));
    f.prompts.asked.clear();
    f.prompts.fileNames << path;
    exporter->exportSpreadsheet();
    QCOMPARE(f.prompts.texts(QStringLiteral("message")),
             QStringList{UserText::ExportedWithoutTimes(3, 5)});
    QVERIFY(UserText::ExportedWithoutTimes(3, 5).contains(QLatin1String("for 3 of its 5")));
    // Cancelled: nothing saved, nothing told.
    f.prompts.asked.clear();
    exporter->exportSpreadsheet();
    QCOMPARE(f.prompts.count(QStringLiteral("message")), 0);

    // A log whose readings all have their times tells nothing.
    AppFixture live;
    live.start();
    QVERIFY(live.fillLog(2));
    live.prompts.fileNames << dir.filePath(QStringLiteral("live.csv"));
    live.app->findChild<RecordingCommands *>()->exportSpreadsheet();
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("live.csv"))));
    QCOMPARE(live.prompts.count(QStringLiteral("message")), 0);
}

void RunFilesTest::graphAsPictures()
{
    QTemporaryDir dir;
    AppFixture f;
    f.start();
    QVERIFY(f.startOnline());
    QVERIFY(f.send(Reading(200)));
    f.clock.advanceSeconds(65);
    QVERIFY(f.send(Reading(-100)));
    // The graph window is opened for the picture when it is not.
    QVERIFY(!f.app->graphForm());
    const QString png = dir.filePath(QStringLiteral("graph.png"));
    const QString svg = dir.filePath(QStringLiteral("graph.svg"));
    const QString pdf = dir.filePath(QStringLiteral("graph.pdf"));
    f.prompts.fileNames << png << svg << pdf;
    RunFileCommands &commands = Commands(f);
    commands.saveGraph(RunFileCommands::Picture::Png);
    QVERIFY(f.app->graphForm() && f.app->graphForm()->isVisible());
    commands.saveGraph(RunFileCommands::Picture::Svg);
    commands.saveGraph(RunFileCommands::Picture::Pdf);
    QCOMPARE(f.prompts.count(QStringLiteral("message")), 0);
    QStringList filters;
    for (const ScriptedPrompts::Asked &a : f.prompts.asked)
        filters << a.caption;
    QCOMPARE(filters, (QStringList{"PNG images (*.png)|*.png", "SVG drawings (*.svg)|*.svg",
                                   "PDF documents (*.pdf)|*.pdf"}));

    // PNG: the window's pixels under the caption band, the readings' red dots where the plot
    // puts them.
    const QImage image(png);
    QCOMPARE(image.size(), kGraphPictureRect.size() + QSize(0, kGraphCaptionHeight));
    const QPoint plot = f.app->graphForm()->Picture1()->pos() - kGraphPictureRect.topLeft() +
                        QPoint(ChartView::kBorder, ChartView::kBorder + kGraphCaptionHeight);
    QCOMPARE(QColor(image.pixel(plot + QPoint(7, 247 - 108))), QColor(255, 0, 0));
    QCOMPARE(QColor(image.pixel(plot + QPoint(14, 247 + 54))), QColor(255, 0, 0));
    QCOMPARE(QColor(image.pixel(plot + QPoint(3, 3))), QColor(224, 224, 224));

    // SVG: a drawing (no embedded image) with the red trace and the scale's texts.
    const QByteArray drawing = Read(svg);
    QVERIFY(drawing.startsWith("<?xml"));
    QVERIFY(!drawing.contains("<image"));
    QVERIFY(drawing.contains("#ff0000"));
    QVERIFY(drawing.contains(">400<") && drawing.contains(">-400<"));
    // Both carry what the page holds: type, unit and its time span, in the SVG as text.
    const QString caption = PageCaption(f.app->run().state());
    QCOMPARE(caption, QStringLiteral("TYPE K \u00b7 \u2103 \u00b7 %1 \u2013 %2")
                          .arg(DateTimeText(f.clock.now().addSecs(-65)),
                               LongTimeText(f.clock.now().time())));
    QVERIFY2(QString::fromUtf8(drawing).contains(QLatin1Char('>') + caption.toHtmlEscaped() +
                                                 QLatin1Char('<')),
             drawing.constData());
    // In the PNG, the caption's ink in the band above the plot.
    bool ink = false;
    for (int x = 0; x < image.width() && !ink; ++x)
        for (int y = 0; y < kGraphCaptionHeight; ++y)
            ink = ink || image.pixel(x, y) != image.pixel(0, 0);
    QVERIFY(ink);

    // PDF: the printed sheet.
    const PdfText sheet = ReadPdfText(pdf);
    QVERIFY2(sheet.error.isEmpty(), qPrintable(sheet.error));
    QCOMPARE(sheet.pages.size(), 1);
    QVERIFY(sheet.pageText(1).contains(QLatin1String("Vantrel Graph Report")));
    QVERIFY(sheet.pageText(1).contains(QLatin1String("-400")));

    // A name that cannot take it (a folder) is told.
    f.prompts.fileNames << dir.path();
    commands.saveGraph(RunFileCommands::Picture::Png);
    QCOMPARE(f.prompts.count(QStringLiteral("message")), 1);
    QVERIFY(f.prompts.texts(QStringLiteral("message")).first().contains(QLatin1String("folder")));
    QCOMPARE(f.prompts.succeededFiles, (QStringList{png, svg, pdf}));
}

void RunFilesTest::inTheCommandMenu()
{
    AppFixture f;
    f.start();
    QStringList texts;
    for (QAction *action : f.app->commandMenu()->menu()->actions())
        if (!action->isSeparator()) texts << action->text();
    for (const char *text : {"Open\u2026", "Save graph as PNG\u2026", "Save graph as SVG\u2026",
                             "Save graph sheet as PDF\u2026"})
        QVERIFY2(texts.contains(QString::fromUtf8(text)), text);
    // The entry runs the command: the open dialog is asked for.
    for (QAction *action : f.app->commandMenu()->menu()->actions())
        if (action->text() == QString::fromUtf8("Open\u2026")) {
            QCOMPARE(action->shortcut(), QKeySequence(QKeySequence::Open));
            action->trigger();
        }
    QCOMPARE(f.prompts.count(QStringLiteral("open")), 1);
}

QTEST_MAIN(RunFilesTest)
#include "tst_runfiles.moc"
