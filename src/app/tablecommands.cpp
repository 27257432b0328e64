/*
 * Carries out the table's tool bar commands and the graph print on the run log's shared state. The
 * windows are reached only through the hooks, and the printer canvas and progress display are made
 * by factories that can be replaced. Save, export and data print do nothing while the log holds no
 * reading. Save and export hand their bytes to a prompted save. Each print builds one canvas per
 * job and reports a failure both as a warning and in a message box.
 */
#include "tablecommands.h"

#include "printprogressdialog.h"
#include "promptedsave.h"

#include "core/clock.h"
#include "core/csvexport.h"
#include "core/runlog.h"
#include "core/textreport.h"
#include "core/texts.h"
#include "core/usertexts.h"
#include "print/datareport.h"
#include "print/qprintercanvas.h"
#include "ui/main/prompts.h"

#include <QDebug>

// m_state is a reference to the run log's own state, so every command reads readings as the log
// adds them.
TableCommands::TableCommands(RunLog &run, Prompts &prompts, const Clock &clock, Hooks hooks,
                             QObject *parent)
    : QObject(parent), m_run(run), m_state(run.state()), m_prompts(prompts), m_clock(clock),
      m_hooks(std::move(hooks)),
      m_canvasFactory([](const QString &title) -> std::unique_ptr<PrintCanvas> {
          return QPrinterCanvas::forDefaultPrinter(title);
      }),
      m_progressFactory([]() -> std::unique_ptr<ReportProgress> {
          return std::make_unique<PrintProgressDialog>();
      })
{
}

// Keys are compared exactly, case included, and a key that matches none of the four falls through
// every branch.
void TableCommands::runToolbarCommand(const QString &key)
{
    if (key == QLatin1String("new"))
        clearLog();
    else if (key == QLatin1String("save"))
        saveLog();
    else if (key == QLatin1String("to_xls"))
        exportCsv();
    else if (key == QLatin1String("print"))
        printLog();
}

void TableCommands::clearLog()
{
    // No question and no realignment: the count label and the page stay until the next reading.
    m_run.clear();
    m_hooks.resetTable();
    m_hooks.redrawStripChart();
}

void TableCommands::saveLog()
{
    // An empty log has nothing to save, so no prompt is made.
    if (m_state.DataCount < 1) return;
    // The report is built from the state, the run's events and the clock's time when the lambda is
    // called, and it uses the default locale.
    SaveWithPrompt(m_prompts, kTextFilter, [this] {
        return TextReportBytes(m_state, kLoggerReportTitle, m_clock.now(), QLocale(),
                               m_run.events());
    });
}

void TableCommands::exportCsv()
{
    if (m_state.DataCount < 1) return;
    SaveWithPrompt(m_prompts, kCsvFilter, [this] { return CsvBytes(m_state); });
}

void TableCommands::printLog()
{
    if (m_state.DataCount < 1) return;
    // The report reads a copy: readings that arrive while the progress dialog lets events
    // through, or a log cleared meanwhile, cannot change what is being printed.
    const std::vector<DataRecord> records(m_state.DataRecords.begin(),
                                          m_state.DataRecords.begin() + m_state.DataCount);
    // The count matches the copy's size; it is read here because m_state.DataCount may change
    // while printing.
    const int count = m_state.DataCount;
    std::unique_ptr<PrintCanvas> canvas = m_canvasFactory(kDataReportTitle);
    std::unique_ptr<ReportProgress> progress;
    // Only longer reports get progress: with kProgressPages at 3, a report of four pages or more
    // gets one, and shorter ones pass a null progress.
    if (DataReportPageCount(count) > kProgressPages) progress = m_progressFactory();
    const ReportOutcome outcome = PrintDataReport(
        *canvas, records, count, ShortDateText(m_clock.now().date()), progress.get());
    // Only a failure is reported; any other outcome ends silently.
    if (outcome == ReportOutcome::Failed) {
        qWarning("%s", qPrintable(UserText::ReportNotPrinted(QStringLiteral("data report"),
                                                             canvas->errorText())));
        m_prompts.message(UserText::kPrintDataError, UserText::kMainCaption,
                          Prompts::Severity::Critical);
    }
}

void TableCommands::printGraph()
{
    // With no captions (the graph window is gone), nothing is printed, but a canvas is still made
    // and its error text goes into the warning.
    const std::optional<GraphCaptions> captions = m_hooks.graphCaptions();
    std::unique_ptr<PrintCanvas> canvas = m_canvasFactory(kGraphReportTitle);
    const ReportOutcome outcome =
        captions ? PrintGraphReport(*canvas, m_state, *captions) : ReportOutcome::Failed;
    // Unlike printLog, this reports every outcome but Printed, a missing window included.
    if (outcome != ReportOutcome::Printed) {
        qWarning("%s", qPrintable(UserText::ReportNotPrinted(QStringLiteral("graph report"),
                                                             canvas->errorText())));
        m_prompts.message(UserText::kPrinterError, UserText::kAppTitle,
                          Prompts::Severity::Critical);
    }
}
