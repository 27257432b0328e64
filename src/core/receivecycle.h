// One frame's way into the log, worked out without widgets: the reading is logged, the
// shared state moves on, and the result says what each view shows for it.
#pragma once

#include "meterframe.h"
#include "readingrules.h"
#include "sharedstate.h"

#include <array>
#include <optional>
#include <QDateTime>
#include <QLocale>
#include <QString>

// What the live panel's display field shows after a frame.
struct PanelView
{
    QString functionLabel;           // Label2
    bool hold = false;               // Label19
    QString typeText;                // rangelabel
    std::optional<QString> unitSign; // Label3 and Label26; none: they keep their sign
    QString mainText;                // Label4
    std::optional<QString> minText;  // TextMIN, when the minimum moved
    std::optional<QString> maxText;  // TextMAX, when the maximum moved
    bool mem = false;                // Label20
    StatIndicators indicators;       // second reading with its unit, MAX, MIN, AVG
    QString secondText;              // Label25
    QString clockCaption;            // Label17
    QString clockLeft;               // Label18
    QString clockRight;              // Label21
};

// A row of the data table: NO., FUNC, DATA, UNIT (empty without a unit code), TIME.
enum TableColumn
{
    ColumnNo,
    ColumnFunc,
    ColumnData,
    ColumnUnit,
    ColumnTime,
    TableColumnCount
};
using TableRow = std::array<QString, TableColumnCount>;

struct FrameOutcome
{
    PanelView panel;
    TableRow row;
    bool pageFollowed = false; // not browsing: the page moved to the newest reading
    bool logFull = false;      // this reading took the last slot
};

// Logs the frame as the next reading: record, running extremes, the shown unit, and the
// newest page unless the user browses. None when the log is full: then nothing changes.
std::optional<FrameOutcome> ReceiveFrame(SharedState &state, const MeterFrame &frame,
                                         const QDateTime &now, const QLocale &locale = QLocale());

// Everything a record holds but its number, from the decoded reading.
void FillRecord(DataRecord &record, const DecodedReading &reading, const QString &unit,
                const QDateTime &arrival, const QLocale &locale);

// The record a frame makes without touching the log: for a recording while the log is full.
// The unit is the frame's, or the one the panel shows.
DataRecord RecordOfFrame(const MeterFrame &frame, const QString &shownUnit,
                         const QDateTime &arrival, const QLocale &locale = QLocale());
