#include "application.h"

#include "commandmenu.h"
#include "core/receivecycle.h"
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
#include <QSignalBlocker>

Application::Application(Prompts &prompts, const Clock &clock, Options options, QObject *parent)
    : QObject(parent), m_prompts(prompts), m_clock(clock), m_options(std::move(options))
{
    // A full log takes no reading, but a recording does.
    m_link.setFrameWanted([this] { return !m_state.isFull() || m_recorder.isRecording(); });
    connect(&m_link, &MeterLink::frameReceived, this, &Application::acceptArrivedFrame);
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
    offerLeftOverReadings();
    ResetToStartupDefaults(m_state);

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
        m_show = new ShowForm(m_state);
        m_data = new DataForm(m_clock);
        m_main->placePanels(m_connect, m_show, m_data);
    }
    // Only a scale of the list: any other text would set the two charts apart.
    if (FullScaleEntries().contains(settings().fullScale()))
        m_show->trend().setFullScale(settings().fullScale());
    if (m_journal) m_connect->setJournalProblem(m_journal->problem());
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
    TableCommands::Hooks tableHooks;
    tableHooks.resetTable = [this] { m_data->ResetTable(); };
    tableHooks.redrawStripChart = [this] { m_show->RedrawStripChart(); };
    tableHooks.logCleared = [this] {
        startJournalAfresh();
        if (m_runView) m_runView->logReset();
    };
    tableHooks.graphCaptions = [this] { return graphCaptions(); };
    m_commands = new TableCommands(m_state, m_prompts, m_clock, std::move(tableHooks), this);
    connect(m_data, &DataForm::toolbarButtonClicked, m_commands, &TableCommands::runToolbarCommand);

    m_commandMenu = new CommandMenu(this);
    m_commandMenu->attachTo(m_main);
    m_data->setCommandMenu(m_commandMenu->menu());
    new RunFileCommands(*this);
    RecordingCommands::install(*this);
    m_runView = new RunViewCommands(*this);

    m_state.varmax = kUnsetExtreme;
    m_state.varmin = kUnsetExtreme;
    openStartupPort();
}

void Application::offerLeftOverReadings()
{
    if (m_options.journalFolder.isEmpty()) return;
    Journal::Options options;
    options.legacyFolder = m_options.legacyJournalFolder;
    options.retryIntervalMs = m_options.journalRetryMs;
    m_journal = std::make_unique<Journal>(m_options.journalFolder, options);
    connect(m_journal.get(), &Journal::problemChanged, this, &Application::showJournalProblem);
    // A journal that cannot be written now is told on the bar and tried again; the program
    // works on meanwhile.
    m_journal->open();
    const QList<DataRecord> &left = m_journal->leftOver();
    if (left.isEmpty()) return;
    QList<UserText::UnsavedJournal> journals;
    for (const Journal::LeftOverJournal &j : m_journal->leftOverJournals())
        journals.append({j.found, j.offered, j.gapAfter, j.gapBefore});
    const QString question = UserText::UnsavedReadingsQuestion(journals);
    // Only an explicit No gives them up; Escape or the close box keep them for the next start,
    // and a cancelled or failed save asks again.
    for (;;) {
        const Prompts::Answer answer = m_prompts.askYesNoOrLater(question);
        if (answer == Prompts::Answer::Later) {
            m_journal->keepLeftOver();
            return;
        }
        if (answer == Prompts::Answer::No) break;
        const std::span<const DataRecord> records(left.constData(), std::size_t(left.size()));
        if (writeReport(kReportTitle, records) == SaveResult::Written) break;
    }
    m_journal->discardLeftOver();
}

void Application::showJournalProblem(const QString &text)
{
    if (m_connect) m_connect->setJournalProblem(text);
}

QString Application::byIdRoot() const
{
    return QDir(m_options.devRoot).filePath(QStringLiteral("serial/by-id"));
}

