// The commands that deal in files of a run beyond the tool bar's: "Open..." reads a saved run
// back into the log, and the graph is saved as a PNG or SVG picture or its printed sheet as a
// PDF.
#pragma once

#include <QObject>
#include <QString>

class Application;
struct SavedRun;

class RunFileCommands : public QObject
{
    Q_OBJECT
public:
    // Lives as long as the application; its entries join the application's command menu.
    explicit RunFileCommands(Application &app);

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
    void showRun(const SavedRun &run);

    Application &m_app;
};
