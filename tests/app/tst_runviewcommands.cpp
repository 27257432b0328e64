// The run view in the whole program: its menu entry and shortcut, the window put back where and
// as large as it was left, the log followed as readings arrive, are cleared and are replaced by
// Open..., a recording longer than a log shown beside it (read on a thread while readings go on
// into the log), files it cannot show, its pictures and its print.
#include "app/commandmenu.h"
#include "app/runfilecommands.h"
#include "app/runviewcommands.h"
#include "app/tablecommands.h"
#include "appfixture.h"
#include "core/runviewtexts.h"
#include "core/settings.h"
#include "core/spreadsheetcsv.h"
#include "core/textreport.h"
#include "pdftext.h"
#include "print/qprintercanvas.h"
#include "print/recordingcanvas.h"
#include "ui/runview/runplotview.h"
#include "ui/runview/runviewwindow.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Readings with an OL main display every 9th and a single input (second hidden) every 7th, as
// the meter sends them, 19 ms apart on the clock.
bool Receive(AppFixture &f, int count)
{
    for (int i = 0; i < count; ++i) {
        const int n = f.app->run().state().DataCount;
        FrameFields fields = Reading(20 + (n % 50) / 2.0, 18 - (n % 30) / 3.0);
        fields.main.overload = n % 9 == 4;
        fields.singleInput = n % 7 == 2;
        f.clock.set(f.clock.now().addMSecs(19));
        if (!f.send(fields)) return false;
    }
    return true;
}

RunViewCommands &Commands(AppFixture &f)
{
    return *f.app->runView();
}

QString Write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
    return path;
}

QAction *Entry(AppFixture &f, const QString &text)
{
    for (QAction *action : f.app->commandMenu()->menu()->actions())
        if (action->text() == text) return action;
    return nullptr;
}

// The statistics of the whole log, straight from its records.
void CompareWithLog(const RunViewModel &model, const SharedState &state)
{
    qint64 mains = 0, overloads = 0, seconds = 0;
    double low = 1e9, high = -1e9;
    for (int n = 1; n <= state.DataCount; ++n) {
        const DataRecord &r = state.record(n);
        if (r.Marks.mainOverload) {
            ++overloads;
            continue;
        }
        ++mains;
        low = std::min(low, r.Value);
        high = std::max(high, r.Value);
    }
    // The second reading shows beside an OL main display too; only a single input hides it.
    for (int n = 1; n <= state.DataCount; ++n)
        if (!state.record(n).Marks.singleInput) ++seconds;
    const RunViewModel::Statistics &s = model.statistics();
    QCOMPARE(s.traces[0].count, mains);
    QCOMPARE(s.traces[0].overloads, overloads);
    QCOMPARE(s.traces[0].min, low);
    QCOMPARE(s.traces[0].max, high);
    QCOMPARE(s.traces[1].count, seconds);
    QCOMPARE(s.traces[1].overloads, 0);
}

} // namespace

class RunViewCommandsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entryOpensTheWindowWhereAndAsLargeAsItWasLeft();
    void followsTheLogAsItGrowsIsClearedAndReplaced();
    void showsARecordingLongerThanALogBesideIt();
    void picturesAndPrint();
};

