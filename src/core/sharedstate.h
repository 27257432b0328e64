// The reading log and the state that every window shares, owned once and passed by reference.
#pragma once

#include "meterframe.h"

#include <array>
#include <cstdint>
#include <QDateTime>
#include <QString>
#include <vector>

inline constexpr std::int32_t MaxLogSize = 50000;
inline constexpr std::int32_t kPageSize = 100;
// varmax/varmin hold this while unset.
inline constexpr double kUnsetExtreme = 50000.0;
inline const QString kInitialUnitText = QStringLiteral("UNIT");

// What the display showed beside the log's texts, for the spreadsheet-ready file. Records
// made from an older file's texts lack it (known false).
struct DisplayMarks
{
    bool known = false;
    bool mainOverload = false;
    bool secondOverload = false;
    bool singleInput = false;
    bool hold = false;
    bool mem = false;
    std::uint8_t statMode = 0; // 1 MAX, 2 MIN, 3 AVG
    // T1 without singleInput: two inputs, but the file the record came from did not say which.
    InputFunction function = InputFunction::T1;
    bool unitShown = false;  // the frame showed the unit in UnitText (or carried it on)
    bool offsetKnown = true; // Arrival's offset from UTC is the one it arrived with
};

struct DataRecord
{
    std::int32_t No = 0;
    double Value = 0;
    QString FuncText;
    QString TimeText;
    QString UnitText;
    QString DataText;
    // Beyond the texts above: none of the older files writes these.
    double SecondValue = 0;
    QDateTime Arrival; // local time; invalid when unknown
    DisplayMarks Marks;
};

struct PlotPoint
{
    std::int32_t No = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct SharedState
{
    // Slots grow on demand up to MaxLogSize and are never shrunk: clearing only resets the
    // count, and later readings overwrite the old slots.
    std::vector<DataRecord> DataRecords;
    std::int32_t DataCount = 0;
    std::int32_t PageStart = 1;
    std::int32_t PagePoints = 0;
    std::int32_t YRange = 400;
    bool Browsing = false;
    std::array<PlotPoint, kPageSize + 1> PlotPoints{}; // entries 1..100; 0 unused
    double varmax = kUnsetExtreme;
    double varmin = kUnsetExtreme;
    // The unit sign the panel shows: a frame without a unit code keeps the last one, and the
    // record of every reading takes it from here.
    QString shownUnit = kInitialUnitText;

    // Record n, 1-based; n must lie in 1..DataCount (or the slot about to be filled).
    DataRecord &record(std::int32_t n) { return DataRecords[static_cast<std::size_t>(n - 1)]; }
    const DataRecord &record(std::int32_t n) const
    {
        return DataRecords[static_cast<std::size_t>(n - 1)];
    }

    bool isFull() const { return DataCount >= MaxLogSize; }

    // Counts one more reading and returns its slot, or nullptr when the log is full.
    DataRecord *appendRecord();

    // DataCount 0 and Browsing false; the page stays until the next FollowNewestPage.
    void clearLog();
};

// Start-up defaults of the whole shared state.
void ResetToStartupDefaults(SharedState &state);

// The page that holds the newest reading; reads DataCount, writes PageStart and PagePoints only.
void FollowNewestPage(SharedState &state);
