/*
 * Builds every scenario frame from its index alone, keeping no state between calls, so any frame
 * can be rebuilt on demand. ScenarioFrame picks the generator. Most generators start from the ramp
 * frame and change a few fields. Mixed re-enters ScenarioFrame for another scenario, and Count
 * writes the index itself into both displays so that CountIndex can recover it. The clock fields
 * come from SetClockForIndex, and StoredReading gives fixed values for each slot of the
 * stored-readings answer.
 */
#include "scenarios.h"

#include <algorithm>
#include <cmath>

namespace {

// A triangle from 20.0 to 100.0 and back in 0.1 steps: a slow warm-up and cool-down.
int rampTenths(quint64 index)
{
    // t runs 0..1599, rising for t < 800 and falling after. Example: index 900 gives 200 + (1600 -
    // 900) = 900 tenths, which is 90.0.
    const int t = static_cast<int>(index % 1600);
    return 200 + (t < 800 ? t : 1600 - t);
}

DisplayValue tenthsValue(int tenths)
{
    return DisplayValueFromDouble(tenths / 10.0);
}

FrameFields rampFrame(quint64 index)
{
    FrameFields f;
    f.functionCode = 0;
    const int main = rampTenths(index);
    f.main = tenthsValue(main);
    // T2 follows T1 a little behind and cooler.
    f.second = tenthsValue(main - 25 - static_cast<int>(index % 7));
    f.typeCode = 1; // K
    f.unitCode = 1; // Celsius
    SetClockForIndex(f, index);
    return f;
}

FrameFields singleFrame(quint64 index)
{
    FrameFields f = rampFrame(index);
    f.singleInput = true;
    // Single-input frames carry a zero second display and no statistics mode.
    f.second = tenthsValue(0);
    f.statMode = 0;
    return f;
}

FrameFields overloadFrame(quint64 index)
{
    FrameFields f = rampFrame(index);
    // OL falls on indices 4, 9, 14, ... for main and on 7, 17, 27, ... for second.
    if (index % 5 == 4) f.main.overload = true;
    if (index % 10 == 7) f.second.overload = true;
    return f;
}

FrameFields negativeFrame(quint64 index)
{
    FrameFields f = rampFrame(index);
    // -50.0 up to +10.0 in 0.5 steps, through an exact zero.
    const int main = -500 + 5 * static_cast<int>(index % 121);
    f.main = tenthsValue(main);
    f.second = tenthsValue(main - 100);
    f.typeCode = 3; // T, the type for cold work
    return f;
}

FrameFields typesFrame(quint64 index)
{
    FrameFields f = rampFrame(index);
    // The type changes every frame, the unit every 8 frames and the function every 32, so 128
    // frames cover every combination.
    f.typeCode = static_cast<int>(index % 8);
    f.unitCode = static_cast<int>((index / 8) % 4);
    f.functionCode = static_cast<int>((index / 32) % 4);
    return f;
}

FrameFields statsFrame(quint64 index)
{
    FrameFields f = rampFrame(index);
    // The mode changes every frame, HOLD every 4, MEM every 8 and the clock mode every 16, so the
    // pattern repeats after 32 frames.
    f.statMode = static_cast<int>(index % 4);
    f.hold = (index / 4) % 2 == 1;
    f.mem = (index / 8) % 2 == 1;
    f.clockMinSec = (index / 16) % 2 == 1;
    return f;
}

FrameFields furnaceFrame(quint64 index)
{
    FrameFields f = rampFrame(index);
    const double main = FurnaceMain(index);
    f.main = DisplayValueFromDouble(main);
    // Main keeps its value even while flagged OL.
    f.main.overload = FurnaceOpen(index);
    f.second = DisplayValueFromDouble(main - 3);
    return f;
}

// Mixed cycles through these six in this order; Count and Furnace are not among them.
constexpr Scenario kMixedOrder[] = {Scenario::Ramp,     Scenario::Single, Scenario::Overload,
                                    Scenario::Negative, Scenario::Types,  Scenario::Stats};

} // namespace

const QList<ScenarioInfo> &AllScenarios()
{
    // Built once on first call. Its order is the help order and also the search order for the
    // lookups below.
    static const QList<ScenarioInfo> list{
        {Scenario::Ramp, QStringLiteral("ramp"),
         QStringLiteral("both inputs, T1 ramps 20.0..100.0 and back, T2 a little cooler; "
                        "type K, Celsius, clock running")},
        {Scenario::Single, QStringLiteral("single"),
         QStringLiteral("single-input presentation (byte 1 = 19), no statistics mode")},
        {Scenario::Overload, QStringLiteral("overload"),
         QStringLiteral("the ramp with the main display OL every 5th frame and the second every "
                        "10th")},
        {Scenario::Negative, QStringLiteral("negative"),
         QStringLiteral("type T from -50.0 up to +10.0 through zero, T2 10 degrees lower")},
        {Scenario::Types, QStringLiteral("types"),
         QStringLiteral("every type code 0..7 under every unit code 0..3, and every function "
                        "code")},
        {Scenario::Stats, QStringLiteral("stats"),
         QStringLiteral("MAX/MIN/AVG cycling with HOLD, MEM and both clock modes")},
        {Scenario::Mixed, QStringLiteral("mixed"),
         QStringLiteral("20 frames of each of the above in turn")},
        {Scenario::Count, QStringLiteral("count"),
         QStringLiteral("frame n shows n: main n mod 50000, second n / 50000 (whole numbers), "
                        "so every reading can be checked")},
        {Scenario::Furnace, QStringLiteral("furnace"),
         QStringLiteral("T1 heats 20.0..80.0 and cools back in 0.5 steps (240 frames), T2 3 "
                        "degrees behind; every 4th cycle ends with T1 open (OL) for 60 frames")},
    };
    return list;
}

