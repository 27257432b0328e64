// The headless recorder's alarms: a line on stderr when one rises or falls, and the user's
// alarm command run with its facts.
#pragma once

#include "core/alarmcommand.h"
#include "core/alarmmonitor.h"

#include <functional>
#include <memory>
#include <QObject>

class HeadlessAlarms : public QObject
{
    Q_OBJECT
public:
    // Sets the limits on the run's alarms and tells each rise and fall; `say` writes a line on
    // stderr. Says which limits are on.
    HeadlessAlarms(AlarmMonitor &monitor, const AlarmSettings &settings, const QStringList &command,
                   std::function<void(const QString &)> say, QObject *parent = nullptr);

private:
    std::function<void(const QString &)> m_say;
    std::unique_ptr<AlarmCommand> m_command;
};

// "alarm limits: main above 850, below 20; second above 840; in ℃ (the first unit shown);
// delay 2 s; hysteresis 1"
QString AlarmLimitsLine(const AlarmSettings &settings);
