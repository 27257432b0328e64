/*
 * Connects the run's AlarmMonitor to the window. The constructor loads the remembered limits into
 * the monitor, adds the alarm strip to the live panel and adds the limits entry to the command
 * menu. Each rise or fall the monitor reports refreshes the strip, plays the tone on a rise when
 * sound is on, and is passed to the notifier. Problems reported by the notifier or the sound are
 * collected; they appear as a note on the strip and as the notice in the limits dialog.
 */
#include "alarmcommands.h"

#include "commandmenu.h"
#include "core/alarmmonitor.h"
#include "core/clock.h"
#include "core/runlog.h"
#include "core/settings.h"
#include "ui/panel/alarmdialog.h"
#include "ui/panel/alarmstrip.h"

#include <QAction>
#include <QTimer>

#include <cstdio>

namespace {

// Late enough to stay out of the start-up's first frame.
constexpr int kProbeAfterStartMs = 2000;

} // namespace

AlarmCommands::AlarmCommands(RunLog &run, Settings &settings, const Clock &clock, CommandMenu &menu,
                             QWidget *livePanel, QWidget *dialogParent, QObject *parent)
    : QObject(parent), m_run(run), m_settings(settings), m_clock(clock),
      m_dialogParent(dialogParent)
{
    m_strip = new AlarmStrip(livePanel);
    AlarmMonitor &monitor = run.alarms();
    monitor.setSettings(settings.alarms(), clock.now());
    connect(&monitor, &AlarmMonitor::alarmChanged, this, &AlarmCommands::alarmChanged);
    connect(&m_notifier, &DesktopNotifier::unavailable, this, &AlarmCommands::tellProblem);
    connect(&m_sound, &AlarmSound::unavailable, this, &AlarmCommands::tellProblem);
    // The notifier is probed at start only if alarms are already armed; apply probes it again
    // whenever the new limits turn any alarm on.
    if (monitor.armed())
        QTimer::singleShot(kProbeAfterStartMs, &m_notifier, &DesktopNotifier::probe);

    askLimits = [this](const AlarmSettings &current,
                       const QString &notice) -> std::optional<AlarmSettings> {
        AlarmDialog dialog(current, TemperatureUnitOfSign(m_run.state().shownUnit), notice,
                           m_dialogParent);
        // A dialog that is not accepted yields nothing, so chooseLimits applies nothing.
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.settings();
    };
    menu.addSeparator();
    m_action = menu.add(QStringLiteral("Alarm limits\u2026"),
                        QKeySequence(QStringLiteral("Ctrl+Shift+L")));
    connect(m_action, &QAction::triggered, this, &AlarmCommands::chooseLimits);
}

void AlarmCommands::chooseLimits()
{
    AlarmSettings current = m_run.alarms().settings();
    // Limits taken in the first unit shown are shown in it.
    if (!current.unit) current.unit = m_run.alarms().limitUnit();
    if (const std::optional<AlarmSettings> chosen =
            askLimits(current, m_problems.join(QStringLiteral("; "))))
        apply(*chosen);
}

void AlarmCommands::apply(const AlarmSettings &settings)
{
    // The monitor takes the limits first, then they are stored and synced, so limits in force are
    // also limits remembered.
    m_run.alarms().setSettings(settings, m_clock.now());
    m_settings.setAlarms(settings);
    m_settings.sync();
    if (settings.anyOn()) m_notifier.probe();
}

void AlarmCommands::alarmChanged(const AlarmEvent &event)
{
    if (m_strip) m_strip->showStanding(m_run.alarms().standing());
    if (event.rises && m_run.alarms().settings().sound) m_sound.play();
    m_notifier.notify(event);
}

void AlarmCommands::tellProblem(const QString &reason)
{
    // Each is said once: its source tells it only the first time.
    std::fprintf(stderr, "vantrel: %s\n", qPrintable(reason));
    std::fflush(stderr);
    m_problems.append(reason);
    // The note holds every problem so far, joined with "; ", the same text chooseLimits passes to
    // the dialog.
    if (m_strip) m_strip->setNote(m_problems.join(QStringLiteral("; ")));
}
