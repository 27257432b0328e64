// A recording: every reading received (or the first of each interval) appended to a file in the
// spreadsheet-ready format, past the log's limit, as it arrives, and every event (an alarm's
// rise or fall) as a line of its own in its place among them. The lines are written by the
// disk writer's thread, synced at most once a second; a write that fails, or a file taken away
// under it, ends the recording with the reason and leaves the file holding every whole line
// written.
#pragma once

#include "diskwriter.h"
#include "recordingfile.h"
#include "runevent.h"
#include "sharedstate.h"

#include <functional>
#include <QList>
#include <QObject>
#include <QString>

class Recording : public QObject
{
    Q_OBJECT
public:
    using Existing = RecordingFile::Existing;

    // `takeNews` has the owner apply what the writer said so far (this recording's last word
    // among it), once a stop was carried out.
    Recording(DiskWriter &writer, std::function<void()> takeNews, QObject *parent = nullptr);
    ~Recording() override; // writes and syncs as stop() does, telling nobody

    // Opens the file and writes the heading, or continues a recording in it after its last
    // whole line, numbering on. False when it cannot be had (error() says why); a recording
    // that runs is stopped first, unless the file is the one it records to, which is refused.
    // intervalSeconds 0 keeps every reading.
    bool start(const QString &path, double intervalSeconds, Existing existing = Existing::Replace,
               CsvStyle style = CsvStyle());
    // Every line handed over reaches the file and is synced, then it is closed. False (and
    // failed() told) when that did not succeed.
    bool stop();

    // A reading received: counted, and written when it is the first of its interval.
    void take(const DataRecord &record);
    // An event, written whatever the interval: its reading may be one the interval leaves out.
    void takeEvent(const RunEvent &event);
    // From the next reading on, which opens an interval of its own.
    void setInterval(double seconds);

    bool isRecording() const { return m_ticket != 0; }
    QString filePath() const { return m_path; }
    CsvStyle style() const { return m_style; }
    QString error() const { return m_error; }
    double intervalSeconds() const { return m_intervalMs / 1000.0; }
    // Readings received since the recording began (numbered on when continued).
    qint64 received() const { return m_received; }
    // Lines of readings in the file, as the writer last told (the events' lines not counted).
    qint64 kept() const { return m_kept; }

    // The writer's news.
    void apply(const DiskWriter::Status &status);

Q_SIGNALS:
    // The recording stopped on its own: the file keeps what was written.
    void failed(const QString &reason);
    // Started or stopped, by the user or by a failure.
    void recordingChanged(bool recording);

private:
    void end(const QString &problem);
    bool write(QByteArray line);

    DiskWriter &m_writer;
    std::function<void()> m_takeNews;
    DiskWriter::Ticket m_ticket = 0; // of the running recording; 0 when none
    bool m_stopping = false;
    QString m_lastWord; // the writer's problem with the recording that stops
    RecordingFile::FileId m_file;
    QString m_path;
    CsvStyle m_style;
    QString m_error;
    qint64 m_intervalMs = 0;
    qint64 m_received = 0;
    qint64 m_kept = 0;
    qint64 m_handed = 0;             // lines handed to the writer since the start
    QList<qint64> m_eventsUnwritten; // which of them are events' lines the writer has not told
    qint64 m_eventsWritten = 0;
    qint64 m_intervalStart = 0; // ms since the epoch of the interval the last kept reading opened
    bool m_anyKept = false;
};
