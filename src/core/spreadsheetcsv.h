// The spreadsheet-ready CSV of recordings and of the second export: RFC 4180, UTF-8 without BOM,
// CR LF, a heading, then a line a reading with what the display said: the local time as
// spreadsheets read a date-time (no offset in it) and its offset from UTC beside it, the
// thermocouple type, the input function, the main and second readings as plain numbers (empty
// where the display shows no number), the unit as shown and the indicators, and an empty event
// cell. An event (an alarm rising or falling) is a line of its own among the readings: its time,
// no reading number, empty reading cells and its words in the event cell. Fields and decimals
// follow a CsvStyle. Its reader makes the records and events back, from every style, from the
// layout before the event column and from the older one (time with offset, the type under
// "function", numbers with a dot).
#pragma once

#include "csvstyle.h"
#include "runevent.h"
#include "sharedstate.h"

#include <functional>
#include <optional>
#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>

namespace SpreadsheetCsv {

// A time in ISO 8601 with its offset, "2026-12-13T17:04:15.123+01:00", for lines that name
// a moment outside the file (an alarm's).
QByteArray timeField(const QDateTime &when);

// "time,utc_offset,reading,type,input_function,main,second,unit,flags,event" (with the style's
// separator) and CR LF.
QByteArray heading(CsvStyle style = CsvStyle());

// One reading's line, CR LF included. `reading` is the log's number in an export and the count
// since the recording began in a recording. A record made from an older file's texts takes its
// numbers from its data text and leaves empty what that file did not hold.
QByteArray line(const DataRecord &record, qint64 reading, CsvStyle style = CsvStyle());

// An event's line, CR LF included.
QByteArray eventLine(const RunEvent &event, CsvStyle style = CsvStyle());
// Whether a line (of this layout, in this style) is an event's: its reading cell is empty.
bool isEventLine(QByteArrayView line, CsvStyle style);

// The whole log, oldest first, numbered as in the log, each event after the reading it followed.
QByteArray exportBytes(const SharedState &state, CsvStyle style = CsvStyle(),
                       const QList<RunEvent> &events = {});

// How many readings of the log have no time (those opened from a file that held none, or held
// times in no form the program reads): their time cells are empty in the export.
std::int32_t readingsWithoutTime(const SharedState &state);

// Whether the bytes start as such a file does (a heading of any style or of an earlier
// layout), to tell it from other files.
bool looksLikeOne(const QByteArray &bytes);
// The style of a file that starts with this layout's heading; none for anything else, the
// earlier layouts included: a recording is continued only in the layout and style it was begun
// in.
std::optional<CsvStyle> styleOf(const QByteArray &bytes);

struct ReadResult
{
    QString error;             // why the file was refused; empty when it was read
    QList<DataRecord> records; // the last `keepLast` readings, oldest first, numbered from 1
    qint64 total = 0;          // readings in the file
    // The events among the readings kept (and after the last reading dropped), `after` counting
    // the kept readings before each; at most kMaxRunEvents, the last.
    QList<RunEvent> events;
    // The unit the display showed last, for the next bytes of the same file (read in batches).
    QString unitShown = kInitialUnitText;
    bool ok() const { return error.isEmpty(); }
};

// The records as the program made them live: texts in `locale`'s form, the time text from the
// written wall-clock time, a reading whose display showed no unit with the unit shown before it
// (`unitBefore` for the first lines of bytes that continue a file). A hidden second reading
// (single input) comes back with no text, and an overloaded main display with the value 0: the
// file does not hold them.
ReadResult read(const QByteArray &bytes, const QLocale &locale = QLocale(),
                qsizetype keepLast = MaxLogSize, const QString &unitBefore = kInitialUnitText);

// A file of any length read a batch of lines at a time, in memory bounded by a batch: each
// batch under the file's heading, the unit shown carried from one to the next, a refused line
// named by its place in the file.
class StreamReader
{
public:
    static constexpr qsizetype kBatchLines = 20000;
    // Each batch read: every reading of it, numbered from 1, and its events. False stops.
    using Take = std::function<bool(ReadResult &batch)>;

    StreamReader(QByteArray heading, QLocale locale, Take take);
    // The line `lineNo` of the file (the heading is line 1). False: refused or stopped.
    bool add(QByteArrayView line, qint64 lineNo);
    // The lines still waiting. False: refused or stopped.
    bool finish();

    qsizetype waiting() const { return m_lines; }
    qint64 badLine() const { return m_badLine; } // 0 while none was refused
    const QString &badWhy() const { return m_badWhy; }

private:
    bool readBatch();

    QByteArray m_heading;
    QLocale m_locale;
    Take m_take;
    QString m_unitShown = kInitialUnitText;
    QByteArray m_batch;
    qsizetype m_lines = 0;
    qint64 m_firstLine = 0;
    qint64 m_badLine = 0;
    QString m_badWhy;
};

} // namespace SpreadsheetCsv
