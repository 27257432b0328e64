// The one owner of a run's readings: the log every window shows (the shared state), the journal
// that keeps it safe on disk, and the recording. A frame from the link comes in here, is decoded
// once, logged, recorded, and what each view shows for it goes out; an opened run, "new", the
// full log and the end of the run go through here too. The window program and the headless
// recorder each hold one; it needs nothing but Qt Core.
#pragma once

#include "alarmmonitor.h"
#include "arrivedframe.h"
#include "diskwriter.h"
#include "journal.h"
#include "receivecycle.h"
#include "recording.h"
#include "runevent.h"
#include "sharedstate.h"

#include <functional>
#include <memory>
#include <optional>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>

class RunLog : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString journalFolder;       // empty: no journal
        QString legacyJournalFolder; // where an earlier version journalled: offered, then emptied
        int journalRetryMs = 3000;   // how often a journal that cannot be written is tried again
        int syncIntervalMs = 1000;
        std::function<void()> beforeJournalSync; // on the writer's thread (a test's slow disk)
        // Nobody to ask when the log is full: it begins again, its readings being in the
        // recording (the headless recorder).
        bool startAfreshWhenFull = false;
    };

    // A saved run taken into the log: what the panel's minimum and maximum show for it.
    struct Replaced
    {
        std::optional<QString> minText;
        std::optional<QString> maxText;
    };

    explicit RunLog(Options options, QObject *parent = nullptr);
    ~RunLog() override;

    // Every window reads the log here; the page commands move its page.
    SharedState &state() { return m_state; }
    const SharedState &state() const { return m_state; }

    // Finds the readings earlier runs left (held until settled, see journal()) and starts this
    // run's journal. Nothing without a journal folder.
    void openJournal();
    Journal *journal() { return m_journal.get(); }
    // Where the link hands each frame before this thread takes it: into the journal; none
    // without a journal folder.
    FrameTap *frameTap() { return m_options.journalFolder.isEmpty() ? nullptr : &m_writer; }
    Recording &recording() { return m_recording; }
    const Recording &recording() const { return m_recording; }
    // The alarms on the readings: every reading received is judged, logged or not.
    AlarmMonitor &alarms() { return m_alarms; }
    // The alarms' rises and falls among the log's readings, in order (at most kMaxRunEvents,
    // the first; eventsDropped() counts those past it). They go into the recording as they
    // happen, and with the log into its text report and its export for spreadsheets.
    const QList<RunEvent> &events() const { return m_events; }
    qint64 eventsDropped() const { return m_eventsDropped; }

    // A frame from the link, logged and recorded. None when the log is full (then it is only
    // recorded); the caller asks the user when the outcome says the log became full.
    std::optional<FrameOutcome> accept(const ArrivedFrame &frame);
    // The log begins again ("new", a full log saved or given up); the journal follows.
    void clear();
    // The log becomes a saved run's readings (at most a log's worth), numbered from 1, the page
    // on the newest; the running minimum and maximum are theirs, and so are the events, counted
    // among those readings.
    Replaced replace(const QList<DataRecord> &records, const QList<RunEvent> &events = {});
    // The end of the run: the recording ends, and the journal goes when the readings were
    // saved or given up (`settled`). False when the recording's last writes failed
    // (recording().error() says why).
    bool finish(bool settled);

    // Whether a frame would be taken at all: a full log takes none unless it is recorded or
    // judged by the alarms.
    bool wantsFrames() const;

Q_SIGNALS:
    void wantsFramesChanged(bool wanted);

private:
    void takeNews();
    void noteAlarm(const AlarmEvent &event);
    void startAfresh(quint64 firstSeq);
    void tellWantsFrames();

    Options m_options;
    const QLocale m_locale;
    SharedState m_state;
    DiskWriter m_writer;
    std::unique_ptr<Journal> m_journal;
    Recording m_recording;
    AlarmMonitor m_alarms;
    QList<RunEvent> m_events;
    qint64 m_eventsDropped = 0;
    quint64 m_lastSeq = 0; // of the last frame taken in or passed
    bool m_wanted = true;
};
