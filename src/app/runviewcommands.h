// The run view's commands: its entry on the command menu, the window made on first use and
// put back where it was left, a run opened for viewing (read on a thread of its own, so the
// window thread keeps taking readings), its pictures and its print. The application tells it
// when readings were logged and when the log was cleared or replaced.
#pragma once

#include "print/printcanvas.h"

#include <atomic>
#include <functional>
#include <memory>
#include <QObject>
#include <QPointer>

class CommandMenu;
class MainForm;
class Prompts;
class QThread;
class RunViewWindow;
class Settings;
struct SharedState;
struct RunFileResult;

class RunViewCommands : public QObject
{
    Q_OBJECT
public:
    // Shows the log in `state`; its entry joins the menu; the window goes with `mainWindow`.
    RunViewCommands(const SharedState &state, Prompts &prompts, Settings &settings,
                    CommandMenu &menu, MainForm *mainWindow, QObject *parent = nullptr);
    ~RunViewCommands() override;

    // After each reading is logged: cheap, and nothing at all before the window is first made.
    void readingsAppended();
    // The log was cleared or replaced.
    void logReset();

    // Makes the window the first time, else brings it to the front.
    void openWindow();
    RunViewWindow *window() const;

    // Asks for a saved run and shows it beside the log, read on a thread; a run being read is
    // given up for the new one.
    void openRun();
    // Reads this file for the view; isReading() until it is shown or refused.
    void showFile(const QString &fileName);
    bool isReading() const { return m_reader != nullptr; }

    enum class Picture
    {
        Png,
        Svg,
    };
    void savePicture(Picture picture);
    void print();

    using CanvasFactory = std::function<std::unique_ptr<PrintCanvas>()>;
    // Where the print goes (default: the system's default printer).
    void setCanvasFactory(CanvasFactory factory) { m_canvasFactory = std::move(factory); }

private:
    void closeWindow();
    void stopReading();
    void fileRead(const QString &fileName, const std::shared_ptr<RunFileResult> &result);

    const SharedState &m_state;
    Prompts &m_prompts;
    Settings &m_settings;
    CommandMenu &m_menu;
    QPointer<MainForm> m_mainWindow;
    QPointer<RunViewWindow> m_window;
    QThread *m_reader = nullptr;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    CanvasFactory m_canvasFactory;
};
