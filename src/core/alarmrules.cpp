/*
 * Decides the rises and falls of the alarms, one reading at a time. take() checks for a gap and
 * passes the main and the second reading to takeReading(), which keeps a ReadingState per reading
 * with one Channel per AlarmKind. judge() moves a channel from Idle through Pending to Standing,
 * and fall() and endWithoutReading() end a standing one. setSettings() ends the alarms whose
 * limits change. Each event is appended to the caller's list as it is decided; limits stay in
 * m_limitUnit and are converted to each reading's unit only for the comparison.
 */
#include "alarmrules.h"

#include "readingrules.h"
#include "sharedstate.h"

#include <cmath>

namespace {

// Indexed by TemperatureUnit's value, so this order must follow the enum: Celsius, Fahrenheit,
// Kelvin.
constexpr std::array kUnitLetters{"C", "F", "K"};

std::size_t Index(AlarmReading reading)
{
    return static_cast<std::size_t>(reading);
}

std::size_t Index(AlarmKind kind)
{
    return static_cast<std::size_t>(kind);
}

// Only the main reading under a T1-T2 function shows a difference, which is converted without the
// offset.
bool ShowsDifference(AlarmReading reading, InputFunction function)
{
    return reading == AlarmReading::Main &&
           (function == InputFunction::T1minusT2_T1 || function == InputFunction::T1minusT2_T2);
}

// Celsius is the middle step of every conversion. For example, 212 as a Fahrenheit temperature is
// (212-32)*5/9 = 100, but 18 as a Fahrenheit difference is 10.
double ToCelsius(double value, TemperatureUnit from, bool difference)
{
    switch (from) {
    case TemperatureUnit::Fahrenheit:
        return difference ? value * 5 / 9 : (value - 32) * 5 / 9;
    case TemperatureUnit::Kelvin:
        return difference ? value : value - 273.15;
    case TemperatureUnit::Celsius:
        break;
    }
    return value;
}

double FromCelsius(double value, TemperatureUnit to, bool difference)
{
    switch (to) {
    case TemperatureUnit::Fahrenheit:
        return difference ? value * 9 / 5 : value * 9 / 5 + 32;
    case TemperatureUnit::Kelvin:
        return difference ? value : value + 273.15;
    case TemperatureUnit::Celsius:
        break;
    }
    return value;
}

} // namespace

std::optional<TemperatureUnit> TemperatureUnitOfSign(QStringView sign)
{
    if (sign == kDegreeCelsius) return TemperatureUnit::Celsius;
    if (sign == kDegreeFahrenheit) return TemperatureUnit::Fahrenheit;
    if (sign == u"K") return TemperatureUnit::Kelvin;
    return std::nullopt;
}

QString TemperatureUnitSign(TemperatureUnit unit)
{
    switch (unit) {
    case TemperatureUnit::Fahrenheit:
        return kDegreeFahrenheit;
    case TemperatureUnit::Kelvin:
        return QStringLiteral("K");
    case TemperatureUnit::Celsius:
        break;
    }
    return kDegreeCelsius;
}

QString TemperatureUnitLetter(TemperatureUnit unit)
{
    return QString::fromLatin1(kUnitLetters[static_cast<std::size_t>(unit)]);
}

// Letters are matched ignoring case, so "c" is Celsius; any other text is tried as a unit sign.
std::optional<TemperatureUnit> TemperatureUnitOfLetter(QStringView letter)
{
    for (std::size_t i = 0; i < kUnitLetters.size(); ++i)
        if (letter.compare(QLatin1String(kUnitLetters[i]), Qt::CaseInsensitive) == 0)
            return static_cast<TemperatureUnit>(i);
    return TemperatureUnitOfSign(letter);
}

double ConvertTemperature(double value, TemperatureUnit from, TemperatureUnit to, bool difference)
{
    // The same unit returns the value untouched, with no round trip through Celsius.
    if (from == to) return value;
    return FromCelsius(ToCelsius(value, from, difference), to, difference);
}

