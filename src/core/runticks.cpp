/*
 * Produces the tick positions and labels for the run view's axes, and duration and clock texts.
 * Each tick function sets a least step of span × spacing / pixels, so ticks fall about `spacing`
 * pixels apart, rounds it up to a readable step, and lists its multiples through Multiples with at
 * most kMostTicks labels. Time ticks take their multiples of the wall-clock time: positions are
 * shifted by the UTC offset, labelled, then shifted back.
 */
#include "runticks.h"

#include "texts.h"

#include <cmath>
#include <QDateTime>

namespace {

constexpr int kMostTicks = 500;
constexpr qint64 kSecond = 1000;
constexpr qint64 kMinute = 60 * kSecond;
constexpr qint64 kHour = 60 * kMinute;
constexpr qint64 kDay = 24 * kHour;

// Steps that land on whole units of the clock.
constexpr qint64 kTimeSteps[] = {
    kSecond,  2 * kSecond, 5 * kSecond, 10 * kSecond, 15 * kSecond, 30 * kSecond,
    kMinute,  2 * kMinute, 5 * kMinute, 10 * kMinute, 15 * kMinute, 30 * kMinute,
    kHour,    2 * kHour,   3 * kHour,   6 * kHour,    12 * kHour,   kDay,
    2 * kDay, 7 * kDay,    14 * kDay,   28 * kDay,
};

int DecimalsFor(double step)
{
    // Example: step 0.05 gives ceil(1.30) = 2 decimals. The 1e-9 keeps an exact power such as 0.1
    // at one decimal when log10 rounds slightly high.
    return step >= 1 ? 0 : int(std::ceil(-std::log10(step) - 1e-9));
}

// Multiples of `step` from `from` to `to`, labelled.
template <typename Label>
QList<RunTick> Multiples(double from, double to, double step, const Label &label)
{
    QList<RunTick> ticks;
    if (!(step > 0) || !(to >= from)) return ticks;
    const double first = std::ceil(from / step - 1e-9);
    for (int k = 0; k < kMostTicks; ++k) {
        const double at = (first + k) * step;
        if (at > to + step * 1e-9) break;
        ticks.append({at, label(at)});
    }
    return ticks;
}

QDateTime Wall(double ms, int utcOffsetSeconds)
{
    // The offset is added and the result read as UTC, so the date and time fields give the local
    // wall clock.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(ms)) + utcOffsetSeconds * kSecond,
                                          Qt::UTC);
}

} // namespace

double NiceStep(double least)
{
    if (!(least > 0)) return 1;
    // Power is the largest power of ten not above least. Example: 37 gives 50, and 0.003 gives
    // 0.005.
    const double power = std::pow(10.0, std::floor(std::log10(least)));
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= least * (1 - 1e-9)) return m * power;
    return 10 * power;
}

QList<RunTick> ValueTicks(double from, double to, double pixels, double spacing,
                          const QLocale &locale)
{
    if (!(pixels > 0) || !(to > from)) return {};
    // Example: values 0..10 over 400 pixels with spacing 80 give least 2, step 2, ticks 0, 2, ...,
    // 10 and no decimals.
    const double step = NiceStep((to - from) * spacing / pixels);
    const int decimals = DecimalsFor(step);
    return Multiples(from, to, step, [&](double at) {
        // No "-0" where rounding meets zero.
        if (std::abs(at) < step * 1e-6) at = 0;
        return locale.toString(at, 'f', decimals);
    });
}

QList<RunTick> NumberTicks(double from, double to, double pixels, double spacing,
                           const QLocale &locale)
{
    if (!(pixels > 0) || !(to > from)) return {};
    // Reading numbers are never stepped by less than 1.
    const double step = std::max(1.0, NiceStep((to - from) * spacing / pixels));
    return Multiples(from, to, step,
                     [&](double at) { return locale.toString(qint64(std::llround(at))); });
}

QList<RunTick> TimeTicks(double from, double to, double pixels, double spacing,
                         int utcOffsetSeconds, const QLocale &locale)
{
    if (!(pixels > 0) || !(to > from)) return {};
    const double least = (to - from) * spacing / pixels;
    double step = 0;
    // Example: an hour over 600 pixels with spacing 100 gives least 10 min, so the step is 10
    // minutes. Past 28 days the step is a nice number of days, so 40 days becomes 50.
    for (const qint64 s : kTimeSteps) {
        if (double(s) >= least) {
            step = double(s);
            break;
        }
    }
    if (step == 0) step = NiceStep(least / double(kDay)) * double(kDay);
    // Whole units of the local clock: the multiples are taken of the wall-clock time.
    const double offset = double(utcOffsetSeconds) * kSecond;
    QList<RunTick> ticks = Multiples(from + offset, to + offset, step, [&](double wall) {
        const QDateTime when = Wall(wall - offset, utcOffsetSeconds);
        // A tick on a whole day of wall time shows the date instead of the time.
        const bool midnight = std::fmod(wall, double(kDay)) == 0;
        if (step >= double(kDay) || midnight) return ShortDateText(when.date(), locale);
        return when.time().toString(step < double(kMinute) ? QStringLiteral("HH:mm:ss")
                                                           : QStringLiteral("HH:mm"));
    });
    // The positions go back to the axis's UTC milliseconds.
    for (RunTick &tick : ticks)
        tick.at -= offset;
    return ticks;
}

QString DurationText(double ms, const QLocale &locale)
{
    // Negative and NaN durations count as 0.
    if (!(ms >= 0)) ms = 0;
    const qint64 whole = qint64(std::llround(ms));
    // Under 10 s two decimals, as in "5.00 s"; 75300 ms gives "1 min 15 s" and 3723000 ms gives "1
    // h 02 min".
    if (whole < kMinute) return locale.toString(ms / 1000.0, 'f', ms < 10 * kSecond ? 2 : 1) + " s";
    const qint64 seconds = whole / kSecond;
    const auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    if (whole < kHour)
        return QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(two(seconds % 60));
    const qint64 minutes = seconds / 60;
    if (whole < kDay) return QStringLiteral("%1 h %2 min").arg(minutes / 60).arg(two(minutes % 60));
    const qint64 hours = minutes / 60;
    return QStringLiteral("%1 d %2 h").arg(hours / 24).arg(hours % 24);
}

QString ClockText(double ms, int utcOffsetSeconds, bool withDate, const QLocale &locale)
{
    const QDateTime when = Wall(ms, utcOffsetSeconds);
    const QString time = when.time().toString(QStringLiteral("HH:mm:ss.zzz"));
    return withDate ? ShortDateText(when.date(), locale) + u' ' + time : time;
}
