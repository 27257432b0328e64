// Something that happened during a run besides its readings (an alarm rising or falling), kept in
// place among them: in the log, the recording, the export for spreadsheets and the text report.
// Held as its words and its time, so a file's events come back as they were written.
#pragma once

#include "sharedstate.h"

#include <QDateTime>
#include <QList>
#include <QString>

struct RunEvent
{
    // How many of the run's readings came before it: in the log, the number of the last one.
    qint64 after = 0;
    QDateTime time;
    QString text;            // "alarm rises: T1 high limit 850 ℃; ...", one line
    bool offsetKnown = true; // false for a time read back from a text report's time text
    friend bool operator==(const RunEvent &, const RunEvent &) = default;
};

// A log keeps as many events as readings; a run that rises and falls more often than that keeps
// the first ones (the recording has them all).
inline constexpr qsizetype kMaxRunEvents = MaxLogSize;

// Of events in order, those of a run's last readings, its first `readingsLeftOut` readings left
// out: the events before them go, and at most kMaxRunEvents stay, the last. `after` is left as
// it was.
inline void DropEventsBefore(QList<RunEvent> &events, qint64 readingsLeftOut)
{
    qsizetype first = 0;
    while (first < events.size() &&
           (events[first].after < readingsLeftOut || events.size() - first > kMaxRunEvents))
        ++first;
    events.remove(0, first);
}
