/*
 * Turns logged records into RunReadings and stores them as parallel columns indexed by reading.
 * Alongside the columns it keeps a RunSummary and RunMarks for each block of kBlock readings, and
 * a pyramid of min/max entries per trace. Readings are only appended, in order, which keeps m_x
 * non-decreasing for the bound searches. Range queries clamp [from, to) into the series, handle
 * the ragged ends reading by reading and take whole blocks or pyramid entries in between, so their
 * cost depends little on the run's length. FollowLog feeds append from the shared log.
 */
#include "runseries.h"

#include "readingrules.h"
#include "savedrun.h"
#include "sharedstate.h"

#include <algorithm>
#include <cmath>

namespace {

std::uint8_t TypeCodeOf(const QString &text)
{
    // Codes 1..7; 0 when no text matches, so a type fits the three flag bits append gives it.
    for (int code = 1; code <= 7; ++code)
        if (text == TypeTextForCode(code)) return std::uint8_t(code);
    return 0;
}

std::uint8_t UnitCodeOf(const QString &text)
{
    // Codes 1..3; 0 when no sign matches, so a unit fits its two flag bits.
    for (int code = 1; code <= 3; ++code)
        if (text == *UnitSignForCode(code)) return std::uint8_t(code);
    return 0;
}

} // namespace

RunReading RunReadingOf(const DataRecord &record)
{
    RunReading r;
    // A record without a valid arrival leaves x at 0, and append then puts the whole run on
    // reading numbers.
    r.timed = record.Arrival.isValid();
    if (r.timed) {
        r.x = record.Arrival.toMSecsSinceEpoch();
        r.utcOffsetSeconds = record.Arrival.offsetFromUtc();
    }
    r.type = TypeCodeOf(record.FuncText);
    r.unit = UnitCodeOf(record.UnitText);
    constexpr int kMain = int(RunTrace::Main);
    constexpr int kSecond = int(RunTrace::Second);
    if (record.Marks.known) {
        const DisplayMarks &m = record.Marks;
        // A second display that IndicatorsFor says is hidden is neither shown nor overloaded.
        const bool secondVisible = IndicatorsFor(m.statMode, m.singleInput).second;
        r.value = {record.Value, record.SecondValue};
        r.shown = {!m.mainOverload, secondVisible && !m.secondOverload};
        r.overload = {m.mainOverload, secondVisible && m.secondOverload};
        // A two-input reading that names T1 alone comes from a file that kept no function.
        if (m.singleInput || m.function != InputFunction::T1) r.function = m.function;
        return r;
    }
    // An older file's texts: "main/second", either of them OL.
    const qsizetype slash = record.DataText.indexOf(u'/');
    // Without a slash the main text is empty, so the main value counts as shown, and the second
    // text is a null view. Example: "OL/1.2" marks the main value as overloaded and not shown.
    const QStringView mainText = QStringView(record.DataText).first(slash < 0 ? 0 : slash);
    const QStringView secondText =
        slash < 0 ? QStringView() : QStringView(record.DataText).sliced(slash + 1);
    r.overload[kMain] = mainText == u"OL";
    r.shown[kMain] = !r.overload[kMain];
    r.value[kMain] = record.Value;
    r.overload[kSecond] = secondText == u"OL";
    // The second value counts as shown only when SecondValueFromDataText yields one; otherwise it
    // stays hidden with value 0.
    if (const std::optional<double> second = SecondValueFromDataText(record.DataText)) {
        r.shown[kSecond] = true;
        r.value[kSecond] = *second;
    }
    return r;
}

void RunSummary::add(double value, qint64 index)
{
    // The first value seeds min, max and the index of the first reading counted.
    if (count == 0) {
        min = max = value;
        first = index;
    } else {
        min = std::min(min, value);
        max = std::max(max, value);
    }
    ++count;
    last = index;
    // Welford's update. Example: adding 4 after 2 gives delta 2, mean 3 and m2 0 + 2 * (4 - 3) =
    // 2, so the standard deviation is sqrt(2 / 1), about 1.41.
    const double delta = value - mean;
    mean += delta / double(count);
    m2 += delta * (value - mean);
}

void RunSummary::merge(const RunSummary &later)
{
    // Overloads are added before the early return, so a block that is all OL still counts its
    // overloads.
    overloads += later.overloads;
    if (later.count == 0) return;
    // An empty summary takes `later` whole but keeps the overload total just combined.
    if (count == 0) {
        const qint64 ol = overloads;
        *this = later;
        overloads = ol;
        return;
    }
    // Chan's combination. Example: {2} merged with {4} gives n 2, delta 2, mean 3 and m2 0 + 0 + 4
    // * 1 * 1 / 2 = 2, the same as adding one value after the other.
    const double n = double(count + later.count);
    const double delta = later.mean - mean;
    mean += delta * double(later.count) / n;
    m2 += later.m2 + delta * delta * double(count) * double(later.count) / n;
    count += later.count;
    min = std::min(min, later.min);
    max = std::max(max, later.max);
    // first stays this summary's own, and last comes from `later`, which covers later readings.
    last = later.last;
}

