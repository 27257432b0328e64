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

// A row of the data table: NO., FUNC, DATA, UNIT (empty where the frame showed none), TIME.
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

// Logs the reading as the next one: record, running extremes, the shown unit, and the newest
// page unless the user browses. None when the log is full: then nothing changes.
std::optional<FrameOutcome> ReceiveFrame(SharedState &state, const DecodedReading &reading,
                                         const QDateTime &now, const QLocale &locale = QLocale());
// The same for a frame's bytes, decoded in `locale`.
std::optional<FrameOutcome> ReceiveFrame(SharedState &state, const MeterFrame &frame,
                                         const QDateTime &now, const QLocale &locale = QLocale());

// The table's row of a logged reading, received or opened from a file.
TableRow TableRowFor(const DataRecord &record);

// The unit the display showed with the reading; empty where the frame showed none. A record of
// an older file, which kept only the unit carried on, gives that (but the sign shown before any
// frame showed one).
QString UnitShownText(const DataRecord &record);

// Everything a record holds but its number, from the decoded reading. The unit is the
// reading's own, or `shownUnit` (the one the display kept) when it has none.
void FillRecord(DataRecord &record, const DecodedReading &reading, const QString &shownUnit,
                const QDateTime &arrival, const QLocale &locale);
