// The recording interval as a person gives it, typed in the window or on the headless
// recorder's command line: one range for both, taken as given or refused with the range.
#pragma once

#include <optional>
#include <QLocale>
#include <QString>

// A day; 0 keeps every reading.
inline constexpr double kMaxRecordingIntervalSeconds = 86400;

// Whether a number of seconds is an interval the recorder keeps as it is: within the range and a
// whole number of milliseconds (the recorder's step).
bool IsRecordingInterval(double seconds);

// The seconds of a text with a decimal point or `locale`'s decimal mark (no grouping); none, with
// `error` saying the range, for anything else.
std::optional<double> ParseRecordingInterval(const QString &text, const QLocale &locale,
                                             QString *error = nullptr);

// "a number of seconds from 0 (every reading) to 86400, to the millisecond"
QString RecordingIntervalRange();
