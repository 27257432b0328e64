// When an alarm on the readings rises and falls: a high and a low limit on the main and the
// second reading, a delay, a hysteresis, and OL as an open thermocouple. Fed one reading at a
// time; it reads no clock and touches nothing else.
//
// Decided rules beyond the plain limits:
// - Limits are held in one unit (the one chosen, or the first the meter shows). A reading in
//   another unit is compared with the limits converted to its unit (a T1-T2 difference without
//   the offset), so a change of unit on the meter neither raises nor drops an alarm.
// - A reading that shows no value for a limit (OL for the high and low limits, a second reading
//   the display hides, no known unit, a reading recalled from the meter's memory) tells
//   nothing: a standing alarm stands on, and a delay that was running starts again with the
//   next reading that tells.
// - A gap (more than kAlarmGapMs between readings, or a clock that went back) starts running
//   delays again: nobody saw the reading stay beyond the limit in between. Standing alarms stand.
// - When the input a reading shows changes (T1 to T1-T2, say), that reading's standing alarms
//   fall: the limits are for the display, and the input they were about is no longer on it.
// - A limit switched off or changed while its alarm stands ends that alarm; the readings that
//   follow judge the new limit afresh, delay and all.
#pragma once

#include "meterframe.h"

#include <array>
#include <cstdint>
#include <optional>
#include <QDateTime>
#include <QList>
#include <QString>

struct DataRecord;

enum class AlarmReading : std::uint8_t
{
    Main,
    Second,
};

enum class AlarmKind : std::uint8_t
{
    High,
    Low,
    Open, // the display shows OL: an open thermocouple
};

enum class TemperatureUnit : std::uint8_t
{
    Celsius,
    Fahrenheit,
    Kelvin,
};
// From the unit sign a record carries (℃, ℉, K); none for any other text.
std::optional<TemperatureUnit> TemperatureUnitOfSign(QStringView sign);
QString TemperatureUnitSign(TemperatureUnit unit);
// "C", "F", "K": for options and the alarm command's environment.
QString TemperatureUnitLetter(TemperatureUnit unit);
std::optional<TemperatureUnit> TemperatureUnitOfLetter(QStringView letter);
// A temperature, or a difference of two (no offset), in another unit.
double ConvertTemperature(double value, TemperatureUnit from, TemperatureUnit to,
                          bool difference = false);

inline constexpr qint64 kAlarmGapMs = 5000;

struct AlarmLimit
{
    bool on = false;
    double value = 0;
    friend bool operator==(const AlarmLimit &, const AlarmLimit &) = default;
};

struct ReadingLimits
{
    AlarmLimit high;
    AlarmLimit low;
    bool anyOn() const { return high.on || low.on; }
    friend bool operator==(const ReadingLimits &, const ReadingLimits &) = default;
};

struct AlarmSettings
{
    ReadingLimits main;
    ReadingLimits second;
    std::optional<TemperatureUnit> unit; // what the limits are in; none: the first unit shown
    double delaySeconds = 0;             // beyond a limit this long before the alarm rises
    double hysteresis = 0;               // back inside by this much before it falls
    bool sound = true;                   // the window program's tone on a rise

    bool anyOn() const { return main.anyOn() || second.anyOn(); }
    const ReadingLimits &limits(AlarmReading reading) const
    {
        return reading == AlarmReading::Main ? main : second;
    }
    friend bool operator==(const AlarmSettings &, const AlarmSettings &) = default;
};

// What the rules take from one reading.
struct AlarmInput
{
    struct Display
    {
        bool shown = false;
        bool overload = false; // OL
        double value = 0;
    };
    QDateTime time;
    std::optional<TemperatureUnit> unit; // none: no known unit shown
    InputFunction function = InputFunction::T1;
    Display main;
    Display second;
};
AlarmInput AlarmInputOf(const DataRecord &record);

// A rise or a fall with its facts: enough for a line of a recording, a notification or the
// environment of the alarm command.
struct AlarmEvent
{
    enum class Cause : std::uint8_t
    {
        Reading,      // the reading crossed (a rise) or came back (a fall)
        LimitChanged, // the limit was switched off or changed while it stood
        InputChanged, // the display shows another input now
    };
    bool rises = true;
    AlarmReading reading = AlarmReading::Main;
    QString input; // "T1", "T2" or "T1-T2"
    AlarmKind kind = AlarmKind::High;
    double limit = 0;            // in `unit`; nothing for Open
    std::optional<double> value; // the reading that decided it; none for OL or a switch
    std::optional<TemperatureUnit> unit;
    QDateTime time;  // of the rise or the fall
    QDateTime since; // when the reading went beyond the limit
    Cause cause = Cause::Reading;
};

class AlarmRules
{
public:
    const AlarmSettings &settings() const { return m_settings; }
    // New limits take effect with the next reading; an alarm whose limit is switched off or
    // changed falls at `now` (appended to `events`), and a changed limit's delay starts again.
    void setSettings(const AlarmSettings &settings, const QDateTime &now,
                     QList<AlarmEvent> &events);
    // One reading; the rises and falls it causes are appended to `events`.
    void take(const AlarmInput &input, QList<AlarmEvent> &events);
    // The alarms standing now, as they rose.
    QList<AlarmEvent> standing() const;
    // The unit the limits are held in: as set, else the first one shown; none before that.
    std::optional<TemperatureUnit> limitUnit() const { return m_limitUnit; }

private:
    enum class State : std::uint8_t
    {
        Idle,
        Pending, // beyond the limit, the delay running
        Standing,
    };
    struct Channel
    {
        State state = State::Idle;
        QDateTime since;
        AlarmEvent rise; // while standing
    };
    struct ReadingState
    {
        std::array<Channel, 3> channels;       // by AlarmKind
        std::optional<InputFunction> function; // what the display showed last
        QString input;
    };
    void takeReading(AlarmReading reading, const AlarmInput &input, bool gap,
                     QList<AlarmEvent> &events);
    void judge(Channel &channel, AlarmEvent facts, bool beyond, bool back, qint64 delayMs,
               QList<AlarmEvent> &events);
    static void fall(Channel &channel, AlarmEvent facts, QList<AlarmEvent> &events);
    static void endWithoutReading(Channel &channel, const QDateTime &time, AlarmEvent::Cause cause,
                                  QList<AlarmEvent> &events);

    AlarmSettings m_settings;
    std::optional<TemperatureUnit> m_limitUnit;
    std::array<ReadingState, 2> m_readings;
    QDateTime m_lastTime;
};
