// The simulator's named scenarios: each frame a pure function of its index, so a test can ask
// what frame k of a scenario holds.
#pragma once

#include "frameencoder.h"

#include <optional>
#include <QList>
#include <QString>
#include <QtGlobal>

enum class Scenario
{
    Ramp,
    Single,
    Overload,
    Negative,
    Types,
    Stats,
    Mixed,
    Count,
    Furnace
};

struct ScenarioInfo
{
    Scenario id;
    QString name;
    QString description;
};

// In the order the help text lists them.
const QList<ScenarioInfo> &AllScenarios();
std::optional<Scenario> ScenarioFromName(const QString &name);
QString ScenarioName(Scenario scenario);

// Frame `index` (0, 1, 2, ...) of the scenario.
FrameFields ScenarioFrame(Scenario scenario, quint64 index);

// The meter's clock runs one second for every two frames (the default rate).
void SetClockForIndex(FrameFields &fields, quint64 index);

// The index a frame of the count scenario carries; none for a frame no count frame makes.
std::optional<quint64> CountIndex(double mainValue, double secondValue);

// What the meter answers to the stored-readings request: this many frames with MEM set.
inline constexpr int kStoredReadingCount = 5;
FrameFields StoredReading(int i); // 0 .. kStoredReadingCount - 1

// A furnace cycle: T1 heats from 20.0 to 80.0 and cools back in 0.5 steps, T2 lags 3 degrees
// behind; every fourth cycle ends with T1 open (OL) for its last kFurnaceOpenFrames frames.
inline constexpr int kFurnaceCycleFrames = 240;
inline constexpr int kFurnaceOpenFrames = 60;
double FurnaceMain(quint64 index); // T1 as sent; OL frames too carry it
bool FurnaceOpen(quint64 index);

// Mixed runs through the other scenarios in this many frames each.
inline constexpr int kMixedSegmentFrames = 20;
