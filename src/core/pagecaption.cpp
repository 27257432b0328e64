/*
 * Builds a caption for the page the charts show. Types and units are gathered in first-seen order,
 * then a time span runs from the first to the last reading that has an arrival time, or comes from
 * the stored time texts when none has one.
 */
#include "pagecaption.h"

#include "texts.h"

#include <QStringList>

namespace {

QString TimeSpan(const DataRecord &first, const DataRecord &last, const QLocale &locale)
{
    if (first.Arrival.isValid() && last.Arrival.isValid()) {
        const QString from = DateTimeText(first.Arrival, locale);
        // One instant gives one time; a span within one day gives only the time at its end.
        if (first.Arrival == last.Arrival) return from;
        if (first.Arrival.date() == last.Arrival.date())
            return from + QStringLiteral(" \u2013 ") + LongTimeText(last.Arrival.time(), locale);
        return from + QStringLiteral(" \u2013 ") + DateTimeText(last.Arrival, locale);
    }
    // Times kept only as the texts an older file gave.
    const auto text = [](const DataRecord &r) { return QString(r.TimeText).replace(u'\\', u' '); };
    // This is reached when either end lacks a valid arrival.
    if (first.TimeText.isEmpty() && last.TimeText.isEmpty()) return QStringLiteral("no times");
    return text(first) + QStringLiteral(" \u2013 ") + text(last);
}

} // namespace

QString PageCaption(const SharedState &state, const QLocale &locale)
{
    const std::int32_t from = std::max(state.PageStart, 1);
    // For example, PageStart 1, PagePoints 100 and 40 readings give readings 1..40; a start past
    // DataCount leaves to below from.
    const std::int32_t to = std::min(state.PageStart + state.PagePoints - 1, state.DataCount);
    if (state.PagePoints < 1 || to < from) return QStringLiteral("no readings");
    QStringList types;
    QStringList units;
    for (std::int32_t n = from; n <= to; ++n) {
        const DataRecord &r = state.record(n);
        if (!r.FuncText.isEmpty() && !types.contains(r.FuncText)) types << r.FuncText;
        if (r.UnitText != kInitialUnitText && !r.UnitText.isEmpty() && !units.contains(r.UnitText))
            units << r.UnitText;
    }
    // Readings that arrived without a time stand between those that have one.
    std::int32_t first = from;
    std::int32_t last = to;
    // With arrivals only at readings 2 and 4 of 1..5, first becomes 2 and last becomes 4; if first
    // stops on a reading without one, no reading has one and the whole range is used.
    while (first < to && !state.record(first).Arrival.isValid())
        ++first;
    while (last > first && !state.record(last).Arrival.isValid())
        --last;
    if (!state.record(first).Arrival.isValid()) {
        first = from;
        last = to;
    }
    const QString separator = QStringLiteral(" \u00b7 ");
    return (types.isEmpty() ? QStringLiteral("no type") : types.join(QStringLiteral(", "))) +
           separator +
           (units.isEmpty() ? QStringLiteral("no unit") : units.join(QStringLiteral(", "))) +
           separator + TimeSpan(state.record(first), state.record(last), locale);
}