double RunSummary::standardDeviation() const
{
    // The max with 0 absorbs a slightly negative m2 left by rounding.
    return count < 2 ? 0.0 : std::sqrt(std::max(0.0, m2 / double(count - 1)));
}

void RunSeries::clear()
{
    // Back on the time axis, so the next run can be timed again.
    m_axis = RunAxis::Time;
    m_utcOffset = 0;
    m_x.clear();
    for (auto &values : m_values)
        values.clear();
    m_flags.clear();
    m_blocks.clear();
    for (auto &levels : m_extremes)
        for (auto &level : levels)
            level.clear();
    m_typicalStep = 0;
}

void RunSeries::reserve(qint64 readings)
{
    m_x.reserve(std::size_t(readings));
    for (auto &values : m_values)
        values.reserve(std::size_t(readings));
    m_flags.reserve(std::size_t(readings));
    // One Block per kBlock readings, plus one for a partial tail.
    m_blocks.reserve(std::size_t(readings / kBlock + 1));
    for (auto &levels : m_extremes) {
        qint64 size = kFan;
        for (auto &level : levels) {
            // Level L holds one entry per kFan^(L+1) readings: 8, 64 and so on up to 32768.
            level.reserve(std::size_t(readings / size + 1));
            size *= kFan;
        }
    }
}

void RunSeries::append(const RunReading &r)
{
    const qint64 i = size();
    // The first untimed reading renumbers every stored reading before this one gets its x.
    if (m_axis == RunAxis::Time && !r.timed) useReadingNumbers();
    qint64 x = m_axis == RunAxis::Time ? r.x : i + 1;
    std::uint16_t flags = 0;
    // An earlier x is raised to the previous one, which keeps m_x sorted for lowerBound and
    // upperBound.
    if (i > 0 && x < m_x.back()) x = m_x.back();
    if (m_axis == RunAxis::Time) {
        m_utcOffset = r.utcOffsetSeconds;
        if (i > 0) {
            const double step = double(x - m_x.back());
            // Example: with a typical step of 500 ms, a 2500 ms pause is a gap (above 1000 and
            // above 2000) but 1500 ms is not. With a typical step of 1000, a 1800 ms step smooths
            // it to 1100.
            const bool gap =
                m_typicalStep > 0 && step > double(kMinGapMs) && step > kGapFactor * m_typicalStep;
            // Only the first of consecutive long pauses gets the gap bit.
            if (gap && !(m_flags.back() & kGapBit)) {
                flags |= kGapBit;
            } else if (gap) {
                // A second long pause in a row: the readings come slower now.
                m_typicalStep = step;
            } else {
                // Smoothed, so one long pause or a burst moves it little.
                m_typicalStep =
                    m_typicalStep > 0 ? m_typicalStep + (step - m_typicalStep) / 8 : step;
            }
        }
    }
    m_x.push_back(x);
    // A new Block starts at each multiple of kBlock, so back() is the block that holds i.
    if (i % kBlock == 0) m_blocks.emplace_back();
    Block &block = m_blocks.back();
    for (int t = 0; t < kRunTraces; ++t) {
        const RunTrace trace = RunTrace(t);
        m_values[t].push_back(r.value[t]);
        qint64 size = kFan;
        for (auto &level : m_extremes[t]) {
            // Each level's size is a power of two, so the mask test opens a new entry at that
            // level's boundary. A new entry starts with low above high, and readings that are not
            // shown leave it that way.
            if ((i & (size - 1)) == 0) level.emplace_back();
            if (r.shown[t]) {
                level.back().low = std::min(level.back().low, r.value[t]);
                level.back().high = std::max(level.back().high, r.value[t]);
            }
            size *= kFan;
        }
        if (r.shown[t]) {
            flags |= shownBit(trace);
            block.traces[t].add(r.value[t], i);
        } else if (r.overload[t]) {
            flags |= overloadBit(trace);
            ++block.traces[t].overloads;
        }
    }
    // Function is stored plus one so that 0 means unknown. The masks keep type and unit inside
    // their flag fields.
    const int function = r.function ? int(*r.function) + 1 : 0;
    flags |= std::uint16_t(function << 5) | std::uint16_t((r.type & 7) << 8) |
             std::uint16_t((r.unit & 3) << 11);
    m_flags.push_back(flags);
    // Block marks use the same bit per code as marks() reads back from the flags, with bit 7 for
    // an unknown function.
    block.marks.functions |=
        r.function ? std::uint8_t(1u << int(*r.function)) : kUnknownFunctionBit;
    block.marks.types |= std::uint8_t(1u << (r.type & 7));
    block.marks.units |= std::uint8_t(1u << (r.unit & 3));
}