void Application::startJournalAfresh()
{
    if (m_journal) m_journal->startAfresh();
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
        m_prompts.message(PortErrorMessage(m_link.lastError()));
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

void Application::acceptArrivedFrame(const ArrivedFrame &frame)
{
    // Shown and saved with the time it arrived, however long it waited for this thread.
    acceptFrameAt(frame.frame, m_clock.ago(SteadyNow() - frame.arrival));
}

void Application::acceptFrame(const MeterFrame &frame)
{
    acceptFrameAt(frame, m_clock.now());
}

void Application::acceptFrameAt(const MeterFrame &frame, const QDateTime &arrival)
{
    const std::optional<FrameOutcome> outcome = ReceiveFrame(m_state, frame, arrival);
    if (!outcome) {
        // The log is full, its question perhaps open: the recording still takes the reading.
        if (m_recorder.isRecording())
            m_recorder.take(RecordOfFrame(frame, m_state.shownUnit, arrival));
        return;
    }
    if (m_journal) m_journal->append(m_state.record(m_state.DataCount));
    if (m_recorder.isRecording()) m_recorder.take(m_state.record(m_state.DataCount));
    if (m_runView) m_runView->readingsAppended();

    m_data->addReading(m_state.DataCount, outcome->row);
    m_show->showLiveReading(outcome->panel);
    if (outcome->pageFollowed) refreshPageLabelsAndCharts();
    // Painted and sent to the screen in this turn of the event loop, the table's move included,
    // instead of a turn later: one wake-up and one round of socket writes less per frame.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);

    if (outcome->logFull) {
        for (;;) {
            const Prompts::Answer answer = m_prompts.askYesNoOrLater(UserText::kPleaseSave);
            // Escape or the close box give nothing up: the log stays full, as after a
            // cancelled save, until the user saves or clears it.
            if (answer == Prompts::Answer::Later) return;
            if (answer == Prompts::Answer::Yes) {
                const SaveResult saved = WriteTextReport(kReportTitle);
                if (saved == SaveResult::Cancelled) return; // the log stays full
                if (saved == SaveResult::Failed) continue;  // never cleared unsaved: ask again
            }
            break;
        }
        clearFullLog();
    }
}

void Application::refreshPageLabelsAndCharts(bool graphAlways)
{
    m_show->setPageLabels(m_state.PageStart);
    m_show->RedrawStripChart();
    if (m_graph && (graphAlways || graphShown())) {
        m_graph->setPageLabels(m_state.PageStart);
        m_graph->RedrawGraph();
    }
}

void Application::clearFullLog()
{
    m_state.clearLog();
    m_data->ResetTable();
    m_show->RedrawStripChart();
    m_data->showReadingCount(0);
    startJournalAfresh();
    if (m_runView) m_runView->logReset();
}

SaveResult Application::WriteTextReport(const QString &title)
{
    return writeReport(title, std::span<const DataRecord>(m_state.DataRecords.data(),
                                                          std::size_t(m_state.DataCount)));
}

SaveResult Application::writeReport(const QString &title, std::span<const DataRecord> records)
{
    return SaveWithPrompt(m_prompts, kTextFilter,
                          [&] { return TextReportBytes(records, title, m_clock.now()); });
}

void Application::shutdown()
{
    // The save question below may stay open a while; the bar must not claim a link meanwhile.
    disconnectPort();
    {
        // The run ends the recording; a last write that fails is told, with no offer of a new
        // file now.
        const QSignalBlocker quiet(m_recorder);
        if (!m_recorder.stop())
            m_prompts.message(QStringLiteral("The recording stopped: %1").arg(m_recorder.error()));
    }
    settings().setFullScale(m_show->trend().fullScaleText());
    if (m_graph) m_graph->close(); // its place is remembered as it closes
    settings().sync();
    bool settled = m_state.DataCount == 0; // saved, or given up with No
    // A failed write asks again rather than losing the log; No or cancel end it.
    while (!settled) {
        // Escape or the close box end the program without giving the readings up: the journal
        // stays for the next start.
        const Prompts::Answer answer =
            m_prompts.askYesNoOrLater(UserText::kWantToSave, UserText::kMainCaption);
        if (answer == Prompts::Answer::Later) break;
        if (answer == Prompts::Answer::No) {
            settled = true;
            break;
        }
        const SaveResult saved = WriteTextReport(kReportTitle);
        if (saved == SaveResult::Cancelled) break;
        settled = saved == SaveResult::Written;
    }
    // A cancelled save dialog keeps the journal, so the next start offers the readings again.
    if (settled && m_journal) m_journal->remove();
}

void Application::openGraphWindow()
{
    if (!m_graph) {
        // A top-level window of its own, so it can go behind the main window; the main window
        // still closes it (shutdown) and the application deletes it.
        m_graph = new GraphForm(m_state);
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

std::optional<GraphCaptions> Application::graphCaptions() const
{
    if (!m_graph) return std::nullopt;
    return GraphCaptions{m_graph->scaleCaptions(), m_graph->pageNumberCaptions(),
                         m_data->clockText()};
}

void Application::runPageCommand(PageCommand command, PageCommandFrom from)
{
    if (!RunPageCommand(m_state, command)) return;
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
