// Alarm rises and falls made up for the tests of the files that keep them, as the run's owner
// keeps them: their words and their time.
#pragma once

#include "core/alarmtexts.h"
#include "core/runevent.h"

struct MadeAlarm
{
    bool rises = true;
    AlarmKind kind = AlarmKind::High;
    double limit = 60;
    std::optional<double> value = std::nullopt; // none: OL, or a limit switched off
    AlarmEvent::Cause cause = AlarmEvent::Cause::Reading;
    AlarmReading reading = AlarmReading::Main;
    QString input = QStringLiteral("T1");
    TemperatureUnit unit = TemperatureUnit::Celsius;
};

inline AlarmEvent AlarmEventOf(const MadeAlarm &made, const QDateTime &time, const QDateTime &since)
{
    AlarmEvent event;
    event.rises = made.rises;
    event.reading = made.reading;
    event.input = made.input;
    event.kind = made.kind;
    event.limit = made.limit;
    event.value = made.value;
    event.unit = made.unit;
    event.time = time;
    event.since = since;
    event.cause = made.cause;
    return event;
}

// The event after reading `after`, at `time`, beyond the limit since a second before.
inline RunEvent RunEventOf(const MadeAlarm &made, qint64 after, const QDateTime &time)
{
    return {after, time, AlarmEventText(AlarmEventOf(made, time, time.addSecs(-1))), true};
}