void RunSeries::useReadingNumbers()
{
    m_axis = RunAxis::ReadingNumber;
    // Readings are renumbered from 1, and gap flags and the typical step are dropped because
    // pauses no longer apply without times.
    for (std::size_t i = 0; i < m_x.size(); ++i) {
        m_x[i] = qint64(i) + 1;
        m_flags[i] &= std::uint16_t(~kGapBit);
    }
    m_typicalStep = 0;
}

std::optional<InputFunction> RunSeries::function(qint64 i) const
{
    // Bits 5-7 minus one; a stored 0 means the file kept no function.
    const int code = (m_flags[std::size_t(i)] >> 5) & 7;
    if (code == 0) return std::nullopt;
    return InputFunction(code - 1);
}

qint64 RunSeries::lowerBound(double x) const
{
    // The lambda compares the integer x, converted to double, with the double key.
    return std::lower_bound(m_x.begin(), m_x.end(), x,
                            [](qint64 a, double b) { return double(a) < b; }) -
           m_x.begin();
}

qint64 RunSeries::lowerBoundFrom(double x, qint64 from, qint64 guess) const
{
    // Galloping out from the guess: steps that double until x lies between two probes, then a
    // binary search between them. A good guess costs a few probes.
    const qint64 n = size();
    from = std::clamp<qint64>(from, 0, n);
    const auto before = [&](qint64 i) { return double(m_x[std::size_t(i)]) < x; };
    qint64 low = from; // every reading before low lies before x
    qint64 high = n;   // the answer is at most high
    // A negative guess counts as 0, and the probe is kept within [from, n].
    qint64 probe = std::clamp<qint64>(from + std::max<qint64>(guess, 0), from, n);
    qint64 step = 1;
    // Probe before x: gallop forward over low + 1, low + 2, low + 4 and so on, raising low at each
    // probe passed. Example: from 0, guess 10 and answer 13 probe 10, 11 and 13, then search [12,
    // 13).
    if (probe < n && before(probe)) {
        low = probe + 1;
        for (probe = low; probe < n && before(probe); probe = low + step, step *= 2)
            low = probe + 1;
        high = std::min(probe, n);
    } else {
        // Otherwise gallop backward, lowering high while the probes are not before x; the probe
        // that is before x bounds low.
        high = probe;
        for (probe = high - 1; probe >= low && !before(probe); probe = high - step, step *= 2)
            high = probe;
        low = std::max(probe + 1, low);
    }
    return std::lower_bound(m_x.begin() + low, m_x.begin() + high, x,
                            [](qint64 a, double b) { return double(a) < b; }) -
           m_x.begin();
}

qint64 RunSeries::upperBound(double x) const
{
    return std::upper_bound(m_x.begin(), m_x.end(), x,
                            [](double a, qint64 b) { return a < double(b); }) -
           m_x.begin();
}

RunSummary RunSeries::summary(RunTrace trace, qint64 from, qint64 to) const
{
    RunSummary s;
    from = std::max<qint64>(from, 0);
    to = std::min(to, size());
    const int t = int(trace);
    const auto addOne = [&](qint64 i) {
        if (shown(trace, i))
            s.add(m_values[t][std::size_t(i)], i);
        else if (overload(trace, i))
            ++s.overloads;
    };
    qint64 i = from;
    // The readings up to the first block boundary, the whole blocks, then the rest.
    for (; i < to && i % kBlock != 0; ++i)
        addOne(i);
    // After the first loop, i is a multiple of kBlock, so whole blocks merge in ascending order as
    // merge expects; a partial block at `to` is added reading by reading.
    for (; i + kBlock <= to; i += kBlock)
        s.merge(m_blocks[std::size_t(i / kBlock)].traces[t]);
    for (; i < to; ++i)
        addOne(i);
    return s;
}

RunMarks RunSeries::marks(qint64 from, qint64 to) const
{
    RunMarks m;
    from = std::max<qint64>(from, 0);
    to = std::min(to, size());
    const auto addOne = [&](qint64 i) {
        const std::uint16_t f = m_flags[std::size_t(i)];
        const int function = (f >> 5) & 7;
        // Function field 0 sets the unknown bit, and any other value sets bit code - 1, as append
        // does for block marks.
        m.functions |= function == 0 ? kUnknownFunctionBit : std::uint8_t(1u << (function - 1));
        m.types |= std::uint8_t(1u << ((f >> 8) & 7));
        m.units |= std::uint8_t(1u << ((f >> 11) & 3));
    };
    qint64 i = from;
    for (; i < to && i % kBlock != 0; ++i)
        addOne(i);
    for (; i + kBlock <= to; i += kBlock)
        m.merge(m_blocks[std::size_t(i / kBlock)].marks);
    for (; i < to; ++i)
        addOne(i);
    return m;
}

