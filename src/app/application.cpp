#include "application.h"

#include "alarmcommands.h"
#include "commandmenu.h"
#include "core/receivecycle.h"
#include "core/savedrun.h"
#include "core/textreport.h"
#include "core/usertexts.h"
#include "link/linknotice.h"
#include "link/porterrors.h"
#include "link/portnames.h"
#include "recordingcommands.h"
#include "runfilecommands.h"
#include "runviewcommands.h"
#include "tablecommands.h"
#include "ui/graph/graphform.h"
#include "ui/main/connectform.h"
#include "ui/main/mainform.h"
#include "ui/main/prompts.h"
#include "ui/panel/showform.h"
#include "ui/table/dataform.h"
#include "windowbufferwarmup.h"
#include "windowplace.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

RunLog::Options RunOptions(const Application::Options &options)
{
    RunLog::Options run;
    run.journalFolder = options.journalFolder;
    run.legacyJournalFolder = options.legacyJournalFolder;
    run.journalRetryMs = options.journalRetryMs;
    return run;
}

} // namespace

Application::Application(Prompts &prompts, const Clock &clock, Options options, QObject *parent)
    : QObject(parent), m_prompts(prompts), m_clock(clock), m_options(std::move(options)),
      m_run(RunOptions(m_options)), m_link(clock)
{
    // Each frame is journalled on the reader's side before this thread takes it.
    m_link.setTap(m_run.frameTap());
    connect(&m_link, &MeterLink::frameReceived, this, &Application::takeFrame);
    // Painted and sent to the screen in the turn of the event loop that took the frames,
    // instead of a turn later: one wake-up and one round of socket writes less per frame.
    connect(&m_link, &MeterLink::framesHandedOn, this,
            [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); });
    // A full log takes no reading unless it is recorded: the reader drops them early.
    connect(&m_run, &RunLog::wantsFramesChanged, &m_link, &MeterLink::setTakingFrames);
}

Application::~Application()
{
    delete m_graph.data();
    delete m_main;
}

bool Application::graphShown() const
{
    return m_graph && m_graph->isVisible();
}

void Application::start()
{
    m_run.openJournal();
    offerLeftOverReadings();

    m_main = new MainForm;
    (new WindowPlace(settings(), QStringLiteral("main"), m_main))->restore();
    // Mapped before the panels are built: the first paint still waits for them, so the window
    // appears at once and shows only the finished panels. The panels read the font
    // configuration when they first lay out text, after the map request: read on a second
    // thread while the window was being mapped, it held the map back by a millisecond or more
    // and brought the first paint no sooner.
    m_main->show();
    {
        // Nothing here paints or runs the event loop: the buffer is the helper's until the
        // panels are in place.
        const WindowBufferWarmup buffer(*m_main);
        m_connect = new ConnectForm(&AvailableSerialDevices);
        m_show = new ShowForm(m_run.state());
        m_data = new DataForm(m_clock);
        m_main->placePanels(m_connect, m_show, m_data);
    }
    // Only a scale of the list: any other text would set the two charts apart.
    if (FullScaleEntries().contains(settings().fullScale()))
        m_show->trend().setFullScale(settings().fullScale());
    if (Journal *journal = m_run.journal()) {
        m_connect->setJournalProblem(journal->problem());
        connect(journal, &Journal::problemChanged, m_connect, &ConnectForm::setJournalProblem);
    }
    m_link.reattachWatcher().setByIdRoot(byIdRoot());

    connect(m_connect, &ConnectForm::connectRequested, this, &Application::connectPort);
    connect(m_connect, &ConnectForm::disconnectRequested, this, &Application::disconnectPort);
    connect(&m_link, &MeterLink::aligned, this, &Application::showOnline);
    connect(&m_link, &MeterLink::dropsChanged, this, &Application::showLinkNotice);
    connect(&m_link, &MeterLink::deviceLost, this, &Application::showOffline);
    connect(&m_link, &MeterLink::waitingForDevice, m_connect, &ConnectForm::showWaiting);
    connect(&m_link, &MeterLink::reattached, this, [this](const QString &portName) {
        m_connectedAt = m_clock.now();
        m_connect->showPortName(portName);
        m_connect->showConnected();
    });
    connect(m_show, &ShowForm::storedReadingsRequested, &m_link, &MeterLink::requestStoredReadings);
    connect(&m_show->trend(), &TrendControls::fullScaleChosen, this,
            &Application::passFullScaleToGraph);
    connect(m_show, &ShowForm::graphRequested, this, &Application::openGraphWindow);
    connect(&m_show->trend(), &TrendControls::pageCommand, this,
            [this](PageCommand command) { runPageCommand(command, PageCommandFrom::Panel); });
    connect(m_main, &MainForm::closing, this, &Application::shutdown);
    installCommands();

    m_run.state().varmax = kUnsetExtreme;
    m_run.state().varmin = kUnsetExtreme;
    openStartupPort();
}

