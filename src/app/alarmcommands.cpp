#include "alarmcommands.h"

#include "application.h"
#include "commandmenu.h"
#include "core/alarmmonitor.h"
#include "ui/main/mainform.h"
#include "ui/panel/alarmdialog.h"
#include "ui/panel/alarmstrip.h"
#include "ui/panel/showform.h"

#include <QAction>
#include <QTimer>

#include <cstdio>

namespace {

// Late enough to stay out of the start-up's first frame.
constexpr int kProbeAfterStartMs = 2000;

} // namespace

AlarmCommands *AlarmCommands::install(Application &app)
{
    return new AlarmCommands(app);
}

AlarmCommands::AlarmCommands(Application &app) : QObject(&app), m_app(app)
{
    m_strip = new AlarmStrip(app.showForm());
    AlarmMonitor &monitor = app.alarms();
    monitor.setSettings(app.settings().alarms(), app.clock().now());
    connect(&monitor, &AlarmMonitor::alarmChanged, this, &AlarmCommands::alarmChanged);
    connect(&m_notifier, &DesktopNotifier::unavailable, this, &AlarmCommands::tellProblem);
    connect(&m_sound, &AlarmSound::unavailable, this, &AlarmCommands::tellProblem);
    if (monitor.armed())
        QTimer::singleShot(kProbeAfterStartMs, &m_notifier, &DesktopNotifier::probe);

    askLimits = [this](const AlarmSettings &current,
                       const QString &notice) -> std::optional<AlarmSettings> {
        AlarmDialog dialog(current, TemperatureUnitOfSign(m_app.state().shownUnit), notice,
                           m_app.mainForm());
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.settings();
    };
    CommandMenu &menu = *app.commandMenu();
    menu.addSeparator();
    m_action = menu.add(QStringLiteral("Alarm limits\u2026"),
                        QKeySequence(QStringLiteral("Ctrl+Shift+L")));
    connect(m_action, &QAction::triggered, this, &AlarmCommands::chooseLimits);
}

void AlarmCommands::chooseLimits()
{
    AlarmSettings current = m_app.alarms().settings();
    // Limits taken in the first unit shown are shown in it.
    if (!current.unit) current.unit = m_app.alarms().limitUnit();
    if (const std::optional<AlarmSettings> chosen =
            askLimits(current, m_problems.join(QStringLiteral("; "))))
        apply(*chosen);
}

void AlarmCommands::apply(const AlarmSettings &settings)
{
    m_app.alarms().setSettings(settings, m_app.clock().now());
    m_app.settings().setAlarms(settings);
    m_app.settings().sync();
    if (settings.anyOn()) m_notifier.probe();
}

void AlarmCommands::alarmChanged(const AlarmEvent &event)
{
    if (m_strip) m_strip->showStanding(m_app.alarms().standing());
    if (event.rises && m_app.alarms().settings().sound) m_sound.play();
    m_notifier.notify(event);
}

void AlarmCommands::tellProblem(const QString &reason)
{
    // Each is said once: its source tells it only the first time.
    std::fprintf(stderr, "vantrel: %s\n", qPrintable(reason));
    std::fflush(stderr);
    m_problems.append(reason);
    if (m_strip) m_strip->setNote(m_problems.join(QStringLiteral("; ")));
}