bool RunSeries::extremes(RunTrace trace, qint64 from, qint64 to, double &min, double &max) const
{
    from = std::max<qint64>(from, 0);
    to = std::min(to, size());
    const int t = int(trace);
    const std::uint16_t bit = shownBit(trace);
    // Starting at +inf and -inf, low stays above high when nothing is shown, which gives the false
    // result.
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    // Level -1 is a single reading, level L a pyramid block of kFan^(L+1) readings. Up: the
    // largest blocks that `from` is aligned to, growing; then down: the largest that still fit.
    const auto take = [&](int level) {
        if (level < 0) {
            if (m_flags[std::size_t(from)] & bit) {
                const double v = m_values[t][std::size_t(from)];
                low = std::min(low, v);
                high = std::max(high, v);
            }
            ++from;
            return;
        }
        // Level L covers 2^(3(L+1)) readings, so from >> shift indexes that level's entry.
        const int shift = kFanBits * (level + 1);
        const Extremes &e = m_extremes[t][level][std::size_t(from >> shift)];
        low = std::min(low, e.low);
        high = std::max(high, e.high);
        from += qint64(1) << shift;
    };
    const auto sizeOf = [](int level) { return qint64(1) << (kFanBits * (level + 1)); };
    int level = -1;
    // Example: from 3, to 100 takes singles 3-7, climbs to level 0 at 8, cannot reach level 1
    // because 64 + 64 > 100, takes level-0 blocks up to 96 and breaks; the descent then takes
    // singles 96-99.
    while (from < to) {
        const qint64 next = sizeOf(level + 1);
        if (level + 1 < kLevels && (from & (next - 1)) == 0 && from + next <= to) {
            ++level;
            continue;
        }
        // Break once the current level's block would overrun `to`; the loop below finishes with
        // smaller sizes.
        if (from + sizeOf(level) > to) break;
        take(level);
    }
    for (; from < to; --level)
        while (from + sizeOf(level) <= to)
            take(level);
    if (low > high) return false;
    min = low;
    max = high;
    return true;
}

qint64 RunSeries::firstShown(RunTrace trace, qint64 from, qint64 to) const
{
    from = std::max<qint64>(from, 0);
    to = std::min(to, size());
    const std::uint16_t bit = shownBit(trace);
    qint64 i = from;
    while (i < to) {
        // A block whose summary counts no shown reading is skipped whole. i may pass `to`, which
        // then ends the loop.
        if ((i & (kBlock - 1)) == 0 &&
            m_blocks[std::size_t(i / kBlock)].traces[int(trace)].count == 0) {
            i += kBlock; // a block with nothing shown, as in a long OL stretch
            continue;
        }
        if (m_flags[std::size_t(i)] & bit) return i;
        ++i;
    }
    return to;
}

qint64 RunSeries::lastShown(RunTrace trace, qint64 from, qint64 to) const
{
    from = std::max<qint64>(from, 0);
    to = std::min(to, size());
    const std::uint16_t bit = shownBit(trace);
    qint64 i = to - 1;
    while (i >= from) {
        // The backward scan skips from a block's last index in the same way.
        if ((i & (kBlock - 1)) == kBlock - 1 &&
            m_blocks[std::size_t(i / kBlock)].traces[int(trace)].count == 0) {
            i -= kBlock;
            continue;
        }
        if (m_flags[std::size_t(i)] & bit) return i;
        --i;
    }
    return from - 1;
}

qint64 RunSeries::memoryBytes() const
{
    // Capacity rather than size, so space reserved but not yet used is counted.
    qint64 bytes =
        qint64(m_x.capacity() * sizeof(qint64) + m_values[0].capacity() * sizeof(double) +
               m_values[1].capacity() * sizeof(double) +
               m_flags.capacity() * sizeof(std::uint16_t) + m_blocks.capacity() * sizeof(Block));
    for (const auto &levels : m_extremes)
        for (const auto &level : levels)
            bytes += qint64(level.capacity() * sizeof(Extremes));
    return bytes;
}

void FollowLog(RunSeries &series, const SharedState &state)
{
    // Records are numbered from 1, so reading i comes from record i + 1. A log shorter than the
    // series is rebuilt from its start.
    if (state.DataCount < series.size()) series.clear();
    // The whole log is reserved at once when the series starts empty.
    if (series.isEmpty()) series.reserve(state.DataCount);
    for (qint64 n = series.size() + 1; n <= state.DataCount; ++n)
        series.append(RunReadingOf(state.record(std::int32_t(n))));
}