// The commands are handed the run's owner, the prompts and small hooks into the windows.
void Application::installCommands()
{
    TableCommands::Hooks tableHooks;
    tableHooks.resetTable = [this] {
        m_data->ResetTable();
        m_main->setWindowTitle(UserText::kMainCaption);
        m_runView->logReset();
    };
    tableHooks.redrawStripChart = [this] { m_show->RedrawStripChart(); };
    tableHooks.graphCaptions = [this] { return graphCaptionsNow(); };
    m_commands = new TableCommands(m_run, m_prompts, m_clock, std::move(tableHooks), this);
    connect(m_data, &DataForm::toolbarButtonClicked, m_commands, &TableCommands::runToolbarCommand);

    m_commandMenu = new CommandMenu(this);
    m_commandMenu->attachTo(m_main);
    m_data->setCommandMenu(m_commandMenu->menu());

    RunFileCommands::Hooks fileHooks;
    fileHooks.linkBusy = [this] { return m_link.isOpen() || m_link.reattachWatcher().isWaiting(); };
    fileHooks.disconnect = [this] { disconnectPort(); };
    fileHooks.saveLog = [this] { return saveLogAsReport(); };
    fileHooks.showRun = [this](const QString &fileName, const RunLog::Replaced &replaced) {
        showOpenedRun(fileName, replaced);
    };
    fileHooks.showGraph = [this]() -> GraphForm * {
        if (!graphShown()) {
            openGraphWindow();
            // A window opened anew keeps its first page numbers until the page next moves;
            // a picture of it must name the page it shows.
            refreshPageLabelsAndCharts(true);
        }
        return m_graph;
    };
    fileHooks.graphCaptions = [this] { return graphCaptionsNow(); };
    new RunFileCommands(m_run, m_prompts, *m_commandMenu, std::move(fileHooks), this);

    new RecordingCommands(
        m_run, m_prompts, settings(), *m_commandMenu,
        [this](const QString &path) { m_connect->setRecording(path); }, this);
    new AlarmCommands(m_run, settings(), m_clock, *m_commandMenu, m_show, m_main, this);
    m_runView =
        new RunViewCommands(m_run.state(), m_prompts, settings(), *m_commandMenu, m_main, this);
}

void Application::offerLeftOverReadings()
{
    Journal *journal = m_run.journal();
    if (!journal || journal->leftOver().isEmpty()) return;
    QList<UserText::UnsavedJournal> journals;
    for (const Journal::LeftOverJournal &j : journal->leftOverJournals())
        journals.append({j.found, j.offered, j.gapAfter, j.gapBefore});
    const QList<DataRecord> &left = journal->leftOver();
    // Only an explicit No gives them up; Escape or the close box keep them for the next start,
    // and a cancelled or failed save asks again.
    const Settled settled = AskToSave(
        m_prompts, UserText::UnsavedReadingsQuestion(journals), UserText::kAppTitle,
        [&] {
            return saveReport(
                std::span<const DataRecord>(left.constData(), std::size_t(left.size())));
        },
        AfterCancel::AskAgain);
    if (settled == Settled::Kept)
        journal->keepLeftOver();
    else
        journal->discardLeftOver();
}

QString Application::byIdRoot() const
{
    return QDir(m_options.devRoot).filePath(QStringLiteral("serial/by-id"));
}

