/*
 * Builds the run view's strings from a series, its marks and summaries, and the model. Trace names
 * come from the input-function bits and captions from the type and unit bits. Places and spans use
 * the clock and duration texts of runticks.h. Numbers go through the locale given. A
 * reading-number axis rounds x to whole readings, and a time axis shifts by the series' UTC
 * offset.
 */
#include "runviewtexts.h"

#include "runticks.h"
#include "runviewmodel.h"
#include "texts.h"

#include <cmath>

namespace {

const QString kDash = QStringLiteral("\u2013");

// Walks every function bit from 0 up to T1minusT2_T2. Empty names and repeats are skipped, so two
// functions naming the same input give one entry.
QStringList NamesOf(RunTrace trace, std::uint8_t functions)
{
    QStringList names;
    for (int f = 0; f <= int(InputFunction::T1minusT2_T2); ++f) {
        if (!(functions & (1u << f))) continue;
        const QString name = trace == RunTrace::Main ? MainInputName(InputFunction(f))
                                                     : SecondInputName(InputFunction(f));
        if (!name.isEmpty() && !names.contains(name)) names.append(name);
    }
    return names;
}

} // namespace

QString TraceName(RunTrace trace, const RunMarks &marks)
{
    QStringList names = NamesOf(trace, marks.functions);
    // A single input names no second input (its second display shows only in a statistics
    // mode).
    if (marks.functions & kUnknownFunctionBit || names.isEmpty())
        names.append(trace == RunTrace::Main ? QStringLiteral("main") : QStringLiteral("second"));
    return names.join(QStringLiteral(", "));
}

QString TypeCaption(const RunMarks &marks)
{
    QStringList types;
    // Type codes 1 to 7 only; bit 0 is not read.
    for (int code = 1; code <= 7; ++code)
        if (marks.types & (1u << code)) types.append(TypeTextForCode(code));
    return types.join(QStringLiteral(", "));
}

QString UnitCaption(const RunMarks &marks)
{
    QStringList units;
    // Unit codes 1 to 3 only; bit 0 is not read.
    for (int code = 1; code <= 3; ++code)
        if (marks.units & (1u << code)) units.append(*UnitSignForCode(code));
    return units.join(QStringLiteral(", "));
}

QString LegendText(RunTrace trace, const RunMarks &marks, const RunSummary &summary,
                   const QLocale &locale)
{
    const QString name = TraceName(trace, marks);
    if (summary.overloads == 0) return name;
    return QStringLiteral("%1 (%2 OL left out)").arg(name, locale.toString(summary.overloads));
}

QString AxisCaption(RunAxis axis)
{
    return axis == RunAxis::Time ? QStringLiteral("time")
                                 : QStringLiteral("reading number (the run holds no times)");
}

QString PlaceText(const RunSeries &series, double x, const QLocale &locale)
{
    // The place is rounded to the nearest reading: 12.6 shows as "reading 13".
    if (series.axis() == RunAxis::ReadingNumber)
        return QStringLiteral("reading %1").arg(locale.toString(qint64(std::llround(x))));
    return ClockText(x, series.utcOffsetSeconds(), true, locale);
}

QString SpanText(const RunSeries &series, double from, double to, const QLocale &locale)
{
    if (series.axis() == RunAxis::ReadingNumber)
        return QStringLiteral("readings %1 %2 %3")
            .arg(locale.toString(qint64(std::llround(from))), kDash,
                 locale.toString(qint64(std::llround(to))));
    const QString start = ClockText(from, series.utcOffsetSeconds(), true, locale);
    // Both ends are moved to the local clock and cut into whole days since the epoch. With an
    // offset of 3600 s, 23:30 UTC falls on the next local day. When both ends share a day, the end
    // is shown without its date.
    const bool sameDay = std::floor((from + series.utcOffsetSeconds() * 1000.0) / 86400000.0) ==
                         std::floor((to + series.utcOffsetSeconds() * 1000.0) / 86400000.0);
    const QString end = ClockText(to, series.utcOffsetSeconds(), !sameDay, locale);
    return QStringLiteral("%1 %2 %3 (%4)").arg(start, kDash, end, DurationText(to - from, locale));
}

QStringList StatisticsHeadings()
{
    return {QStringLiteral("count"), QStringLiteral("minimum"),   QStringLiteral("maximum"),
            QStringLiteral("mean"),  QStringLiteral("std. dev."), QStringLiteral("span")};
}

QStringList StatisticsCells(const RunSeries &series, const RunSummary &s, const QLocale &locale)
{
    // Six cells even when empty, so the columns still match the headings.
    if (s.count == 0) return {locale.toString(0), kDash, kDash, kDash, kDash, kDash};
    // first and last are indices into the series; x gives their places.
    const double from = double(series.x(s.first));
    const double to = double(series.x(s.last));
    const QString span =
        series.axis() == RunAxis::Time
            ? DurationText(to - from, locale)
            : QStringLiteral("%1 readings").arg(locale.toString(qint64(to - from + 1)));
    return {locale.toString(s.count),
            ValueText(s.min, locale),
            ValueText(s.max, locale),
            FineValueText(s.mean, locale),
            s.count < 2 ? kDash : FineValueText(s.standardDeviation(), locale),
            span};
}

QString ValueText(double value, const QLocale &locale)
{
    return FormatTenths(value, locale);
}

QString FineValueText(double value, const QLocale &locale)
{
    // No "-0.00" for a tiny negative mean.
    return locale.toString(std::abs(value) < 0.005 ? 0.0 : value, 'f', 2);
}

QString RunTitle(const RunViewModel &model)
{
    return model.showsOpened() ? QStringLiteral("Run view: %1").arg(model.openedName())
                               : QStringLiteral("Run view: the log");
}

QString RunSubtitle(const RunViewModel &model, const QLocale &locale)
{
    const RunSeries &series = model.series();
    // Only readings inside the stretch shown count, not the range's edges.
    const qint64 from = series.lowerBound(model.range().x0);
    const qint64 to = series.upperBound(model.range().x1);
    if (from >= to) return QStringLiteral("no readings");
    QStringList parts;
    const QString type = TypeCaption(model.shownMarks());
    const QString unit = UnitCaption(model.shownMarks());
    if (!type.isEmpty()) parts.append(type);
    if (!unit.isEmpty()) parts.append(unit);
    // The span runs from the first to the last reading shown (to - 1 is the last index).
    parts.append(SpanText(series, double(series.x(from)), double(series.x(to - 1)), locale));
    parts.append(to - from == 1 ? QStringLiteral("1 reading")
                                : QStringLiteral("%1 readings").arg(locale.toString(to - from)));
    return parts.join(QStringLiteral(" \u00b7 "));
}

QString StatisticsCaption(const RunViewModel &model, const QLocale &locale)
{
    const RunViewModel::Statistics &s = model.statistics();
    if (!s.selected) return QStringLiteral("Statistics of the stretch shown");
    // The span is the selection's own bounds, not the places of the readings within it.
    return QStringLiteral("Statistics of the selection, %1")
        .arg(SpanText(model.series(), s.from, s.to, locale));
}