void RunViewCommandsTest::entryOpensTheWindowWhereAndAsLargeAsItWasLeft()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kept.conf"));
    {
        Settings settings(file);
        AppFixture f;
        Application::Options options = AppFixture::noBridge();
        options.settings = &settings;
        f.start(options);
        QAction *entry = Entry(f, QStringLiteral("Run view"));
        QVERIFY(entry);
        QCOMPARE(entry->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+V")));
        // No other entry of the menu takes the same keys.
        int same = 0;
        for (QAction *action : f.app->commandMenu()->menu()->actions())
            if (action->shortcut() == entry->shortcut()) ++same;
        QCOMPARE(same, 1);
        QVERIFY(!Commands(f).window());
        entry->trigger();
        RunViewWindow *window = Commands(f).window();
        QVERIFY(window && window->isVisible());
        // A top-level window of its own that can be resized.
        QVERIFY(window->isWindow());
        QVERIFY(window->minimumSize() != window->maximumSize());
        window->resize(760, 520);
        window->move(30, 40);
        f.app->mainForm()->close(); // the run view goes with it
        QVERIFY(!window->isVisible());
    }
    Settings settings(file);
    AppFixture f;
    Application::Options options = AppFixture::noBridge();
    options.settings = &settings;
    f.start(options);
    Commands(f).openWindow();
    QCOMPARE(Commands(f).window()->pos(), QPoint(30, 40));
    QCOMPARE(Commands(f).window()->size(), QSize(760, 520));
}

void RunViewCommandsTest::followsTheLogAsItGrowsIsClearedAndReplaced()
{
    AppFixture f;
    QVERIFY(f.startOnline());
    QVERIFY(Receive(f, 30)); // before the window: taken when it is made
    Commands(f).openWindow();
    RunViewWindow &window = *Commands(f).window();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(Receive(f, 400));
    QCOMPARE(window.model().log().size(), 430);
    QTRY_COMPARE_WITH_TIMEOUT(window.model().statistics().traces[0].count +
                                  window.model().statistics().traces[0].overloads,
                              430, 5000);
    CompareWithLog(window.model(), f.app->run().state());
    QCOMPARE(window.model().range().x1,
             double(f.app->run().state().record(430).Arrival.toMSecsSinceEpoch()));

    // "new" clears the log and the view with it.
    f.app->tableCommands()->runToolbarCommand(QStringLiteral("new"));
    QCOMPARE(window.model().series().size(), 0);
    QVERIFY(Receive(f, 10));
    QCOMPARE(window.model().log().size(), 10);

    // Open... replaces the log: the view shows the run opened.
    QTemporaryDir dir;
    AppFixture other;
    QVERIFY(other.startOnline());
    QVERIFY(Receive(other, 250));
    f.prompts.fileNames << Write(dir, QStringLiteral("run.csv"),
                                 SpreadsheetCsv::exportBytes(other.app->run().state()));
    // The meter is disconnected, and the ten readings are not saved.
    f.prompts.answers << Prompts::Answer::Yes << Prompts::Answer::No;
    f.app->findChild<RunFileCommands *>()->openRun();
    QCOMPARE(f.app->run().state().DataCount, 250);
    QCOMPARE(window.model().series().size(), 250);
    CompareWithLog(window.model(), f.app->run().state());
}

void RunViewCommandsTest::showsARecordingLongerThanALogBesideIt()
{
    AppFixture f;
    QVERIFY(f.startOnline());
    QVERIFY(Receive(f, 20));
    QTemporaryDir dir;
    // A recording of 120,000 readings, more than two logs' worth.
    QByteArray bytes = SpreadsheetCsv::heading();
    AppFixture other;
    QVERIFY(other.startOnline());
    QVERIFY(Receive(other, 1000));
    for (int round = 0; round < 120; ++round)
        for (int n = 1; n <= 1000; ++n) {
            DataRecord r = other.app->run().state().record(n);
            r.Arrival = r.Arrival.addSecs(20 * round);
            bytes += SpreadsheetCsv::line(r, round * 1000 + n);
        }
    const QString night = Write(dir, QStringLiteral("night.csv"), bytes);
    f.prompts.fileNames << night;
    Commands(f).openWindow();
    RunViewWindow &window = *Commands(f).window();
    window.findChild<QToolButton *>(QStringLiteral("openButton"))->click();
    // Readings go on into the log while the file is read.
    QVERIFY(Receive(f, 5));
    QTRY_VERIFY_WITH_TIMEOUT(!Commands(f).isReading(), 30000);
    QVERIFY(window.model().showsOpened());
    QCOMPARE(window.model().series().size(), 120000);
    QCOMPARE(RunTitle(window.model()), QStringLiteral("Run view: night.csv"));
    QCOMPARE(f.app->run().state().DataCount, 25);
    QCOMPARE(window.model().log().size(), 25);
    QCOMPARE(f.prompts.count(QStringLiteral("message")), 0);
    QCOMPARE(f.prompts.succeededFiles, QStringList{night}); // the next dialog starts there
    auto *back = window.findChild<QToolButton *>(QStringLiteral("logButton"));
    QVERIFY(!back->isHidden());
    back->click();
    QCOMPARE(window.model().series().size(), 25);
    QVERIFY(back->isHidden());

    // A file it cannot show is refused with the reason; the view stays on the log.
    f.prompts.fileNames << Write(dir, QStringLiteral("notes.txt"), "shopping list\n");
    Commands(f).openRun();
    QTRY_VERIFY_WITH_TIMEOUT(!Commands(f).isReading(), 30000);
    const QString notes = QDir::toNativeSeparators(dir.filePath(QStringLiteral("notes.txt")));
    QVERIFY(f.prompts.texts(QStringLiteral("message"))
                .value(0)
                .startsWith(QStringLiteral("\"%1\" cannot be shown: It is neither").arg(notes)));
    QVERIFY(!window.model().showsOpened());
    QCOMPARE(f.prompts.succeededFiles, QStringList{night});
}

