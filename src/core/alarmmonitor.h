// The alarms of a run: the rules fed each logged reading, the rises and falls told by a signal
// to whoever shows, sounds, notifies or records them.
#pragma once

#include "alarmrules.h"

#include <QList>
#include <QObject>

class AlarmMonitor : public QObject
{
    Q_OBJECT
public:
    explicit AlarmMonitor(QObject *parent = nullptr);

    const AlarmSettings &settings() const { return m_rules.settings(); }
    // An alarm whose limit is switched off or changed falls at `now`.
    void setSettings(const AlarmSettings &settings, const QDateTime &now);
    bool armed() const { return m_rules.settings().anyOn(); }

    // One logged reading. Next to nothing while no limit is on.
    void take(const DataRecord &record);

    QList<AlarmEvent> standing() const { return m_rules.standing(); }
    std::optional<TemperatureUnit> limitUnit() const { return m_rules.limitUnit(); }

Q_SIGNALS:
    // A rise or a fall, in the order they happened.
    void alarmChanged(const AlarmEvent &event);
    void settingsChanged();

private:
    void tell();

    AlarmRules m_rules;
    QList<AlarmEvent> m_events;
};
