/*
 * Turns each alarm rise or fall from the monitor into a logged line and an optional user command,
 * and reports the configured limits once as a single line.
 */
#include "headlessalarms.h"

#include "core/alarmtexts.h"
#include "core/texts.h"

HeadlessAlarms::HeadlessAlarms(AlarmMonitor &monitor, const AlarmSettings &settings,
                               const QStringList &command, std::function<void(const QString &)> say,
                               QObject *parent)
    : QObject(parent), m_say(std::move(say))
{
    // With an empty command no AlarmCommand exists, so the handler below only logs.
    if (!command.isEmpty()) m_command = std::make_unique<AlarmCommand>(command, m_say);
    // Connected before setSettings, so any change the monitor reports while taking the settings is
    // already logged and run.
    connect(&monitor, &AlarmMonitor::alarmChanged, this, [this](const AlarmEvent &event) {
        m_say(AlarmLogLine(event));
        if (m_command) m_command->run(event);
    });
    monitor.setSettings(settings, QDateTime::currentDateTime());
    m_say(AlarmLimitsLine(settings));
}

QString AlarmLimitsLine(const AlarmSettings &settings)
{
    // The C locale keeps the decimal point a dot whatever the system locale.
    const QLocale c = QLocale::c();
    QStringList readings;
    for (const AlarmReading reading : {AlarmReading::Main, AlarmReading::Second}) {
        const ReadingLimits &limits = settings.limits(reading);
        QStringList parts;
        if (limits.high.on)
            parts.append(QStringLiteral("above ") + ShortestDecimal(limits.high.value, c));
        if (limits.low.on)
            parts.append(QStringLiteral("below ") + ShortestDecimal(limits.low.value, c));
        // A reading with neither limit on is left out; main high 850 and low 20 gives "main above
        // 850, below 20".
        if (!parts.isEmpty())
            readings.append((reading == AlarmReading::Main ? QStringLiteral("main ")
                                                           : QStringLiteral("second ")) +
                            parts.join(QStringLiteral(", ")));
    }
    // Without a set unit, the line says the limits are in whichever unit is shown first.
    const QString unit = settings.unit ? QStringLiteral("in ") + TemperatureUnitSign(*settings.unit)
                                       : QStringLiteral("in the first unit shown");
    return QStringLiteral("alarm limits: %1; %2; delay %3 s; hysteresis %4; OL on a reading with "
                          "a limit is an alarm")
        .arg(readings.join(QStringLiteral("; ")), unit, ShortestDecimal(settings.delaySeconds, c),
             ShortestDecimal(settings.hysteresis, c));
}
