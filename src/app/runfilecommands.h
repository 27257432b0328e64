// The commands that deal in files of a run beyond the tool bar's: "Open..." reads a saved run
// back into the log, and the graph is saved as a PNG or SVG picture or its printed sheet as a
// PDF.
#pragma once

#include "core/runlog.h"
#include "print/graphreport.h"
#include "promptedsave.h"

#include <functional>
#include <optional>
#include <QObject>
#include <QString>

class CommandMenu;
class GraphForm;
class Prompts;

class RunFileCommands : public QObject
{
    Q_OBJECT
public:
    // What the commands ask of the link and the windows; the owner wires them.
    struct Hooks
    {
        std::function<bool()> linkBusy;      // the meter is connected, or awaited back
        std::function<void()> disconnect;    // ...no longer: its last frames are taken in first
        std::function<SaveResult()> saveLog; // the log as the text report, through the dialog
        // The log was replaced by the file's readings: every view shows it anew.
        std::function<void(const QString &fileName, const RunLog::Replaced &replaced)> showRun;
        // The graph window shown (opened first if need be), naming the page it shows.
        std::function<GraphForm *()> showGraph;
        std::function<std::optional<GraphCaptions>()> graphCaptions; // none: no graph window
    };

    // The entries join the menu; the commands live as long as `parent`.
    RunFileCommands(RunLog &run, Prompts &prompts, CommandMenu &menu, Hooks hooks,
                    QObject *parent = nullptr);

    // Asks for a file and opens it: a file that is no saved run is refused with the reason and
    // the log is left as it was. A connected meter is disconnected first, when the user
    // agrees, and a log that holds readings is offered for saving first.
    void openRun();

    enum class Picture
    {
        Png, // the plot as shown
        Svg, // the same as a drawing
        Pdf, // the printed graph sheet
    };
    // Asks for a name and saves the graph window's page; the window is opened if need be.
    void saveGraph(Picture picture);

private:
    bool mayReplaceLog();

    RunLog &m_run;
    Prompts &m_prompts;
    Hooks m_hooks;
};
