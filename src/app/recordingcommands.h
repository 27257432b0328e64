// The recording's commands in the command menu: record to a file, stop, the interval, and the
// spreadsheet-ready export of the log; the bar shows a recording while it runs.
#pragma once

#include <functional>
#include <optional>
#include <QList>
#include <QObject>
#include <QString>

class CommandMenu;
class Prompts;
class QAction;
class QMenu;
class RunLog;
class Settings;

class RecordingCommands : public QObject
{
    Q_OBJECT
public:
    // The intervals offered by name; a typed number of seconds is the other choice.
    static const QList<double> kIntervals; // seconds; 0 = every reading

    // `showRecording` shows the file recorded to (its path; empty: none). The entries join the
    // menu; the commands live as long as `parent`.
    RecordingCommands(RunLog &run, Prompts &prompts, Settings &settings, CommandMenu &menu,
                      std::function<void(const QString &)> showRecording,
                      QObject *parent = nullptr);

    void recordToFile();
    void stopRecording();
    void exportSpreadsheet();
    void chooseInterval(double seconds);
    // Asks for a number of seconds until one is in range or the asking is cancelled.
    void typeInterval();
    // Asks for the text of a number of seconds, offering `shown` (a dialog; tests put their own
    // answers here). None when cancelled.
    std::function<std::optional<QString>(const QString &shown)> askSecondsText;

    double interval() const { return m_interval; }
    QAction *recordAction() const { return m_record; }
    QAction *stopAction() const { return m_stop; }
    QAction *exportAction() const { return m_export; }
    QMenu *intervalMenu() const { return m_intervalMenu; }

private:
    void recordingFailed(const QString &reason);
    void showRecording(bool recording);
    void markInterval();

    RunLog &m_run;
    Prompts &m_prompts;
    Settings &m_settings;
    std::function<void(const QString &)> m_showRecording;
    double m_interval = 0;
    QAction *m_record = nullptr;
    QAction *m_stop = nullptr;
    QAction *m_export = nullptr;
    QMenu *m_intervalMenu = nullptr;
    QList<QAction *> m_intervalActions; // by kIntervals, then the typed one
};
