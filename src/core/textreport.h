// The plain-text copy of the reading log: title line, empty line, one line per reading,
// oldest first. Items are separated by one tab; lines end in CR LF; UTF-8. Where the run had
// events (alarms rising and falling), an empty line follows the readings and then one line an
// event: the number of the reading it came after, its time as the readings' times are written,
// and its words.
#pragma once

#include "runevent.h"
#include "sharedstate.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <span>

inline const QString kReportTitle = QStringLiteral("Vantrel DATA REPORT");
inline const QString kLoggerReportTitle = QStringLiteral("Vantrel Data Logger");
inline constexpr char kReportSeparator = '\t';

QByteArray TextReportBytes(const SharedState &state, const QString &title, const QDateTime &now,
                           const QLocale &locale = QLocale(), const QList<RunEvent> &events = {});
// The same report of readings held apart from the log (those an earlier run left behind).
QByteArray TextReportBytes(std::span<const DataRecord> records, const QString &title,
                           const QDateTime &now, const QLocale &locale = QLocale(),
                           const QList<RunEvent> &events = {});
inline QByteArray TextReportBytes(const QList<DataRecord> &records, const QString &title,
                                  const QDateTime &now, const QLocale &locale = QLocale())
{
    return TextReportBytes(
        std::span<const DataRecord>(records.constData(), static_cast<std::size_t>(records.size())),
        title, now, locale);
}

struct SaveOutcome
{
    bool ok = false;
    QString error; // why it failed, for the user
};

// Writes the bytes through a save file: on failure an older file of that name stays whole.
SaveOutcome SaveBytes(const QString &path, const QByteArray &bytes);
