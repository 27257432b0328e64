/*
 * Runs one recording at a time through a shared DiskWriter, which takes the file's descriptor in
 * startRecording and returns a ticket; a ticket of 0 means no recording runs. take and takeEvent
 * format lines and hand them over with recordLine. apply reads the writer's status to count the
 * lines written and to learn of a failure. stop waits for the writer and then has the owner apply
 * its news; while m_stopping is set, apply keeps the writer's problem in m_lastWord instead of
 * ending the recording.
 */
#include "recording.h"

#include "spreadsheetcsv.h"
#include "usertexts.h"

#include <QDir>

Recording::Recording(DiskWriter &writer, std::function<void()> takeNews, QObject *parent)
    : QObject(parent), m_writer(writer), m_takeNews(std::move(takeNews))
{
}

Recording::~Recording()
{
    // The outcome of the wait is dropped, so nothing is signalled.
    if (isRecording()) m_writer.waitFor(m_writer.stopRecording(), DiskWriter::kStopWaitMs);
}

bool Recording::start(const QString &path, double intervalSeconds, Existing existing,
                      CsvStyle style)
{
    // Replacing the file recorded to would erase what it holds.
    if (isRecording() && RecordingFile::FileIdOf(path) == m_file) {
        m_error = UserText::kRecordingOntoItself;
        return false;
    }
    stop();
    const RecordingFile::Opened opened = RecordingFile::Open(path, existing, style);
    if (opened.fd < 0) {
        m_error = opened.error;
        return false;
    }
    m_error.clear();
    m_path = path;
    m_style = style;
    m_file = opened.id;
    // Numbering goes on from the last reading in a continued file; a new file gives 0.
    m_received = opened.lastReading;
    m_kept = 0;
    m_handed = 0;
    m_eventsUnwritten.clear();
    m_eventsWritten = 0;
    m_anyKept = false;
    m_intervalMs = intervalSeconds > 0 ? qint64(intervalSeconds * 1000.0 + 0.5) : 0;
    m_ticket = m_writer.startRecording(opened.fd, path);
    Q_EMIT recordingChanged(true);
    return true;
}

bool Recording::stop()
{
    if (!isRecording()) return true;
    const DiskWriter::Ticket stopped = m_writer.stopRecording();
    const bool inTime = m_writer.waitFor(stopped, DiskWriter::kStopWaitMs);
    // The writer's last word on this recording: its lines, and whether all went well.
    m_stopping = true;
    m_lastWord.clear();
    // The owner's apply runs inside this call and fills m_lastWord.
    if (m_takeNews) m_takeNews();
    m_stopping = false;
    QString problem = m_lastWord;
    // A writer that did not finish in time overrides whatever it reported.
    if (!inTime) problem = UserText::RecordingNotWrittenInTime(QDir::toNativeSeparators(m_path));
    m_ticket = 0;
    Q_EMIT recordingChanged(false);
    if (problem.isEmpty()) return true;
    m_error = problem;
    Q_EMIT failed(problem);
    return false;
}

void Recording::apply(const DiskWriter::Status &status)
{
    // News about an earlier ticket is ignored.
    if (!isRecording() || status.recording != m_ticket) return;
    // The writer writes in the order handed over: its first lines are the first handed.
    while (!m_eventsUnwritten.isEmpty() && m_eventsUnwritten.first() < status.recordedLines) {
        m_eventsUnwritten.removeFirst();
        ++m_eventsWritten;
    }
    m_kept = status.recordedLines - m_eventsWritten;
    // The writer's problem matters only once it has closed this recording.
    if (status.recordingOpen) return;
    if (m_stopping)
        m_lastWord = status.recordingProblem;
    else if (!status.recordingProblem.isEmpty())
        end(status.recordingProblem);
}

void Recording::end(const QString &problem)
{
    m_error = problem;
    m_writer.stopRecording();
    m_ticket = 0;
    Q_EMIT recordingChanged(false);
    Q_EMIT failed(problem);
}

void Recording::setInterval(double seconds)
{
    m_intervalMs = seconds > 0 ? qint64(seconds * 1000.0 + 0.5) : 0;
    // Cleared so the next reading opens a new interval.
    m_anyKept = false;
}

void Recording::take(const DataRecord &record)
{
    if (!isRecording()) return;
    ++m_received;
    if (m_intervalMs > 0 && record.Arrival.isValid()) {
        const qint64 t = record.Arrival.toMSecsSinceEpoch();
        // The first reading of each interval; a clock set back starts the intervals afresh.
        if (m_anyKept && t >= m_intervalStart && t < m_intervalStart + m_intervalMs) return;
        if (m_anyKept && t >= m_intervalStart)
            m_intervalStart += (t - m_intervalStart) / m_intervalMs * m_intervalMs;
        else
            m_intervalStart = t;
        m_anyKept = true;
    }
    write(SpreadsheetCsv::line(record, m_received, m_style));
}

void Recording::takeEvent(const RunEvent &event)
{
    if (!isRecording()) return;
    // The event's position among the lines handed over, since write has just counted it.
    if (write(SpreadsheetCsv::eventLine(event, m_style))) m_eventsUnwritten.append(m_handed - 1);
}

bool Recording::write(QByteArray line)
{
    // A refused line ends the recording with the message that the disk is behind.
    if (!m_writer.recordLine(std::move(line))) {
        end(UserText::RecordingDiskBehind(QDir::toNativeSeparators(m_path)));
        return false;
    }
    ++m_handed;
    return true;
}