AlarmInput AlarmInputOf(const DataRecord &record)
{
    AlarmInput in;
    in.time = record.Arrival;
    // A unit text that is none of the signs gives no unit, and high and low are then not judged.
    in.unit = TemperatureUnitOfSign(record.UnitText);
    in.function = record.Marks.function;
    // A reading recalled from the meter's memory (MEM) is no temperature of now.
    const bool live = !record.Marks.mem;
    in.main = {live, record.Marks.mainOverload, record.Value};
    // A record that does not know what the display showed tells nothing of the second reading.
    const bool secondShown =
        record.Marks.known && IndicatorsFor(record.Marks.statMode, record.Marks.singleInput).second;
    // The second reading counts only when it is live, its marks are known and the display shows it
    // in this mode.
    in.second = {live && secondShown, record.Marks.secondOverload, record.SecondValue};
    return in;
}

void AlarmRules::setSettings(const AlarmSettings &settings, const QDateTime &now,
                             QList<AlarmEvent> &events)
{
    // A unit given that differs from the held one ends the high and low alarms, even when their
    // numbers stay the same. No unit given keeps the held one.
    const bool unitChanged = settings.unit && settings.unit != m_limitUnit;
    for (const AlarmReading reading : {AlarmReading::Main, AlarmReading::Second}) {
        const ReadingLimits &before = m_settings.limits(reading);
        const ReadingLimits &after = settings.limits(reading);
        ReadingState &state = m_readings[Index(reading)];
        const auto settle = [&](AlarmKind kind, bool changed) {
            if (changed)
                endWithoutReading(state.channels[Index(kind)], now, AlarmEvent::Cause::LimitChanged,
                                  events);
        };
        settle(AlarmKind::High, unitChanged || before.high != after.high);
        settle(AlarmKind::Low, unitChanged || before.low != after.low);
        // OL is judged without the values: it goes on while any limit of the reading is on.
        settle(AlarmKind::Open, !after.anyOn());
    }
    if (settings.unit) m_limitUnit = settings.unit;
    m_settings = settings;
}

void AlarmRules::take(const AlarmInput &input, QList<AlarmEvent> &events)
{
    // Readings without a valid time are ignored, as are all readings while no limit is on;
    // m_lastTime then stays as it was.
    if (!m_settings.anyOn() || !input.time.isValid()) return;
    // While no unit is held, each reading's unit is taken, so the first known one sticks.
    if (!m_limitUnit) m_limitUnit = input.unit;
    // Readings at 10:00:00 and 10:00:06 are 6000 ms apart, above kAlarmGapMs of 5000, so that is a
    // gap; 10:00:04 would not be. A time earlier than the last one is a gap too.
    const bool gap = !m_lastTime.isValid() || input.time < m_lastTime ||
                     m_lastTime.msecsTo(input.time) > kAlarmGapMs;
    m_lastTime = input.time;
    takeReading(AlarmReading::Main, input, gap, events);
    takeReading(AlarmReading::Second, input, gap, events);
}

