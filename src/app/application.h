// The application object: owns the shared state, the serial port and the windows, and is the
// one place where one window's action reaches into another (the receive cycle above all).
#pragma once

#include "core/clock.h"
#include "core/journal.h"
#include "core/meterframe.h"
#include "core/recorder.h"
#include "core/settings.h"
#include "core/sharedstate.h"
#include "link/meterlink.h"
#include "print/graphreport.h"
#include "promptedsave.h"
#include "ui/graph/graphform.h"

#include <memory>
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

    // Start-up defaults, then the main window with its panels, then the bridge's port.
    void start();

    // A whole frame from the link: logged with the time it arrived, then shown in the table,
    // the panel and the charts; a frame that fills the log starts the log-full prompt.
    void acceptArrivedFrame(const ArrivedFrame &frame);
    // The same for a frame that arrives now.
    void acceptFrame(const MeterFrame &frame);

    // The live panel's graph button: the graph window is made (and centred) the first time;
    // later it is shown and activated where the user left it.
    void openGraphWindow();

    // A page command of either window; one whose condition fails changes and redraws nothing.
    // The live panel's commands refresh the graph only while it is shown, the graph window's
    // always refresh both.
    enum class PageCommandFrom
    {
        Panel,
        Graph
    };
    void runPageCommand(PageCommand command, PageCommandFrom from);

    // Save dialog and report; a failure is told to the user and never counts as written.
    SaveResult WriteTextReport(const QString &title);

    // The main window is closing: port, graph window, and the offer to save.
    void shutdown();

    // The log was cleared: the journal follows it.
    void startJournalAfresh();
    Journal *journal() const { return m_journal.get(); }

    // What the commands of the menu (src/app/*commands) reach the program by.
    Prompts &prompts() { return m_prompts; }
    // Closes the port and stops waiting for a vanished meter; the bar shows not connected.
    void disconnectPort();
    // Page numbers and charts after a page change: the panel's, then the graph's.
    void refreshPageLabelsAndCharts(bool graphAlways = false);
    // What the printed graph shows beside the plot; none while there is no graph window.
    std::optional<GraphCaptions> graphCaptions() const;

    SharedState &state() { return m_state; }
    Settings &settings() { return m_options.settings ? *m_options.settings : m_noSettings; }
    Recorder &recorder() { return m_recorder; }
    MeterLink &link() { return m_link; }
    MainForm *mainForm() const { return m_main; }
    ConnectForm *connectForm() const { return m_connect; }
    ShowForm *showForm() const { return m_show; }
    DataForm *dataForm() const { return m_data; }
    GraphForm *graphForm() const { return m_graph; }
    TableCommands *tableCommands() const { return m_commands; }
    // The further commands' menu; filled in start().
    CommandMenu *commandMenu() const { return m_commandMenu; }
    // The run view's commands; told of every reading logged and of the log cleared or replaced.
    RunViewCommands *runView() const { return m_runView; }
    bool graphShown() const;

private:
    void offerLeftOverReadings();
    void showJournalProblem(const QString &text);
    QString byIdRoot() const;
    SaveResult writeReport(const QString &title, std::span<const DataRecord> records);
    void openStartupPort();
    // The one connect sequence of the start-up and the connect button.
    bool connectPort(const QString &name);
    void showOnline();
    void showOffline();
    // What the line threw away since the connect, on the bar's tooltip and stderr.
    void showLinkNotice();
    void acceptFrameAt(const MeterFrame &frame, const QDateTime &arrival);
    void clearFullLog();
    void passFullScaleToGraph(const QString &text);
    void passFullScaleToPanel(const QString &text);

    Prompts &m_prompts;
    const Clock &m_clock;
    Options m_options;
    Settings m_noSettings;
    SharedState m_state;
    Recorder m_recorder; // before the link: frames of a closing link may still be recorded
    MeterLink m_link;
    MainForm *m_main = nullptr; // owns the panels
    ConnectForm *m_connect = nullptr;
    ShowForm *m_show = nullptr;
    DataForm *m_data = nullptr;
    QPointer<GraphForm> m_graph;
    TableCommands *m_commands = nullptr;
    CommandMenu *m_commandMenu = nullptr;
    RunViewCommands *m_runView = nullptr;
    std::unique_ptr<Journal> m_journal;
    QDateTime m_connectedAt;
    QString m_linkNotice;
    qint64 m_noticeLoggedMs = 0; // steady time of the last notice on stderr
    bool m_noPausesLogged = false;
};
