// The words of an alarm: the panel's line, the desktop notification, the headless recorder's
// line on stderr and the alarm command's environment.
#pragma once

#include "alarmrules.h"

#include <QList>
#include <QLocale>
#include <QPair>
#include <QString>

// "T1 above 850 ℃", "T2 below -5.5 ℉", "T1 open thermocouple": what stands, in the user's
// numbers.
QString AlarmWhat(const AlarmEvent &event, const QLocale &locale = QLocale());

// The live panel's line: every standing alarm with the time its reading went beyond the limit.
QString StandingAlarmsText(const QList<AlarmEvent> &standing, const QLocale &locale = QLocale());

// The desktop notification of a rise or a fall.
QString AlarmSummary(const AlarmEvent &event, const QLocale &locale = QLocale());
QString AlarmBody(const AlarmEvent &event, const QLocale &locale = QLocale());

// One line for a log: dots and ISO 8601 times whatever the locale, for scripts to read.
// "alarm rises at 2026-12-13T14:03:12.345+01:00: T1 high limit 850 ℃; main reading 851.2 ℃;
// beyond it since 2026-12-13T14:03:10.120+01:00"
QString AlarmLogLine(const AlarmEvent &event);
// The same without its time, which the line of a recording or report holds apart:
// "alarm rises: T1 high limit 850 ℃; main reading 851.2 ℃; beyond it since ...".
QString AlarmEventText(const AlarmEvent &event);

// The facts as environment variables (VANTREL_ALARM, VANTREL_ALARM_READING, ...) for a command
// the user gives.
QList<QPair<QString, QString>> AlarmEnvironment(const AlarmEvent &event);
