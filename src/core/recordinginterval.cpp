/*
 * Checks and parses recording intervals. The parser tries the C-locale reading first, then the
 * given locale's with grouping refused, and keeps only a value that IsRecordingInterval accepts. A
 * refusal writes the range text into `error` when one is given.
 */
#include "recordinginterval.h"

#include "usertexts.h"

#include <cmath>

bool IsRecordingInterval(double seconds)
{
    // The negated comparison refuses NaN as well as negative values.
    if (!(seconds >= 0) || seconds > kMaxRecordingIntervalSeconds) return false;
    const double ms = seconds * 1000.0;
    // A tolerance of 1e-6 ms allows for binary rounding: 0.25 s (250 ms) passes, 0.0005 s (0.5 ms)
    // does not.
    return std::abs(ms - std::round(ms)) < 1e-6;
}

std::optional<double> ParseRecordingInterval(const QString &text, const QLocale &locale,
                                             QString *error)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    double seconds = trimmed.toDouble(&ok);
    if (!ok) {
        // The locale's decimal mark, but no grouping: "1,500" is no interval anywhere.
        QLocale strict = locale;
        strict.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
        seconds = strict.toDouble(trimmed, &ok);
    }
    if (ok && IsRecordingInterval(seconds)) return seconds;
    if (error) *error = UserText::RecordingIntervalRefused(RecordingIntervalRange(), trimmed);
    return std::nullopt;
}

QString RecordingIntervalRange()
{
    return UserText::RecordingIntervalRange(kMaxRecordingIntervalSeconds);
}