void AlarmRules::takeReading(AlarmReading reading, const AlarmInput &input, bool gap,
                             QList<AlarmEvent> &events)
{
    const ReadingLimits &limits = m_settings.limits(reading);
    if (!limits.anyOn()) return;
    ReadingState &state = m_readings[Index(reading)];
    // Only pending delays start again; standing and idle channels keep their state.
    const auto restartDelays = [&state] {
        for (Channel &channel : state.channels)
            if (channel.state == State::Pending) channel.state = State::Idle;
    };
    const AlarmInput::Display &display = reading == AlarmReading::Main ? input.main : input.second;
    if (!display.shown) {
        restartDelays();
        return;
    }
    if (gap) restartDelays();
    const std::optional<double> value =
        display.overload ? std::nullopt : std::optional<double>(display.value);

    // Names only when the function changes: this runs for every reading.
    if (state.function != input.function) {
        const QString name = reading == AlarmReading::Main ? MainInputName(input.function)
                                                           : SecondInputName(input.function);
        // The first function seen only sets the name. Later changes end standing alarms only when
        // the name differs, so a switch between functions that name the same input keeps them.
        if (state.function && name != state.input) {
            for (Channel &channel : state.channels) {
                if (channel.state != State::Standing) continue;
                AlarmEvent facts = channel.rise;
                // The fall keeps the rise's facts but takes this reading's time and value.
                facts.time = input.time;
                facts.value = value;
                facts.cause = AlarmEvent::Cause::InputChanged;
                fall(channel, facts, events);
            }
            restartDelays();
        }
        state.function = input.function;
        state.input = name;
    }

    // A negative delay counts as none; 1.5 seconds becomes 1500 ms.
    const qint64 delayMs = std::llround(std::max(0.0, m_settings.delaySeconds) * 1000);
    AlarmEvent facts;
    facts.reading = reading;
    facts.input = state.input;
    facts.value = value;
    facts.unit = input.unit;
    facts.time = input.time;

    facts.kind = AlarmKind::Open;
    // Open is beyond while OL shows and back as soon as it does not, with the same delay as the
    // limits.
    judge(state.channels[Index(AlarmKind::Open)], facts, display.overload, !display.overload,
          delayMs, events);

    if (!value || !input.unit || !m_limitUnit) {
        // Nothing to compare: high and low hold as they are.
        for (const AlarmKind kind : {AlarmKind::High, AlarmKind::Low}) {
            Channel &channel = state.channels[Index(kind)];
            if (channel.state == State::Pending) channel.state = State::Idle;
        }
        return;
    }
    const bool difference = ShowsDifference(reading, input.function);
    // Hysteresis is a width, so it is converted as a difference: 2 in Celsius becomes 3.6
    // Fahrenheit.
    const double hysteresis =
        ConvertTemperature(m_settings.hysteresis, *m_limitUnit, *input.unit, true);
    if (limits.high.on) {
        facts.kind = AlarmKind::High;
        facts.limit = ConvertTemperature(limits.high.value, *m_limitUnit, *input.unit, difference);
        // With a high limit of 100 and a hysteresis of 2, a value of 100.1 is beyond, and the
        // alarm falls only at 98 or below; in between it stays as it is.
        judge(state.channels[Index(AlarmKind::High)], facts, *value > facts.limit,
              *value <= facts.limit - hysteresis, delayMs, events);
    }
    if (limits.low.on) {
        facts.kind = AlarmKind::Low;
        facts.limit = ConvertTemperature(limits.low.value, *m_limitUnit, *input.unit, difference);
        // Low mirrors high: beyond below the limit, back at the limit plus the hysteresis or
        // above.
        judge(state.channels[Index(AlarmKind::Low)], facts, *value < facts.limit,
              *value >= facts.limit + hysteresis, delayMs, events);
    }
}

void AlarmRules::judge(Channel &channel, AlarmEvent facts, bool beyond, bool back, qint64 delayMs,
                       QList<AlarmEvent> &events)
{
    // A standing channel only checks whether the reading is back; idle and pending ones go on to
    // the delay check below.
    switch (channel.state) {
    case State::Standing:
        if (back) fall(channel, facts, events);
        return;
    case State::Idle:
        if (!beyond) return;
        channel.state = State::Pending;
        // since marks the first reading beyond the limit; a pending channel keeps it.
        channel.since = facts.time;
        break;
    case State::Pending:
        if (!beyond) {
            channel.state = State::Idle;
            return;
        }
        break;
    }
    // With a delay of 3000 ms and the first reading beyond at 10:00:00, a reading at 10:00:02
    // waits and one at 10:00:03 rises. A zero delay rises at once.
    if (channel.since.msecsTo(facts.time) < delayMs) return;
    facts.rises = true;
    facts.since = channel.since;
    facts.cause = AlarmEvent::Cause::Reading;
    channel.state = State::Standing;
    channel.rise = facts;
    events.append(facts);
}

void AlarmRules::fall(Channel &channel, AlarmEvent facts, QList<AlarmEvent> &events)
{
    facts.rises = false;
    // since still holds when the reading went beyond the limit, for the fall's facts.
    facts.since = channel.since;
    channel.state = State::Idle;
    events.append(facts);
}

void AlarmRules::endWithoutReading(Channel &channel, const QDateTime &time, AlarmEvent::Cause cause,
                                   QList<AlarmEvent> &events)
{
    if (channel.state == State::Standing) {
        AlarmEvent facts = channel.rise;
        facts.time = time;
        facts.value.reset();
        facts.cause = cause;
        fall(channel, facts, events);
    }
    // Pending channels are reset too, so a changed limit's delay starts afresh.
    channel.state = State::Idle;
}

QList<AlarmEvent> AlarmRules::standing() const
{
    // Main comes first, then second, each in the order High, Low, Open.
    QList<AlarmEvent> out;
    for (const ReadingState &state : m_readings)
        for (const Channel &channel : state.channels)
            if (channel.state == State::Standing) out.append(channel.rise);
    return out;
}