std::optional<Scenario> ScenarioFromName(const QString &name)
{
    for (const ScenarioInfo &info : AllScenarios())
        if (info.name.compare(name, Qt::CaseInsensitive) == 0) return info.id;
    return std::nullopt;
}

QString ScenarioName(Scenario scenario)
{
    for (const ScenarioInfo &info : AllScenarios())
        if (info.id == scenario) return info.name;
    // A value not in the list gives an empty name.
    return {};
}

namespace {

// Whole numbers below this show without a decimal and never overload.
constexpr quint64 kCountBase = 50000;

FrameFields countFrame(quint64 index)
{
    FrameFields f;
    // Index 123456 gives main 23456 and second 2; indices at or above 50000 squared wrap.
    f.main.raw = std::uint16_t(index % kCountBase);
    f.second.raw = std::uint16_t((index / kCountBase) % kCountBase);
    f.typeCode = 1;
    f.unitCode = 1;
    SetClockForIndex(f, index);
    return f;
}

} // namespace

void SetClockForIndex(FrameFields &fields, quint64 index)
{
    // Two frames make one second; index 7201 gives elapsed 3600, which is 01:00:00. Hours wrap at
    // 24.
    const quint64 elapsed = index / 2;
    fields.seconds = static_cast<std::uint8_t>(elapsed % 60);
    fields.minutes = static_cast<std::uint8_t>((elapsed / 60) % 60);
    fields.hours = static_cast<std::uint8_t>((elapsed / 3600) % 24);
}

std::optional<quint64> CountIndex(double mainValue, double secondValue)
{
    // Rejects negative, fractional and too-large values, none of which a count frame can show.
    // (23456, 2) gives back 123456.
    if (mainValue < 0 || mainValue >= kCountBase || secondValue < 0 || secondValue >= kCountBase ||
        mainValue != std::floor(mainValue) || secondValue != std::floor(secondValue))
        return std::nullopt;
    return quint64(secondValue) * kCountBase + quint64(mainValue);
}

FrameFields ScenarioFrame(Scenario scenario, quint64 index)
{
    switch (scenario) {
    case Scenario::Ramp:
        return rampFrame(index);
    case Scenario::Single:
        return singleFrame(index);
    case Scenario::Overload:
        return overloadFrame(index);
    case Scenario::Negative:
        return negativeFrame(index);
    case Scenario::Types:
        return typesFrame(index);
    case Scenario::Stats:
        return statsFrame(index);
    case Scenario::Furnace:
        return furnaceFrame(index);
    case Scenario::Mixed: {
        const auto segments = static_cast<quint64>(std::size(kMixedOrder));
        // index / 20 picks the segment. Index 45 is segment 2, which is Overload called with 45
        // itself, not with the offset inside the segment.
        return ScenarioFrame(kMixedOrder[(index / kMixedSegmentFrames) % segments], index);
    }
    case Scenario::Count:
        return countFrame(index);
    }
    // Reached only for a value outside the enumerators.
    return rampFrame(index);
}

double FurnaceMain(quint64 index)
{
    const int t = static_cast<int>(index % kFurnaceCycleFrames);
    // min(t, 240 - t) peaks at 120, which is 80.0. For t = 200 the minimum is 40, which is 40.0.
    return 20.0 + 0.5 * std::min(t, kFurnaceCycleFrames - t);
}

bool FurnaceOpen(quint64 index)
{
    // Cycles 3, 7, 11, ... are open from t = 180 on. Index 900 is cycle 3 with t = 180, so it is
    // open.
    return (index / kFurnaceCycleFrames) % 4 == 3 &&
           index % kFurnaceCycleFrames >= kFurnaceCycleFrames - kFurnaceOpenFrames;
}

// With i from 0 to 4, the clock shows 10:00:00 through 10:20:00 and main runs 21.5 to 24.3.
FrameFields StoredReading(int i)
{
    FrameFields f;
    f.mem = true;
    f.main = DisplayValueFromDouble(21.5 + 0.7 * i);
    f.second = DisplayValueFromDouble(20.1 + 0.4 * i);
    f.typeCode = 1;
    f.unitCode = 1;
    f.hours = 10;
    f.minutes = static_cast<std::uint8_t>(5 * i);
    f.seconds = 0;
    return f;
}
