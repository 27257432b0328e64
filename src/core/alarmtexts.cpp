/*
 * Turns an AlarmEvent into the texts its readers need: the panel's line of standing alarms, a
 * desktop notification's summary and body, a log line, and name/value pairs for a command's
 * environment. The panel and notification texts use the caller's locale for numbers and times.
 * AlarmFacts, AlarmLogLine, AlarmEventText and AlarmEnvironment always use QLocale::c() and the
 * recording's ISO times, so scripts see the same form on every machine. Small helpers in the
 * unnamed namespaces supply the shared pieces: a limit rounded to two decimals, a value or OL, the
 * unit sign, and the words for reading, kind and direction.
 */
#include "alarmtexts.h"

#include "spreadsheetcsv.h"
#include "texts.h"

#include <cmath>

namespace {

// A converted limit carries the conversion's long fractions: two decimals are plenty.
QString LimitNumber(double value, const QLocale &locale)
{
    // Rounding to hundredths before ShortestDecimal drops its trailing zeros: 849.9999999 gives
    // round(84999.99999) = 85000, then 850.
    return ShortestDecimal(std::round(value * 100) / 100, locale);
}

QString UnitSign(const AlarmEvent &event)
{
    // An event without a unit gives an empty sign, which WithUnit takes to mean the bare number.
    return event.unit ? TemperatureUnitSign(*event.unit) : QString();
}

QString WithUnit(const QString &number, const AlarmEvent &event)
{
    const QString sign = UnitSign(event);
    // No trailing space is left without a sign: 851.2 with ℃ gives "851.2 ℃", with no unit just
    // "851.2".
    return sign.isEmpty() ? number : number + QLatin1Char(' ') + sign;
}

QString ReadingName(AlarmReading reading)
{
    // Any reading other than Main is named "second".
    return reading == AlarmReading::Main ? QStringLiteral("main") : QStringLiteral("second");
}

QString KindName(AlarmKind kind)
{
    switch (kind) {
    case AlarmKind::High:
        return QStringLiteral("high");
    case AlarmKind::Low:
        return QStringLiteral("low");
    case AlarmKind::Open:
        break;
    }
    // Open breaks out of the switch to this return, so a kind outside the three named cases is
    // also called open.
    return QStringLiteral("open");
}

QString ValueText(const AlarmEvent &event, const QLocale &locale)
{
    // An event with no value shows OL, the display's overload text, and gets no unit.
    if (!event.value) return QStringLiteral("OL");
    return WithUnit(ShortestDecimal(*event.value, locale), event);
}

// As the recording writes its times.
QString IsoTime(const QDateTime &time)
{
    // timeField's bytes are taken as Latin-1.
    return QString::fromLatin1(SpreadsheetCsv::timeField(time));
}

} // namespace

QString AlarmWhat(const AlarmEvent &event, const QLocale &locale)
{
    // High and Low name the limit with its unit; Open has no limit, so its text names only the
    // input.
    switch (event.kind) {
    case AlarmKind::High:
        return QStringLiteral("%1 above %2")
            .arg(event.input, WithUnit(LimitNumber(event.limit, locale), event));
    case AlarmKind::Low:
        return QStringLiteral("%1 below %2")
            .arg(event.input, WithUnit(LimitNumber(event.limit, locale), event));
    case AlarmKind::Open:
        break;
    }
    return QStringLiteral("%1 open thermocouple").arg(event.input);
}

QString StandingAlarmsText(const QList<AlarmEvent> &standing, const QLocale &locale)
{
    QStringList parts;
    // Each standing alarm gives one "what since time" part, with only the time of day at which it
    // started.
    for (const AlarmEvent &event : standing)
        parts.append(QStringLiteral("%1 since %2")
                         .arg(AlarmWhat(event, locale), LongTimeText(event.since.time(), locale)));
    // An empty list gives an empty string rather than a bare "ALARM" prefix.
    if (parts.isEmpty()) return {};
    // Parts are joined by a middle dot with two spaces on each side.
    return QStringLiteral("ALARM  ") + parts.join(QStringLiteral("  \u00b7  "));
}

QString AlarmSummary(const AlarmEvent &event, const QLocale &locale)
{
    return (event.rises ? QStringLiteral("Alarm: ") : QStringLiteral("Alarm over: ")) +
           AlarmWhat(event, locale);
}

QString AlarmBody(const AlarmEvent &event, const QLocale &locale)
{
    const QString reading = event.reading == AlarmReading::Main ? QStringLiteral("Main reading")
                                                                : QStringLiteral("Second reading");
    const QString since = DateTimeText(event.since, locale);
    // A rise reports the reading that crossed and the full date and time since which the alarm
    // stood, whatever its cause.
    if (event.rises)
        return QStringLiteral("%1 %2, beyond the limit since %3.")
            .arg(reading, ValueText(event, locale), since);
    // A fall reports the time of day of the fall itself and why it ended: a changed limit, a
    // changed input, or, for Cause::Reading, the reading at that time.
    const QString at = LongTimeText(event.time.time(), locale);
    switch (event.cause) {
    case AlarmEvent::Cause::LimitChanged:
        return QStringLiteral("The limit was changed or switched off at %1; the alarm stood "
                              "since %2.")
            .arg(at, since);
    case AlarmEvent::Cause::InputChanged:
        return QStringLiteral("The display shows another input since %1; the alarm stood since "
                              "%2.")
            .arg(at, since);
    case AlarmEvent::Cause::Reading:
        break;
    }
    return QStringLiteral("%1 %2 at %3; the alarm stood since %4.")
        .arg(reading, ValueText(event, locale), at, since);
}

