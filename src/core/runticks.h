// Ticks of the run view's axes: values on steps of 1, 2 or 5 times a power of ten, reading
// numbers on whole such steps, times on whole seconds, minutes, hours or days of the local
// clock, each as far apart as their labels need.
#pragma once

#include <QList>
#include <QLocale>
#include <QString>

struct RunTick
{
    double at = 0;
    QString label;
    bool operator==(const RunTick &) const = default;
};

// The least step of 1, 2 or 5 times a power of ten that is at least `least` (> 0).
double NiceStep(double least);

// Ticks from `from` to `to` drawn over `pixels`, at least `spacing` pixels apart.
QList<RunTick> ValueTicks(double from, double to, double pixels, double spacing,
                          const QLocale &locale = QLocale());
QList<RunTick> NumberTicks(double from, double to, double pixels, double spacing,
                           const QLocale &locale = QLocale());
// `from` and `to` in ms since the epoch; labels "HH:mm:ss" below a minute's step, "HH:mm"
// below a day's, else the date; a tick at midnight shows the date.
QList<RunTick> TimeTicks(double from, double to, double pixels, double spacing,
                         int utcOffsetSeconds, const QLocale &locale = QLocale());

// A stretch of time for the user: "12.5 s", "16 min 05 s", "2 h 05 min", "3 d 4 h".
QString DurationText(double ms, const QLocale &locale = QLocale());
// A time on the local clock with milliseconds, "17:04:15.123", and the date before it
// when `withDate`.
QString ClockText(double ms, int utcOffsetSeconds, bool withDate,
                  const QLocale &locale = QLocale());
