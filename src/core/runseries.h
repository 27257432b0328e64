// A run's readings as the run view keeps them: compact columns (the place on the horizontal
// axis, the main and the second value, a few marks) with a summary per block of readings for the
// statistics and a pyramid of each trace's extremes, so the minimum, maximum and statistics of
// any stretch cost little however long the run.
#pragma once

#include "meterframe.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <QString>
#include <vector>

struct DataRecord;

// The two traces: what the main display showed and what the second display showed.
enum class RunTrace : std::uint8_t
{
    Main = 0,
    Second = 1,
};
inline constexpr int kRunTraces = 2;

// The horizontal axis: arrival time (ms since the epoch), or the reading's number (from 1) once
// a reading of the run has no time.
enum class RunAxis : std::uint8_t
{
    Time,
    ReadingNumber,
};

// One reading as the run view keeps it.
struct RunReading
{
    bool timed = false;
    qint64 x = 0;                          // ms since the epoch, when timed
    int utcOffsetSeconds = 0;              // of the time, for ticks on the local clock
    std::array<double, 2> value{};         // by RunTrace
    std::array<bool, 2> shown{};           // the display showed a number
    std::array<bool, 2> overload{};        // the display showed OL: a gap, counted apart
    std::optional<InputFunction> function; // none when the file did not keep it
    std::uint8_t type = 0;                 // TypeTextForCode's code; 0 none
    std::uint8_t unit = 0;                 // UnitSignForCode's code; 0 none
};

// The reading a record stands for. A record made from an older file's texts gives both values
// from its data text.
RunReading RunReadingOf(const DataRecord &record);

// Count, extremes, mean and spread of one trace over a stretch; Welford's sums, merged by
// Chan's rule, so a long run keeps its precision.
struct RunSummary
{
    qint64 count = 0;     // readings with a number
    qint64 overloads = 0; // OL readings, left out
    double min = 0;
    double max = 0;
    double mean = 0;
    double m2 = 0;     // sum of squared deviations from the mean
    qint64 first = -1; // index of the first and the last reading counted
    qint64 last = -1;

    void add(double value, qint64 index);
    // `later` covers readings after this one's.
    void merge(const RunSummary &later);
    // Sample standard deviation (n - 1); 0 below two readings.
    double standardDeviation() const;
};

// Which functions, types and units a stretch holds, as bit sets by code.
struct RunMarks
{
    std::uint8_t functions = 0; // bit per InputFunction, bit 7 for unknown
    std::uint8_t types = 0;     // bit per type code
    std::uint8_t units = 0;     // bit per unit code
    void merge(const RunMarks &other)
    {
        functions |= other.functions;
        types |= other.types;
        units |= other.units;
    }
};
inline constexpr std::uint8_t kUnknownFunctionBit = 1u << 7;

class RunSeries
{
public:
    static constexpr qint64 kBlock = 64;
    // A pause longer than this many typical intervals, and at least kMinGapMs, is a gap.
    static constexpr double kGapFactor = 4;
    static constexpr qint64 kMinGapMs = 1000;

    void clear();
    void reserve(qint64 readings);
    // A reading later than every one before. On the time axis an earlier time (a clock set
    // back) is taken as the time before it, so the axis never runs backwards. The first
    // reading without a time puts the whole run on reading numbers.
    void append(const RunReading &reading);

    qint64 size() const { return qint64(m_x.size()); }
    bool isEmpty() const { return m_x.empty(); }
    RunAxis axis() const { return m_axis; }
    // The newest reading's offset from UTC, for ticks on the local clock.
    int utcOffsetSeconds() const { return m_utcOffset; }

    qint64 x(qint64 i) const { return m_x[std::size_t(i)]; }
    double value(RunTrace trace, qint64 i) const { return m_values[int(trace)][std::size_t(i)]; }
    bool shown(RunTrace trace, qint64 i) const { return m_flags[std::size_t(i)] & shownBit(trace); }
    bool overload(RunTrace trace, qint64 i) const
    {
        return m_flags[std::size_t(i)] & overloadBit(trace);
    }
    // A pause before this reading: the trace is not joined across it.
    bool gapBefore(qint64 i) const { return m_flags[std::size_t(i)] & kGapBit; }
    std::optional<InputFunction> function(qint64 i) const;

    // The first reading at or after x (size() when none), the first after x.
    qint64 lowerBound(double x) const;
    qint64 upperBound(double x) const;
    // The same looked for from `from` on, cheap when the answer lies near `from + guess`.
    qint64 lowerBoundFrom(double x, qint64 from, qint64 guess = 0) const;

    // Over the readings [from, to).
    RunSummary summary(RunTrace trace, qint64 from, qint64 to) const;
    RunMarks marks(qint64 from, qint64 to) const;
    // Smallest and largest shown value over [from, to); false when none is shown.
    bool extremes(RunTrace trace, qint64 from, qint64 to, double &min, double &max) const;
    // The first shown reading in [from, to) (to when none); the last (from - 1 when none).
    qint64 firstShown(RunTrace trace, qint64 from, qint64 to) const;
    qint64 lastShown(RunTrace trace, qint64 from, qint64 to) const;

    // Bytes the columns and summaries hold.
    qint64 memoryBytes() const;

private:
    static constexpr std::uint16_t kGapBit = 1u << 4;
    static std::uint16_t shownBit(RunTrace t) { return std::uint16_t(1u << int(t)); }
    static std::uint16_t overloadBit(RunTrace t) { return std::uint16_t(1u << (2 + int(t))); }
    void useReadingNumbers();

    struct Block
    {
        std::array<RunSummary, 2> traces;
        RunMarks marks;
    };
    // Extremes of the shown values of kFan^(level+1) readings; none shown: low > high.
    struct Extremes
    {
        double low = std::numeric_limits<double>::infinity();
        double high = -std::numeric_limits<double>::infinity();
    };
    static constexpr int kFanBits = 3;
    static constexpr qint64 kFan = qint64(1) << kFanBits;
    static constexpr int kLevels = 5; // 8 to 32768 readings

    RunAxis m_axis = RunAxis::Time;
    int m_utcOffset = 0;
    std::vector<qint64> m_x;
    std::array<std::vector<double>, 2> m_values;
    // bits 0-1 shown, 2-3 OL, 4 gap, 5-7 function + 1 (0 unknown), 8-10 type, 11-12 unit
    std::vector<std::uint16_t> m_flags;
    std::vector<Block> m_blocks;
    std::array<std::array<std::vector<Extremes>, kLevels>, 2> m_extremes;
    double m_typicalStep = 0; // ms between readings, smoothed, gaps left out
};

struct SharedState;
// Brings `series` up to the log: the readings logged since are appended; a log that holds fewer
// readings than the series (cleared, or replaced by a shorter run) is taken afresh. A log
// replaced by one as long or longer must be taken afresh by the caller (clear() first).
void FollowLog(RunSeries &series, const SharedState &state);