void Application::openStartupPort()
{
    QString name = m_options.port;
    if (name.isEmpty()) {
        const std::optional<QString> detected = DetectBridgePort(m_options.sysfsRoot, byIdRoot());
        if (!detected) return; // no bridge: the user connects from the bar
        name = detected->startsWith(QLatin1String("/dev/")) &&
                       m_options.devRoot != QLatin1String("/dev")
                   ? QDir(m_options.devRoot).filePath(detected->mid(5))
                   : *detected;
    }
    // A busy or vanished port must not end the start-up: the bar stays not connected.
    if (connectPort(name)) m_connect->showPortName(name);
}

bool Application::connectPort(const QString &name)
{
    // The user's own choice ends any waiting for a vanished meter.
    m_link.stopWaitingForDevice();
    if (!m_link.connectTo(name)) {
        m_prompts.message(PortErrorMessage(m_link.lastError()), kAppTitle,
                          Prompts::Severity::Critical);
        return false;
    }
    m_connectedAt = m_clock.now();
    m_connect->showConnected();
    return true;
}

void Application::disconnectPort()
{
    m_link.stopWaitingForDevice();
    if (!m_link.isOpen()) return; // the chosen name waits for the next connect
    m_link.disconnectPort();
    showOffline();
}

void Application::showOnline()
{
    m_connect->showOnline();
    m_show->setOnlinePresentation();
}

void Application::showOffline()
{
    m_connect->showOffline();
    m_show->setOfflinePresentation();
}

void Application::showLinkNotice()
{
    const QString since = QLocale().toString(m_connectedAt.time(), QLocale::ShortFormat);
    const QString notice = LinkNoticeText(m_link.drops(), m_link.lineWithoutPauses(), since);
    if (notice == m_linkNotice) return;
    const bool news = m_linkNotice.isEmpty() || m_link.lineWithoutPauses() != m_noPausesLogged;
    m_linkNotice = notice;
    m_connect->setLinkNotice(notice);
    if (notice.isEmpty()) return;
    // On stderr when it starts, and then at most every ten seconds while the counts grow.
    constexpr qint64 kLogEveryMs = 10000;
    const qint64 nowMs = SteadyNow() / 1'000'000;
    if (!news && nowMs - m_noticeLoggedMs < kLogEveryMs) return;
    m_noticeLoggedMs = nowMs;
    m_noPausesLogged = m_link.lineWithoutPauses();
    qWarning("%s: %s", qPrintable(m_link.portName()),
             qPrintable(QString(notice).replace(u'\n', QLatin1String("; "))));
}

void Application::takeFrame(const ArrivedFrame &frame)
{
    const std::optional<FrameOutcome> outcome = m_run.accept(frame);
    if (!outcome) return; // the log is full: recorded at most
    m_runView->readingsAppended();
    m_data->addReading(m_run.state().DataCount, outcome->row);
    m_show->showLiveReading(outcome->panel);
    if (outcome->pageFollowed) refreshPageLabelsAndCharts();
    if (outcome->logFull) askToSaveFullLog();
}

void Application::askToSaveFullLog()
{
    // Escape, the close box or a cancelled dialog give nothing up: the log stays full until
    // the user saves or clears it.
    const Settled settled = AskToSave(
        m_prompts, UserText::kPleaseSave, UserText::kAppTitle, [this] { return saveLogAsReport(); },
        AfterCancel::Keep);
    if (settled != Settled::Kept) clearFullLog();
}

void Application::clearFullLog()
{
    m_run.clear();
    m_data->ResetTable();
    m_show->RedrawStripChart();
    m_data->showReadingCount(0);
    m_main->setWindowTitle(UserText::kMainCaption);
    m_runView->logReset();
}

void Application::showOpenedRun(const QString &fileName, const RunLog::Replaced &replaced)
{
    const SharedState &state = m_run.state();
    std::vector<TableRow> rows;
    rows.reserve(std::size_t(state.DataCount));
    for (std::int32_t n = 1; n <= state.DataCount; ++n)
        rows.push_back(TableRowFor(state.record(n)));
    m_data->showReadings(std::move(rows));
    m_show->showExtremes(replaced.minText, replaced.maxText);
    refreshPageLabelsAndCharts(true);
    m_runView->logReset();
    m_main->setWindowTitle(UserText::OpenedRunCaption(QFileInfo(fileName).fileName()));
}

