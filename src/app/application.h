// The application object: builds the windows, the link and the run's owner (RunLog), wires the
// commands to them, and turns what the run's owner reports into window updates. It is the one
// place where one window's action reaches into another; the commands are handed what they need
// and never this object.
#pragma once

#include "core/clock.h"
#include "core/runlog.h"
#include "core/settings.h"
#include "link/meterlink.h"
#include "print/graphreport.h"
#include "promptedsave.h"
#include "ui/graph/graphform.h"

#include <QObject>
#include <QPointer>
#include <span>

class Prompts;
class MainForm;
class ConnectForm;
class ShowForm;
class DataForm;
class TableCommands;
class CommandMenu;
class RunViewCommands;
class RunViewCommands;

class Application : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString port;                               // --port: open this instead of detecting
        QString sysfsRoot = QStringLiteral("/sys"); // where the bridge is looked up
        QString devRoot = QStringLiteral("/dev");   // where its device node lives
        QString journalFolder;                      // where readings are journalled; empty: not
        QString legacyJournalFolder;  // where an earlier version journalled: offered, then emptied
        int journalRetryMs = 3000;    // how often a journal that cannot be written is tried again
        Settings *settings = nullptr; // what is remembered between runs; none: nothing
    };

    Application(Prompts &prompts, const Clock &clock, Options options, QObject *parent = nullptr);
    ~Application() override;

    // The readings left by earlier runs offered, the main window with its panels, the commands,
    // then the bridge's port.
    void start();

    // The live panel's graph button: the graph window is made (and centred) the first time;
    // later it is shown and activated where the user left it.
    void openGraphWindow();

    // The main window is closing: port, recording, graph window, and the offer to save.
    void shutdown();

    // What the program is made of, for main() and the end-to-end tests.
    RunLog &run() { return m_run; }
    MeterLink &link() { return m_link; }
    MainForm *mainForm() const { return m_main; }
    ConnectForm *connectForm() const { return m_connect; }
    ShowForm *showForm() const { return m_show; }
    DataForm *dataForm() const { return m_data; }
    GraphForm *graphForm() const { return m_graph; }
    TableCommands *tableCommands() const { return m_commands; }
    CommandMenu *commandMenu() const { return m_commandMenu; }
    // The run view's commands, told of every reading logged and of the log cleared or replaced.
    RunViewCommands *runView() const { return m_runView; }

private:
    enum class PageCommandFrom
    {
        Panel,
        Graph
    };

    Settings &settings() { return m_options.settings ? *m_options.settings : m_noSettings; }
    bool graphShown() const;
    void installCommands();
    void offerLeftOverReadings();
    QString byIdRoot() const;
    SaveResult saveReport(std::span<const DataRecord> records, const QList<RunEvent> &events = {});
    SaveResult saveLogAsReport();
    void openStartupPort();
    // The one connect sequence of the start-up and the connect button.
    bool connectPort(const QString &name);
    // Closes the port and stops waiting for a vanished meter; the bar shows not connected.
    void disconnectPort();
    void showOnline();
    void showOffline();
    // What the line threw away since the connect, on the bar's tooltip and stderr.
    void showLinkNotice();
    // A frame from the link, into the run's log and onto every view.
    void takeFrame(const ArrivedFrame &frame);
    void askToSaveFullLog();
    void clearFullLog();
    // The log was replaced by an opened file's readings.
    void showOpenedRun(const QString &fileName, const RunLog::Replaced &replaced);
    void runPageCommand(PageCommand command, PageCommandFrom from);
    // Page numbers and charts after a page change: the panel's, then the graph's.
    void refreshPageLabelsAndCharts(bool graphAlways = false);
    // What the printed graph shows beside the plot; none while there is no graph window.
    std::optional<GraphCaptions> graphCaptionsNow() const;
    void passFullScaleToGraph(const QString &text);
    void passFullScaleToPanel(const QString &text);

    Prompts &m_prompts;
    const Clock &m_clock;
    Options m_options;
    Settings m_noSettings;
    RunLog m_run; // before the link: frames a closing link still hands on are taken in
    MeterLink m_link;
    MainForm *m_main = nullptr; // owns the panels
    ConnectForm *m_connect = nullptr;
    ShowForm *m_show = nullptr;
    DataForm *m_data = nullptr;
    QPointer<GraphForm> m_graph;
    TableCommands *m_commands = nullptr;
    CommandMenu *m_commandMenu = nullptr;
    RunViewCommands *m_runView = nullptr;
    QDateTime m_connectedAt;
    QString m_linkNotice;
    qint64 m_noticeLoggedMs = 0; // steady time of the last notice on stderr
    bool m_noPausesLogged = false;
};
