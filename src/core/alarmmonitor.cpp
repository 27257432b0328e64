#include "alarmmonitor.h"

#include "sharedstate.h"

AlarmMonitor::AlarmMonitor(QObject *parent) : QObject(parent) {}

void AlarmMonitor::setSettings(const AlarmSettings &settings, const QDateTime &now)
{
    m_rules.setSettings(settings, now, m_events);
    tell();
    Q_EMIT settingsChanged();
}

void AlarmMonitor::take(const DataRecord &record)
{
    if (!armed()) return;
    m_rules.take(AlarmInputOf(record), m_events);
    if (!m_events.isEmpty()) tell();
}

void AlarmMonitor::tell()
{
    // Taken out first: a receiver may set new limits, which adds events of its own.
    const QList<AlarmEvent> events = std::exchange(m_events, {});
    for (const AlarmEvent &event : events)
        Q_EMIT alarmChanged(event);
}