void Application::refreshPageLabelsAndCharts(bool graphAlways)
{
    m_show->setPageLabels(m_run.state().PageStart);
    m_show->RedrawStripChart();
    if (m_graph && (graphAlways || graphShown())) {
        m_graph->setPageLabels(m_run.state().PageStart);
        m_graph->RedrawGraph();
    }
}

SaveResult Application::saveLogAsReport()
{
    const SharedState &state = m_run.state();
    return saveReport(
        std::span<const DataRecord>(state.DataRecords.data(), std::size_t(state.DataCount)),
        m_run.events());
}

SaveResult Application::saveReport(std::span<const DataRecord> records,
                                   const QList<RunEvent> &events)
{
    return SaveWithPrompt(m_prompts, kTextFilter, [&] {
        return TextReportBytes(records, kReportTitle, m_clock.now(), QLocale(), events);
    });
}

void Application::shutdown()
{
    // The save question below may stay open a while; the bar must not claim a link meanwhile.
    disconnectPort();
    // The run ends the recording; a last write that fails is told, with no offer of a new file.
    {
        const QSignalBlocker quiet(m_run.recording());
        if (!m_run.recording().stop())
            m_prompts.message(UserText::RecordingStopped(m_run.recording().error()), kAppTitle,
                              Prompts::Severity::Critical);
    }
    settings().setFullScale(m_show->trend().fullScaleText());
    if (m_graph) m_graph->close(); // its place is remembered as it closes
    settings().sync();
    // A failed write asks again rather than losing the log; No settles it too. Escape, the
    // close box or a cancelled dialog end the program without giving the readings up: the
    // journal stays for the next start.
    const bool settled =
        m_run.state().DataCount == 0 ||
        AskToSave(
            m_prompts, UserText::kWantToSave, UserText::kMainCaption,
            [this] { return saveLogAsReport(); }, AfterCancel::Keep) != Settled::Kept;
    m_run.finish(settled);
}

void Application::openGraphWindow()
{
    if (!m_graph) {
        // A top-level window of its own, so it can go behind the main window; the main window
        // still closes it (shutdown) and the application deletes it.
        m_graph = new GraphForm(m_run.state());
        m_graph->setCommandMenu(m_commandMenu->menu());
        m_commandMenu->attachTo(m_graph);
        connect(&m_graph->trend(), &TrendControls::fullScaleChosen, this,
                &Application::passFullScaleToPanel);
        connect(m_graph, &GraphForm::printRequested, m_commands, &TableCommands::printGraph);
        connect(&m_graph->trend(), &TrendControls::pageCommand, this,
                [this](PageCommand command) { runPageCommand(command, PageCommandFrom::Graph); });
        if ((new WindowPlace(settings(), QStringLiteral("graph"), m_graph))->restore()) {
            m_graph->show();
            m_graph->raise();
            m_graph->activateWindow();
        } else {
            m_graph->showCentered(m_main);
        }
    } else {
        m_graph->show();
        m_graph->raise();
        m_graph->activateWindow();
    }
    m_graph->trend().setFullScale(m_show->trend().fullScaleText());
}

std::optional<GraphCaptions> Application::graphCaptionsNow() const
{
    if (!m_graph) return std::nullopt;
    return GraphCaptions{m_graph->scaleCaptions(), m_graph->pageNumberCaptions(),
                         m_data->clockText()};
}

void Application::runPageCommand(PageCommand command, PageCommandFrom from)
{
    if (!RunPageCommand(m_run.state(), command)) return;
    refreshPageLabelsAndCharts(from == PageCommandFrom::Graph);
}

void Application::passFullScaleToGraph(const QString &text)
{
    if (!graphShown()) return;
    m_graph->trend().takeFullScale(text);
}

void Application::passFullScaleToPanel(const QString &text)
{
    m_show->trend().takeFullScale(text);
}
