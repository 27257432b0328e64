/*
 * Routes each arrived frame: it is decoded once, logged through ReceiveFrame, and its record goes
 * to the recording and the alarm monitor, even when the log is full but either of them still wants
 * it. Status from the disk writer reaches takeNews through a queued call and is applied to the
 * journal and the recording. Clearing, replacing and finishing keep the events list and the
 * journal in step with the log. tellWantsFrames emits its signal only when wantsFrames() changes.
 */
#include "runlog.h"

#include "alarmtexts.h"
#include "readingrules.h"
#include "savedrun.h"

RunLog::RunLog(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options)),
      m_writer({m_options.journalFolder, m_options.syncIntervalMs, m_options.journalRetryMs,
                m_options.beforeJournalSync}),
      m_recording(m_writer, [this] { takeNews(); })
{
    ResetToStartupDefaults(m_state);
    // The queued invocation runs takeNews later from this object's event loop instead of inside
    // the callback.
    m_writer.status().setOnItems(
        [this] { QMetaObject::invokeMethod(this, &RunLog::takeNews, Qt::QueuedConnection); });
    connect(&m_recording, &Recording::recordingChanged, this, &RunLog::tellWantsFrames);
    connect(&m_alarms, &AlarmMonitor::settingsChanged, this, &RunLog::tellWantsFrames);
    // Before anyone else hears of it: the recording has the event in its place, right after
    // the reading that caused it.
    connect(&m_alarms, &AlarmMonitor::alarmChanged, this, &RunLog::noteAlarm);
}

RunLog::~RunLog()
{
    // Clearing the callback before destruction stops it from queuing further calls to takeNews.
    m_writer.status().setOnItems({});
}

void RunLog::openJournal()
{
    // The journal opens at most once; a second call keeps the existing one.
    if (m_options.journalFolder.isEmpty() || m_journal) return;
    m_journal = std::make_unique<Journal>(m_options.journalFolder, m_writer,
                                          m_options.legacyJournalFolder, m_options.journalRetryMs);
    // A journal that cannot be written now is told and tried again; the run goes on meanwhile.
    m_journal->open();
}

void RunLog::takeNews()
{
    for (const DiskWriter::Status &status : m_writer.status().take()) {
        if (m_journal) m_journal->apply(status);
        m_recording.apply(status);
    }
}

std::optional<FrameOutcome> RunLog::accept(const ArrivedFrame &frame)
{
    // std::max keeps m_lastSeq from moving back, and clear() starts the journal just after it.
    m_lastSeq = std::max(m_lastSeq, frame.seq);
    if (m_journal) m_journal->noteBacklog(m_writer.backlog());
    // Here the log is emptied before decoding, so this frame becomes the first reading of the new
    // log.
    if (m_state.isFull() && m_options.startAfreshWhenFull) startAfresh(frame.seq);
    const DecodedReading reading = DecodeFrame(frame.frame, m_locale);
    std::optional<FrameOutcome> outcome = ReceiveFrame(m_state, reading, frame.wall, m_locale);
    if (!outcome) {
        // The log is full, its question perhaps open: the recording and the alarms still take
        // the reading.
        if (m_journal) m_journal->pass(frame.seq);
        if (m_recording.isRecording() || m_alarms.armed()) {
            DataRecord record;
            FillRecord(record, reading, m_state.shownUnit, frame.wall, m_locale);
            m_recording.take(record);
            m_alarms.take(record);
        }
        return outcome;
    }
    // After ReceiveFrame, the new reading is the record at DataCount, since records are numbered
    // from 1.
    m_recording.take(m_state.record(m_state.DataCount));
    m_alarms.take(m_state.record(m_state.DataCount));
    if (outcome->logFull) tellWantsFrames();
    return outcome;
}

void RunLog::noteAlarm(const AlarmEvent &alarm)
{
    // `after` is the reading count at this moment, so the event sits right after the reading that
    // raised it.
    const RunEvent event{m_state.DataCount, alarm.time, AlarmEventText(alarm)};
    m_recording.takeEvent(event);
    // Past kMaxRunEvents only the count of dropped events grows; the recording has already taken
    // this event.
    if (m_events.size() < kMaxRunEvents)
        m_events.append(event);
    else
        ++m_eventsDropped;
}

void RunLog::clear()
{
    startAfresh(m_lastSeq + 1);
}

void RunLog::startAfresh(quint64 firstSeq)
{
    m_state.clearLog();
    m_events.clear();
    m_eventsDropped = 0;
    if (m_journal) m_journal->startAfresh(firstSeq, m_state.shownUnit);
    tellWantsFrames();
}

RunLog::Replaced RunLog::replace(const QList<DataRecord> &records, const QList<RunEvent> &events)
{
    TakeIntoLog(m_state, records);
    // Those among the readings taken.
    m_events.clear();
    m_eventsDropped = 0;
    for (const RunEvent &event : events) {
        // Events placed after the last reading taken (the log keeps at most a log's worth) are
        // counted as dropped, as are those past the cap.
        if (event.after > m_state.DataCount || m_events.size() == kMaxRunEvents)
            ++m_eventsDropped;
        else
            m_events.append(event);
    }
    // The journal mirrors the log: readings that arrive later follow these in it.
    if (m_journal)
        m_journal->replace(
            std::span<const DataRecord>(m_state.DataRecords).first(std::size_t(m_state.DataCount)),
            m_lastSeq + 1);
    // The panel's extremes are the opened run's, by the rule the live readings follow.
    Replaced out;
    // The readings are replayed through UpdateExtremes in order, so the texts match what live
    // readings would have left; only the text before the first '/' is kept.
    m_state.varmin = m_state.varmax = kUnsetExtreme;
    for (std::int32_t n = 1; n <= m_state.DataCount; ++n) {
        const DataRecord &r = m_state.record(n);
        const ExtremesChange change = UpdateExtremes(m_state.varmin, m_state.varmax, r.Value);
        const QString mainText = r.DataText.section(QLatin1Char('/'), 0, 0);
        if (change.minChanged) out.minText = mainText;
        if (change.maxChanged) out.maxText = mainText;
    }
    tellWantsFrames();
    return out;
}

bool RunLog::finish(bool settled)
{
    const bool recorded = m_recording.stop();
    // Without `settled`, the journal stays on disk.
    if (settled && m_journal) m_journal->remove();
    return recorded;
}

bool RunLog::wantsFrames() const
{
    return !m_state.isFull() || m_recording.isRecording() || m_alarms.armed() ||
           m_options.startAfreshWhenFull;
}

void RunLog::tellWantsFrames()
{
    // m_wanted starts true, so the first signal comes only when frames stop being wanted.
    if (wantsFrames() == m_wanted) return;
    m_wanted = wantsFrames();
    Q_EMIT wantsFramesChanged(m_wanted);
}
