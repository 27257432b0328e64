// The data table's tool bar commands (new, save, to_xls, print) and the graph window's print
// command, with what each needs handed in, so they run without the whole program.
#pragma once

#include "print/graphreport.h"
#include "print/printcanvas.h"
#include "print/reportprogress.h"

#include <functional>
#include <memory>
#include <optional>
#include <QObject>
#include <QString>

class Clock;
class Prompts;
class RunLog;
struct SharedState;

class TableCommands : public QObject
{
    Q_OBJECT
public:
    // What the commands do to the windows; the owner wires them to its windows.
    struct Hooks
    {
        std::function<void()> resetTable;
        std::function<void()> redrawStripChart;
        std::function<std::optional<GraphCaptions>()> graphCaptions; // none: window gone
    };
    using CanvasFactory = std::function<std::unique_ptr<PrintCanvas>(const QString &jobTitle)>;
    using ProgressFactory = std::function<std::unique_ptr<ReportProgress>()>;

    // A data report of more pages than this shows its progress and can be cancelled.
    static constexpr int kProgressPages = 3;

    TableCommands(RunLog &run, Prompts &prompts, const Clock &clock, Hooks hooks,
                  QObject *parent = nullptr);

    // Where the reports go (default: the system's default printer) and how progress is shown
    // (default: a progress dialog).
    void setCanvasFactory(CanvasFactory factory) { m_canvasFactory = std::move(factory); }
    void setProgressFactory(ProgressFactory factory) { m_progressFactory = std::move(factory); }

    // A tool bar click, by the button's key; unknown keys do nothing.
    void runToolbarCommand(const QString &key);
    void clearLog();
    void saveLog();
    void exportCsv();
    void printLog();
    // The graph window's Print button.
    void printGraph();

private:
    RunLog &m_run;
    SharedState &m_state;
    Prompts &m_prompts;
    const Clock &m_clock;
    Hooks m_hooks;
    CanvasFactory m_canvasFactory;
    ProgressFactory m_progressFactory;
};
