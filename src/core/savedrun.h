// Saved runs read back into the log: the text report, the "to_xls" CSV and the spreadsheet-ready
// CSV (an export or a recording) that the program writes, each line turned back into the
// reading it was, in bounded memory however long the file, and the events (alarms rising and
// falling) among them back into their places. A file that is not one of them is refused with the
// reason.
#pragma once

#include "receivecycle.h"
#include "runevent.h"
#include "sharedstate.h"

#include <functional>
#include <optional>
#include <QByteArrayView>
#include <QList>
#include <QString>

struct SavedRun
{
    enum class Kind
    {
        None,
        TextReport,
        ExportCsv,
        SpreadsheetCsv, // read by its own reader (spreadsheetcsv.h)
    };
    Kind kind = Kind::None;
    QList<DataRecord> records; // the last readings, at most a log's worth, oldest first
    qint64 found = 0;          // every reading in the file
    // The events of the readings kept, `after` counting those readings (at most
    // kMaxRunEvents, the last).
    QList<RunEvent> events;
    QString refusal;        // why the file is no saved run, for the user; empty when it is
    bool cancelled = false; // the reading was stopped (and the refusal says so)
};

// Told how far the reading has come, a few hundred times over a file; false stops it.
using ReadProgress = std::function<bool(qint64 bytesRead, qint64 bytesTotal)>;

// The readings of a saved run, numbered 1, 2, 3... as the log numbers them; a file of more
// readings than a log holds gives its last MaxLogSize. The text report's and the quoted CSV's
// readings get back the times of their time texts (see timetext.h), where those read.
SavedRun ReadSavedRun(const QString &path, const ReadProgress &progress = {});
// The same from an open file, read from its start.
SavedRun ReadSavedRun(int fd, const ReadProgress &progress = {});

// The log becomes these readings, numbered from 1, the page on the newest as after the last of
// them had just been received.
void TakeIntoLog(SharedState &state, const QList<DataRecord> &records);

// One reading's line of each kind (line end taken off) as the record the program logged;
// none for a line that is no reading of that kind. The number is the file's own.
std::optional<DataRecord> RecordFromReportLine(QByteArrayView line);
std::optional<DataRecord> RecordFromCsvLine(QByteArrayView line);

// A data text as the log keeps it ("25.3/24.8", "OL/.5", "25.3/", in any locale's decimal mark)
// back into the main reading's value; none when it is no data text. An overloaded main display
// kept no number: it gives 0.
std::optional<double> ValueFromDataText(QStringView dataText);
// The second reading of such a data text ("25.3/24.8" gives 24.8); none for OL, for no number
// and for what is no data text.
std::optional<double> SecondValueFromDataText(QStringView dataText);