namespace {

QString RisesOrFalls(const AlarmEvent &event)
{
    return event.rises ? QStringLiteral("rises") : QStringLiteral("falls");
}

// "T1 high limit 850 ℃; main reading 851.2 ℃; beyond it since 2026-...": dots and ISO times.
QString AlarmFacts(const AlarmEvent &event)
{
    // The C locale keeps a decimal point whatever the user's locale, so these facts read the same
    // everywhere.
    const QLocale c = QLocale::c();
    QString what;
    // An open thermocouple has no limit to name; the other kinds give the kind word and the limit,
    // as in "T1 high limit 850 ℃".
    if (event.kind == AlarmKind::Open)
        what = QStringLiteral("%1 open thermocouple").arg(event.input);
    else
        what = QStringLiteral("%1 %2 limit %3")
                   .arg(event.input, KindName(event.kind),
                        WithUnit(LimitNumber(event.limit, c), event));
    QString detail;
    // The detail depends only on the cause, so a rise and a fall with the same cause share the
    // same form.
    switch (event.cause) {
    case AlarmEvent::Cause::Reading:
        detail =
            QStringLiteral("%1 reading %2").arg(ReadingName(event.reading), ValueText(event, c));
        break;
    case AlarmEvent::Cause::LimitChanged:
        detail = QStringLiteral("the limit was changed or switched off");
        break;
    case AlarmEvent::Cause::InputChanged:
        detail =
            QStringLiteral("the %1 display shows another input").arg(ReadingName(event.reading));
        break;
    }
    return QStringLiteral("%1; %2; beyond it since %3").arg(what, detail, IsoTime(event.since));
}

} // namespace

QString AlarmLogLine(const AlarmEvent &event)
{
    // The line carries two times: when the event happened and, inside the facts, since when the
    // alarm stood.
    return QStringLiteral("alarm %1 at %2: %3")
        .arg(RisesOrFalls(event), IsoTime(event.time), AlarmFacts(event));
}

QString AlarmEventText(const AlarmEvent &event)
{
    // Same facts as AlarmLogLine but without the event's own time.
    return QStringLiteral("alarm %1: %2").arg(RisesOrFalls(event), AlarmFacts(event));
}

QList<QPair<QString, QString>> AlarmEnvironment(const AlarmEvent &event)
{
    const QLocale c = QLocale::c();
    QString cause;
    switch (event.cause) {
    case AlarmEvent::Cause::Reading:
        cause = QStringLiteral("reading");
        break;
    case AlarmEvent::Cause::LimitChanged:
        cause = QStringLiteral("limit-changed");
        break;
    case AlarmEvent::Cause::InputChanged:
        cause = QStringLiteral("input-changed");
        break;
    }
    // Open has no limit, so its limit value is left empty while the limit-kind pair still says
    // open.
    const bool hasLimit = event.kind != AlarmKind::Open;
    // A missing value becomes OL only when a reading caused the event; after a limit or input
    // change it stays empty. The value is not rounded like the limit, the unit is given as a
    // letter rather than a sign, and the text pair repeats the whole log line.
    return {
        {QStringLiteral("VANTREL_ALARM"),
         event.rises ? QStringLiteral("rise") : QStringLiteral("fall")},
        {QStringLiteral("VANTREL_ALARM_READING"), ReadingName(event.reading)},
        {QStringLiteral("VANTREL_ALARM_INPUT"), event.input},
        {QStringLiteral("VANTREL_ALARM_LIMIT"), KindName(event.kind)},
        {QStringLiteral("VANTREL_ALARM_LIMIT_VALUE"),
         hasLimit ? LimitNumber(event.limit, c) : QString()},
        {QStringLiteral("VANTREL_ALARM_VALUE"),
         event.value
             ? ShortestDecimal(*event.value, c)
             : (event.cause == AlarmEvent::Cause::Reading ? QStringLiteral("OL") : QString())},
        {QStringLiteral("VANTREL_ALARM_UNIT"),
         event.unit ? TemperatureUnitLetter(*event.unit) : QString()},
        {QStringLiteral("VANTREL_ALARM_TIME"), IsoTime(event.time)},
        {QStringLiteral("VANTREL_ALARM_SINCE"), IsoTime(event.since)},
        {QStringLiteral("VANTREL_ALARM_CAUSE"), cause},
        {QStringLiteral("VANTREL_ALARM_TEXT"), AlarmLogLine(event)},
    };
}
