#include "tablecommands.h"

#include "application.h"
#include "printprogressdialog.h"

#include "core/clock.h"
#include "core/csvexport.h"
#include "core/sharedstate.h"
#include "core/textreport.h"
#include "core/texts.h"
#include "core/usertexts.h"
#include "print/datareport.h"
#include "print/qprintercanvas.h"
#include "ui/graph/graphform.h"
#include "ui/main/connectform.h"
#include "ui/main/prompts.h"
#include "ui/panel/showform.h"
#include "ui/table/dataform.h"

#include <QDebug>
#include <QDir>
#include <QLabel>

namespace {

const QString kCsvFilter = QStringLiteral("csv files (*.csv)|*.csv");

} // namespace

TableCommands::TableCommands(SharedState &state, Prompts &prompts, const Clock &clock, Hooks hooks,
                             QObject *parent)
    : QObject(parent), m_state(state), m_prompts(prompts), m_clock(clock),
      m_hooks(std::move(hooks)),
      m_canvasFactory([](const QString &title) -> std::unique_ptr<PrintCanvas> {
          return QPrinterCanvas::forDefaultPrinter(title);
      }),
      m_progressFactory([]() -> std::unique_ptr<ReportProgress> {
          return std::make_unique<PrintProgressDialog>();
      })
{
}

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
    m_state.DataCount = 0;
    m_hooks.resetTable();
    m_state.Browsing = false;
    m_hooks.redrawStripChart();
    if (m_hooks.logCleared) m_hooks.logCleared();
}

void TableCommands::saveLog()
{
    if (m_state.DataCount < 1) return;
    m_hooks.writeTextReport(kLoggerReportTitle);
    m_hooks.restartWatchdog();
}

void TableCommands::exportCsv()
{
    if (m_state.DataCount < 1) return;
    const QString fileName = m_prompts.saveFileName(QStringLiteral("Save"), kCsvFilter);
    if (!fileName.isEmpty()) {
        const SaveOutcome outcome = SaveBytes(fileName, CsvBytes(m_state));
        if (!outcome.ok)
            m_prompts.message(
                UserText::SaveFailed(QDir::toNativeSeparators(fileName), outcome.error));
    }
    m_hooks.restartWatchdog();
}

void TableCommands::printLog()
{
    if (m_state.DataCount < 1) return;
    // The report reads a copy: readings that arrive while the progress dialog lets events
    // through, or a log cleared meanwhile, cannot change what is being printed.
    const std::vector<DataRecord> records(m_state.DataRecords.begin(),
                                          m_state.DataRecords.begin() + m_state.DataCount);
    const int count = m_state.DataCount;
    std::unique_ptr<PrintCanvas> canvas = m_canvasFactory(kDataReportTitle);
    std::unique_ptr<ReportProgress> progress;
    if (DataReportPageCount(count) > kProgressPages) progress = m_progressFactory();
    const ReportOutcome outcome = PrintDataReport(
        *canvas, records, count, ShortDateText(m_clock.now().date()), progress.get());
    if (outcome == ReportOutcome::Failed) {
        qWarning("data report not printed: %s", qPrintable(canvas->errorText()));
        m_prompts.message(UserText::kPrintDataError, UserText::kMainCaption);
    }
    m_hooks.restartWatchdog();
}

void TableCommands::printGraph()
{
    const std::optional<GraphCaptions> captions = m_hooks.graphCaptions();
    std::unique_ptr<PrintCanvas> canvas = m_canvasFactory(kGraphReportTitle);
    const ReportOutcome outcome =
        captions ? PrintGraphReport(*canvas, m_state, *captions) : ReportOutcome::Failed;
    if (outcome != ReportOutcome::Printed) {
        qWarning("graph report not printed: %s", qPrintable(canvas->errorText()));
        m_prompts.message(UserText::kPrinterError);
    }
}

TableCommands::Hooks ApplicationHooks(Application &app)
{
    TableCommands::Hooks hooks;
    hooks.resetTable = [&app] { app.dataForm()->ResetTable(); };
    hooks.redrawStripChart = [&app] { app.showForm()->RedrawStripChart(); };
    hooks.logCleared = [&app] { app.startJournalAfresh(); };
    hooks.restartWatchdog = [&app] { app.link().RestartWatchdog(); };
    hooks.writeTextReport = [&app](const QString &title) { app.WriteTextReport(title); };
    hooks.graphCaptions = [&app]() -> std::optional<GraphCaptions> {
        GraphForm *graph = app.graphForm();
        if (!graph) return std::nullopt;
        GraphCaptions captions;
        captions.scale = graph->scaleCaptions();
        captions.pageNumbers = graph->pageNumberCaptions();
        captions.clockText = app.dataForm()->Label1()->text();
        return captions;
    };
    return hooks;
}