void RunViewCommandsTest::picturesAndPrint()
{
    AppFixture f;
    QVERIFY(f.startOnline());
    QVERIFY(Receive(f, 200));
    Commands(f).openWindow();
    RunViewWindow &window = *Commands(f).window();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("view.png"));
    const QString svg = dir.filePath(QStringLiteral("view.svg"));
    f.prompts.fileNames << png << svg << dir.path();
    Commands(f).savePicture(RunViewCommands::Picture::Png);
    Commands(f).savePicture(RunViewCommands::Picture::Svg);
    QImage image;
    QVERIFY(image.load(png));
    QCOMPARE(image.size(), window.plot()->size() * window.plot()->devicePixelRatio());
    QFile file(svg);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString drawing = QString::fromUtf8(file.readAll());
    QVERIFY(drawing.contains(QStringLiteral("Run view: the log")));
    QVERIFY(drawing.contains(QStringLiteral("TYPE K")));
    // A folder as the name: told, never saved.
    Commands(f).savePicture(RunViewCommands::Picture::Png);
    QCOMPARE(f.prompts.count(QStringLiteral("message")), 1);
    QVERIFY(f.prompts.texts(QStringLiteral("message"))
                .first()
                .startsWith(QStringLiteral("The run view could not be saved to")));
    QCOMPARE(f.prompts.severities(), QList<Prompts::Severity>{Prompts::Severity::Critical});
    QCOMPARE(f.prompts.succeededFiles, (QStringList{png, svg}));

    // Printed: the sheet as a PDF, read back; a printer that fails says so as the graph's does.
    const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    Commands(f).setCanvasFactory([pdf] { return QPrinterCanvas::forPdfFile(pdf); });
    Commands(f).print();
    const PdfText text = ReadPdfText(pdf);
    QVERIFY2(text.error.isEmpty(), qPrintable(text.error));
    QCOMPARE(text.pages.size(), 1);
    QVERIFY(text.pages[0].width() > text.pages[0].height());
    QVERIFY(text.pageText(1).contains(QStringLiteral("Run view: the log")));
    QVERIFY(text.pageText(1).contains(QStringLiteral("std. dev.")));
    Commands(f).setCanvasFactory([] {
        auto canvas = std::make_unique<RecordingCanvas>();
        canvas->failAtOperation = 1;
        return canvas;
    });
    Commands(f).print();
    QCOMPARE(f.prompts.texts(QStringLiteral("message")).last(), UserText::kPrinterError);
}

QTEST_MAIN(RunViewCommandsTest)
#include "tst_runviewcommands.moc"
