// The alarms with a window: the limits dialog in the command menu, the live panel's alarm line,
// the tone on a rise and the desktop notification, each rise and fall told by the run's
// AlarmMonitor.
#pragma once

#include "alarmsound.h"
#include "core/alarmrules.h"
#include "desktopnotifier.h"
#include "ui/panel/alarmstrip.h"

#include <functional>
#include <optional>
#include <QObject>
#include <QPointer>
#include <QStringList>

class Clock;
class CommandMenu;
class QAction;
class QWidget;
class RunLog;
class Settings;

class AlarmCommands : public QObject
{
    Q_OBJECT
public:
    // Takes the remembered limits onto the run's alarms, adds the entry to the command menu and
    // the alarm line to the live panel; the dialog opens over `dialogParent`.
    AlarmCommands(RunLog &run, Settings &settings, const Clock &clock, CommandMenu &menu,
                  QWidget *livePanel, QWidget *dialogParent, QObject *parent = nullptr);

    // The menu entry: asks for the limits and applies them.
    void chooseLimits();
    // In force from the next reading and remembered; an alarm whose limit changed falls.
    void apply(const AlarmSettings &settings);
    // Asks for the limits (the dialog; tests put their own answer here). The notice says what
    // keeps alarms from being told in full.
    std::function<std::optional<AlarmSettings>(const AlarmSettings &current, const QString &notice)>
        askLimits;

    QAction *limitsAction() const { return m_action; }
    AlarmStrip *strip() const { return m_strip; }
    DesktopNotifier &notifier() { return m_notifier; }
    AlarmSound &sound() { return m_sound; }

private:
    void alarmChanged(const AlarmEvent &event);
    void tellProblem(const QString &reason);

    RunLog &m_run;
    Settings &m_settings;
    const Clock &m_clock;
    QPointer<QWidget> m_dialogParent;
    QAction *m_action = nullptr;
    QPointer<AlarmStrip> m_strip; // the panel's, which may go first at the end
    DesktopNotifier m_notifier;
    AlarmSound m_sound;
    QStringList m_problems;
};
