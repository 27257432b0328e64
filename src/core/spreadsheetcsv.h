// The spreadsheet-ready CSV of recordings and of the second export: RFC 4180, UTF-8 without BOM,
// CR LF, a heading, ISO 8601 local time with offset, plain numbers with a dot whatever the
// locale, empty where the display shows no number. Its reader makes the records back.
#pragma once

#include "sharedstate.h"

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>

namespace SpreadsheetCsv {

// A time as the file writes it: "2026-12-13T17:04:15.123+01:00", the offset always given.
QByteArray timeField(const QDateTime &when);

// "time,reading,function,main,second,unit,flags" and CR LF.
QByteArray heading();

// One reading's line, CR LF included. `reading` is the log's number in an export and the count
// since the recording began in a recording. A record without display marks (made from an older
// file's texts) takes its numbers from its data text, read in `locale`.
QByteArray line(const DataRecord &record, qint64 reading, const QLocale &locale = QLocale());

// The whole log, oldest first, numbered as in the log.
QByteArray exportBytes(const SharedState &state, const QLocale &locale = QLocale());

// Whether the bytes start as such a file does (its heading), to tell it from other files.
bool looksLikeOne(const QByteArray &bytes);

struct ReadResult
{
    QString error;             // why the file was refused; empty when it was read
    QList<DataRecord> records; // the last `keepLast` readings, oldest first, numbered from 1
    qint64 total = 0;          // readings in the file
    bool ok() const { return error.isEmpty(); }
};

// The records as the program made them live: texts in `locale`'s form, the time text from the
// written wall-clock time. A hidden second reading (single input) comes back with no text, and
// an overloaded main display with the value 0: the file does not hold them.
ReadResult read(const QByteArray &bytes, const QLocale &locale = QLocale(),
                qsizetype keepLast = MaxLogSize);

} // namespace SpreadsheetCsv
